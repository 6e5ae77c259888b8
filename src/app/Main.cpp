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

namespace {

constexpr const char* kUsage =
    "usage: orvantix [/Start] [/Kill]\n"
    "  (no switch)  start in the notification area; the window opens when a keyboard is found\n"
    "  /Start       start in the notification area with the window hidden, as at login\n"
    "  /Kill        end the copy that runs\n"
    "A second start shows the running copy's window. Switches are matched in any letter case.\n"
    "  --help       show this, --version the program's version\n";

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
        std::fputs(kUsage, stdout);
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
            return orvantix::app::RunMainWindow(self,
                                                orvantix::ui::MainWindowParts::ForThisProcess());
        });
    return app.Run(arguments);
}
