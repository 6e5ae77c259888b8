#pragma once

#include "app/Application.h"
#include "ui/window/MainWindow.h"

namespace orvantix::app {

// Builds the main window over the application's services, runs it and returns the exit code: the
// program's MainWindowRunner. A window that cannot load what it needs ends the program quietly.
int RunMainWindow(Application& app, ui::MainWindowParts parts);

}  // namespace orvantix::app
