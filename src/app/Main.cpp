// orvantix: the keyboard's configuration program. It lives in the notification area and shows
// its window when the keyboard is found, when the tray asks, or when it is started again.

#include <QApplication>
#include <string>
#include <vector>

#include "app/OrvantixApp.h"
#include "app/RunMainWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // QApplication has taken its own options out of argv by now.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    orvantix::app::COrvantixApp app(orvantix::app::AppEnvironment::ForThisProcess(),
                                    [](orvantix::app::COrvantixApp& self) {
                                        return orvantix::app::RunMainWindow(
                                            self, orvantix::ui::MainWindowParts::ForThisProcess());
                                    });
    return app.Run(arguments);
}
