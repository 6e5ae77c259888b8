#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/SingleInstance.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/Registry.h"
#include "ui/window/WindowServices.h"

namespace orvantix::app {

using paths::kApplicationTitle;
using paths::kAppProfileRoot;

class Application;

// Builds the main window, runs it until its loop ends and destroys it; returns the process's
// exit code. Before returning it must have closed (or destroyed) the window whose handler it gave
// to AcceptLaterStarts, so the listener thread is never left waiting for it.
using MainWindowRunner = std::function<int(Application& app)>;

// What the start-up asks of the system; tests replace parts of it.
struct AppEnvironment {
    std::filesystem::path executable;
    // The registry store's file.
    std::filesystem::path registryFile;
    // Holds the lock file and the listening socket; empty when unusable (no lock, no socket).
    std::filesystem::path runtimeFolder;
    // Why the runtime folder may not be used, when another user could have taken it: the
    // program then says so on standard error and does not start.
    std::string runtimeFolderProblem;
    // Names the listening socket.
    pid_t processId = 0;
    // The running copy that holds the lock file; 0 when none.
    std::function<pid_t(const std::filesystem::path& lockFile)> findRunningCopy;
    std::function<std::optional<std::int64_t>(pid_t, InstanceSignal)> signalInstance;
    std::function<void(const std::filesystem::path& program)> startCompanion;

    // The real ones, for this process.
    static AppEnvironment ForThisProcess();
};

// Starts `program` detached, when it exists; nothing is awaited or examined.
void StartCompanion(const std::filesystem::path& program);

// The application object: resolves the paths, opens the settings key, makes sure only one copy
// runs, reacts to "/Start" and "/Kill", starts the companion program and then hands over to the
// main window. The two profile locks belong to the model's ProfileStore.
class Application {
public:
    Application(AppEnvironment environment, MainWindowRunner runner);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The start-up sequence and the main window; the process's exit code. A start that finds a
    // running copy, or that was given "/Kill", ends here with 0 and never runs the window.
    int Run(std::span<const std::string> arguments);

    // What the main window uses while it runs.
    const paths::AppPaths& Paths() const { return paths_; }
    // The store that holds the settings key; null when the key could neither be opened nor
    // created, so no language is remembered.
    registry::RegistryStore* SettingsStore() { return settingsStore_ ? &*settingsStore_ : nullptr; }
    // The key of the program's own settings: kAppProfileRoot\kApplicationTitle.
    std::string AppProfileKey() const;
    // "/Start" was given: the window starts with the opening notice done, so it stays hidden.
    bool StartHidden() const { return startHidden_; }
    // From now on OPEN and KILL from later starts go to `handler` and are answered with its
    // result; the window calls this where it marks itself as the program's main window. False
    // when the socket cannot be made: later starts then find no window and just end.
    bool AcceptLaterStarts(ui::LaterStartHandler handler);
    // The exit preparation's release of the single-instance lock.
    void ReleaseInstanceLock();
    // What the main window uses of the application while it runs.
    ui::WindowServices ServicesForWindow();

private:
    void OpenSettingsKey();
    void SignalRunningCopy(InstanceSignal signal) const;

    AppEnvironment environment_;
    MainWindowRunner runner_;
    paths::AppPaths paths_;
    std::optional<registry::RegistryStore> settingsStore_;
    std::optional<InstanceLock> instanceLock_;
    bool startHidden_ = false;
    std::unique_ptr<InstanceListener> listener_;
};

}  // namespace orvantix::app
