// orvantix: the keyboard's configuration program. It lives in the notification area and shows
// its window when the keyboard is found, when the tray asks, or when it is started again.

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/RunMainWindow.h"
#include "app/WindowManual.h"
#include "platform/manual/Manual.h"

namespace {

bool Asked(const std::vector<std::string>& arguments, std::initializer_list<const char*> names) {
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return std::any_of(names.begin(), names.end(),
                           [&](const char* name) { return argument == name; });
    });
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt aborts when it finds no display; the user is told why in one line instead.
bool DisplayKnown() {
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    // A later start that hands over to the running copy, and "/Kill", need no display: the
    // windowing system is opened only for the copy that runs the window. Qt's own options
    // among the arguments mean nothing to the program's switches.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (Asked(arguments, {"--help", "-h", "/?"})) {
        std::fputs(orvantix::manual::HelpText(orvantix::app::WindowManual()).c_str(), stdout);
        return 0;
    }
    // Hidden: the build writes the man page from the same texts as the help.
    if (arguments.size() == 1 && arguments[0] == "--man") {
        const std::string page =
            orvantix::manual::ManPage(orvantix::app::WindowManual(), "orvantix " ORVANTIX_VERSION);
        std::fputs(page.c_str(), stdout);
        return 0;
    }
    if (Asked(arguments, {"--version"})) {
        std::printf("orvantix %s\n", ORVANTIX_VERSION);
        return 0;
    }
    orvantix::app::Application app(
        orvantix::app::AppEnvironment::ForThisProcess(),
        [&argc, argv](orvantix::app::Application& self) {
            if (!DisplayKnown()) {
                std::fputs(
                    "orvantix: no display to show the window on (neither DISPLAY nor "
                    "WAYLAND_DISPLAY is set)\n",
                    stderr);
                return 1;
            }
            QApplication application(argc, argv);
            // Wayland compositors and task bars find the menu entry, and with it the icon, by
            // this name.
            QGuiApplication::setDesktopFileName(QStringLiteral("orvantix"));
            return orvantix::app::RunMainWindow(self,
                                                orvantix::ui::MainWindowParts::ForThisProcess());
        });
    return app.Run(arguments);
}
