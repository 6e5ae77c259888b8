#include "app/RunMainWindow.h"

#include <utility>

namespace orvantix::app {
namespace {

// A start that cannot load what the window needs ends quietly, as every failed start does.
constexpr int kSilentExitCode = 0;

}  // namespace

int RunMainWindow(Application& app, ui::MainWindowParts parts) {
    ui::MainWindow window(app.ServicesForWindow(), std::move(parts));
    if (!window.Initialise()) {
        return kSilentExitCode;
    }
    return window.Exec();
}

}  // namespace orvantix::app
