// orvantix: the keyboard's configuration program. It lives in the notification area and shows
// its window when the keyboard is found, when the tray asks, or when it is started again.

#include <QApplication>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/RunMainWindow.h"

int main(int argc, char** argv) {
    // A later start that hands over to the running copy, and "/Kill", need no display: the
    // windowing system is opened only for the copy that runs the window. Qt's own options
    // among the arguments mean nothing to the program's switches.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    orvantix::app::Application app(orvantix::app::AppEnvironment::ForThisProcess(),
                                   [&argc, argv](orvantix::app::Application& self) {
                                       QApplication application(argc, argv);
                                       return orvantix::app::RunMainWindow(
                                           self, orvantix::ui::MainWindowParts::ForThisProcess());
                                   });
    return app.Run(arguments);
}
