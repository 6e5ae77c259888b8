/*
 * Runs the start-up in a fixed order. It refuses an unsafe runtime folder, resolves paths and
 * opens the settings key, then either signals a running copy and returns, or takes the instance
 * lock, starts the companion and hands control to the runner. The window reaches the application
 * through ServicesForWindow, whose callbacks capture this.
 */
#include "app/Application.h"

#include <unistd.h>

#include <QProcess>
#include <QString>
#include <cstdio>
#include <system_error>
#include <utility>

#include "app/CommandLine.h"
#include "lang/LanguageTable.h"

namespace orvantix::app {
namespace {

// A start that hands over to a running copy, or that only asked one to exit, ends quietly.
constexpr int kHandedOverExitCode = 0;
constexpr int kUnsafeRuntimeFolderExitCode = 1;

}  // namespace

AppEnvironment AppEnvironment::ForThisProcess() {
    AppEnvironment environment;
    environment.executable = paths::RunningExecutable();
    environment.registryFile = registry::RegistryStore::DefaultFile();
    // RuntimeFolder reports through this pointer why the folder is unusable, and Run checks that
    // before anything else.
    environment.runtimeFolder = paths::RuntimeFolder(&environment.runtimeFolderProblem);
    environment.processId = ::getpid();
    environment.findRunningCopy = RunningCopy;
    environment.signalInstance = SignalRunningInstance;
    environment.startCompanion = StartCompanion;
    return environment;
}

void StartCompanion(const std::filesystem::path& program) {
    std::error_code error;
    if (std::filesystem::is_regular_file(program, error)) {
        QProcess::startDetached(QString::fromStdString(program.string()), {});
    }
}

Application::Application(AppEnvironment environment, MainWindowRunner runner)
    : environment_(std::move(environment)), runner_(std::move(runner)) {}

// The listener goes before the lock, so no later start is answered by a copy that has let go.
Application::~Application() {
    listener_.reset();
    instanceLock_.reset();
}

int Application::Run(std::span<const std::string> arguments) {
    if (!environment_.runtimeFolderProblem.empty()) {
        std::fprintf(stderr, "orvantix: %s\n", environment_.runtimeFolderProblem.c_str());
        return kUnsafeRuntimeFolderExitCode;
    }
    paths_ = paths::AppPaths::ForExecutable(environment_.executable);
    OpenSettingsKey();

    const CommandLineSwitches switches = ParseCommandLine(arguments);
    // "/Kill" is handled before any lock is taken, so a kill start never becomes the first copy,
    // even when no copy runs.
    if (switches.kill) {
        SignalRunningCopy(InstanceSignal::Kill);
        return kHandedOverExitCode;
    }
    startHidden_ = switches.start;

    // Without a runtime folder there is no lock, and the process always runs as the first copy.
    if (!environment_.runtimeFolder.empty()) {
        instanceLock_ = InstanceLock::Acquire(InstanceLockFile(environment_.runtimeFolder));
        // Only HeldElsewhere hands over; Unavailable also runs the window.
        if (instanceLock_->state() == InstanceLock::State::HeldElsewhere) {
            SignalRunningCopy(InstanceSignal::Open);
            return kHandedOverExitCode;
        }
    }
    environment_.startCompanion(paths_.daemonFile);

    const int exitCode = runner_(*this);
    // This uses the destructor's order, so the listener stops answering before the lock is
    // released.
    listener_.reset();
    ReleaseInstanceLock();
    return exitCode;
}

std::string Application::AppProfileKey() const {
    return paths::AppProfileKey();
}

bool Application::AcceptLaterStarts(ui::LaterStartHandler handler) {
    if (environment_.runtimeFolder.empty()) {
        return false;
    }
    // Resetting before Start matters because the socket name depends only on the process id. An
    // old listener destroyed afterwards would unlink the new listener's socket file.
    listener_.reset();
    listener_ = InstanceListener::Start(
        InstanceSocketFile(environment_.runtimeFolder, environment_.processId),
        [handler = std::move(handler)](InstanceSignal signal) {
            // The handler's result becomes the 64-bit answer written back to the later start.
            return handler(signal == InstanceSignal::Kill ? ui::LaterStart::Kill
                                                          : ui::LaterStart::Open);
        });
    return listener_ != nullptr;
}

ui::WindowServices Application::ServicesForWindow() {
    ui::WindowServices services;
    services.paths = paths_;
    services.settings = SettingsStore();
    services.appProfileKey = AppProfileKey();
    services.startHidden = startHidden_;
    // These lambdas capture this, so the services must not be called once the Application is gone.
    services.acceptLaterStarts = [this](ui::LaterStartHandler handler) {
        return AcceptLaterStarts(std::move(handler));
    };
    services.releaseInstanceLock = [this] { ReleaseInstanceLock(); };
    return services;
}

void Application::ReleaseInstanceLock() {
    if (instanceLock_) {
        instanceLock_->Release();
    }
}

void Application::OpenSettingsKey() {
    registry::RegistryStore store(environment_.registryFile);
    // The store is kept only when the key exists or can be created; otherwise SettingsStore
    // returns null.
    if (store.KeyExists(lang::kSettingsKey) || store.CreateKey(lang::kSettingsKey)) {
        settingsStore_.emplace(std::move(store));
    }
}

void Application::SignalRunningCopy(InstanceSignal signal) const {
    if (environment_.runtimeFolder.empty()) {
        return;
    }
    // This gives 0 when the lock file is unreadable, holds no valid process id, or names this
    // process. Then nothing is sent, yet Run still ends with kHandedOverExitCode.
    const pid_t running =
        environment_.findRunningCopy(InstanceLockFile(environment_.runtimeFolder));
    if (running != 0) {
        environment_.signalInstance(running, signal);
    }
}

}  // namespace orvantix::app
