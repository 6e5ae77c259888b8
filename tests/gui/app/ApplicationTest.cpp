/*
 * Tests the application object's start path with an AppEnvironment whose process search, instance
 * signal and companion start are lambdas that record into the fixture, so each test checks what an
 * argument list and lock state lead to: running the window, starting the companion, or signalling
 * a running copy. The fixture makes a private runtime folder and points XDG_RUNTIME_DIR at it, so
 * lock and socket files land under the temporary folder. A running copy is played by a real
 * InstanceLock taken on that folder. One test runs a first copy and later copies in one process,
 * the later ones on their own thread, with real signals over the first copy's socket. The last
 * test starts a real shell script as the companion.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "tests/gui/support/GuiWait.h"
#include "tests/unit/app/AppTestSupport.h"
#include "tests/unit/support/TempDir.h"
#include "ui/desktop/WindowThread.h"

namespace orvantix::app {
namespace {

namespace stdfs = std::filesystem;
using Signal = std::pair<pid_t, InstanceSignal>;

// A process id for the running copy's socket; never looked up in /proc here.
constexpr pid_t kRunningCopy = 4242;
// The process id of the first copy in the test with two copies in one process.
constexpr pid_t kFirstCopy = 1001;
// Whatever the window returns, the application object passes it on as the exit code.
constexpr int kWindowExitCode = 5;

class ApplicationTest : public testing::Test {
protected:
    // The folder is created and made owner-only before XDG_RUNTIME_DIR is set to it; runtimeEnv_
    // is an optional so the ScopedEnv can be built here, after the folder exists.
    ApplicationTest() {
        stdfs::create_directory(RuntimeDir());
        stdfs::permissions(RuntimeDir(), stdfs::perms::owner_all);
        runtimeEnv_.emplace("XDG_RUNTIME_DIR", RuntimeDir().c_str());
    }

    stdfs::path RuntimeDir() const { return dir_ / "run"; }

    // Everything recorded; the process search finds `runningCopy` (0 = none).
    AppEnvironment RecordingEnvironment(pid_t runningCopy) {
        AppEnvironment environment;
        environment.executable = dir_ / "bin" / "orvantix";
        environment.registryFile = dir_ / "config" / "registry.txt";
        environment.runtimeFolder = RuntimeDir();
        // This copy's own id, kept apart from kRunningCopy and kFirstCopy so a test can tell whose
        // id a signal carried.
        environment.processId = 1000;
        // Records every lock file a search is given and returns the fixed id, where 0 means no
        // running copy was found.
        environment.findRunningCopy = [this, runningCopy](const stdfs::path& lockFile) {
            searchedLocks_.push_back(lockFile);
            return runningCopy;
        };
        environment.signalInstance = [this](pid_t pid, InstanceSignal signal) {
            signals_.emplace_back(pid, signal);
            // Always reports an answer of 1; the later-start test swaps in a lambda that sends a
            // real signal instead.
            return std::optional<std::int64_t>(1);
        };
        environment.startCompanion = [this](const stdfs::path& program) {
            companions_.push_back(program);
        };
        return environment;
    }

    int Start(std::vector<std::string> arguments, pid_t runningCopy = 0) {
        return Start(RecordingEnvironment(runningCopy), std::move(arguments));
    }

    int Start(AppEnvironment environment, std::vector<std::string> arguments) {
        // The window callback records the run count, the hidden flag and whether a settings store
        // existed, and returns kWindowExitCode. A run that reached the window can then be told
        // from one that ended early with 0 or 1.
        Application app(std::move(environment), [this](Application& running) {
            ++windowRuns_;
            startHidden_ = running.StartHidden();
            hadSettingsStore_ = running.SettingsStore() != nullptr;
            return kWindowExitCode;
        });
        return app.Run(arguments);
    }

    // Acquires the same lock file the application uses. state() reports Owned when this acquire
    // got the lock and HeldElsewhere when another holder has it, which is how the window-lock test
    // reads it.
    InstanceLock HoldLockOfRunningCopy() const {
        return InstanceLock::Acquire(InstanceLockFile(RuntimeDir()));
    }

    test::TempDir dir_;
    std::optional<test::ScopedEnv> runtimeEnv_;
    // These recordings build up across every Start call in one test; the kill test clears only
    // signals_ between its runs.
    std::vector<stdfs::path> searchedLocks_;
    std::vector<Signal> signals_;
    std::vector<stdfs::path> companions_;
    int windowRuns_ = 0;
    bool startHidden_ = false;
    bool hadSettingsStore_ = false;
};

TEST_F(ApplicationTest, FirstStartOpensTheSettingsKeyStartsTheCompanionAndRunsTheWindow) {
    EXPECT_EQ(Start({}), kWindowExitCode);
    EXPECT_EQ(windowRuns_, 1);
    EXPECT_FALSE(startHidden_);
    EXPECT_TRUE(hadSettingsStore_);
    // The first start creates the settings key in the registry file given by the environment.
    EXPECT_TRUE(registry::RegistryStore(dir_ / "config" / "registry.txt")
                    .KeyExists("Software\\VX380-5_QM447"));
    // The companion is looked up next to the executable, in the same bin folder.
    EXPECT_EQ(companions_, std::vector<stdfs::path>{dir_ / "bin" / "ruvendel"});
    EXPECT_TRUE(signals_.empty());
}

TEST_F(ApplicationTest, StartSwitchKeepsTheWindowHiddenAndStillStartsTheCompanion) {
    EXPECT_EQ(Start({"/START"}), kWindowExitCode);
    EXPECT_EQ(windowRuns_, 1);
    EXPECT_TRUE(startHidden_);
    EXPECT_EQ(companions_.size(), 1u);
}

TEST_F(ApplicationTest, KillSwitchAsksTheRunningCopyToExitAndEnds) {
    // Switches match in any letter case, and /Kill wins over /Start in either order. Each run
    // sends exactly one Kill to the found copy and exits with 0.
    const std::vector<std::vector<std::string>> argumentLists = {
        {"/Kill"}, {"/kill", "/Start"}, {"/start", "/KILL"}};
    for (const auto& arguments : argumentLists) {
        SCOPED_TRACE(arguments.front());
        signals_.clear();
        EXPECT_EQ(Start(arguments, kRunningCopy), 0);
        EXPECT_EQ(signals_, (std::vector<Signal>{{kRunningCopy, InstanceSignal::Kill}}));
    }
    // Only the first search is checked; every run is given the same lock file under the runtime
    // folder.
    EXPECT_EQ(searchedLocks_.front(), InstanceLockFile(RuntimeDir()));
    EXPECT_EQ(windowRuns_, 0);
    EXPECT_TRUE(companions_.empty());
}

TEST_F(ApplicationTest, KillSwitchWithoutARunningCopyEndsAllTheSame) {
    // With no running copy found, /Kill still ends with 0 and sends nothing.
    EXPECT_EQ(Start({"/Kill"}, 0), 0);
    EXPECT_TRUE(signals_.empty());
    EXPECT_EQ(windowRuns_, 0);
    EXPECT_TRUE(companions_.empty());
}

TEST_F(ApplicationTest, SecondStartAsksTheRunningCopyToShowItselfAndEnds) {
    // While this lock is held, a plain start and a /Start start both send Open to the found copy
    // instead of opening a window.
    const InstanceLock running = HoldLockOfRunningCopy();
    EXPECT_EQ(Start({}, kRunningCopy), 0);
    EXPECT_EQ(Start({"/Start"}, kRunningCopy), 0);
    EXPECT_EQ(signals_, (std::vector<Signal>{{kRunningCopy, InstanceSignal::Open},
                                             {kRunningCopy, InstanceSignal::Open}}));
    EXPECT_EQ(windowRuns_, 0);
    EXPECT_TRUE(companions_.empty());
}

// A renamed copy of the executable finds no process of its own name but the lock is held.
TEST_F(ApplicationTest, SecondStartThatFindsNoCopyStillEnds) {
    const InstanceLock running = HoldLockOfRunningCopy();
    // The held lock alone ends the start; with no id found, no signal is sent.
    EXPECT_EQ(Start({}, 0), 0);
    EXPECT_TRUE(signals_.empty());
    EXPECT_EQ(windowRuns_, 0);
    EXPECT_TRUE(companions_.empty());
}

TEST_F(ApplicationTest, TheWindowHoldsTheLockUntilItReleasesIt) {
    std::vector<InstanceLock::State> seen;
    Application app(RecordingEnvironment(0), [&](Application& running) {
        // Each probe lock is a temporary, dropped at the end of its statement, so the first probe
        // does not hold the lock against the second. Inside the window the application holds the
        // lock, so the first probe sees HeldElsewhere and the probe after ReleaseInstanceLock gets
        // Owned.
        seen.push_back(HoldLockOfRunningCopy().state());
        running.ReleaseInstanceLock();
        seen.push_back(HoldLockOfRunningCopy().state());
        return 0;
    });
    app.Run({});
    EXPECT_EQ(seen, (std::vector{InstanceLock::State::HeldElsewhere, InstanceLock::State::Owned}));
    EXPECT_EQ(app.AppProfileKey(), "Software\\Orvantix_Corvale\\Orvantix");
}

TEST_F(ApplicationTest, UnusableRegistryOrRuntimeFolderDoNotStopTheStart) {
    // A registry path under a regular file cannot be created, and an empty runtime folder gives no
    // place for the lock. The window still runs, only without a settings store.
    std::ofstream(dir_ / "not-a-folder") << "x";
    AppEnvironment environment = RecordingEnvironment(0);
    environment.registryFile = dir_ / "not-a-folder" / "registry.txt";
    environment.runtimeFolder.clear();
    EXPECT_EQ(Start(std::move(environment), {}), kWindowExitCode);
    EXPECT_EQ(windowRuns_, 1);
    EXPECT_FALSE(hadSettingsStore_);
}

// A runtime folder another user made first would hand them the lock and the later starts: the
// program says why and stops instead of running without them.
TEST_F(ApplicationTest, AnUnsafeRuntimeFolderStopsTheStartWithItsReason) {
    AppEnvironment environment = RecordingEnvironment(0);
    environment.runtimeFolder.clear();
    // The problem text is printed to stderr after the program name and a colon. The start then
    // exits with 1 before the window runs.
    environment.runtimeFolderProblem =
        "/tmp/orvantix-1000 is not safe to use: it belongs to another user (uid 1001)";
    ::testing::internal::CaptureStderr();
    const int exitCode = Start(std::move(environment), {});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(windowRuns_, 0);
    EXPECT_EQ(said,
              "orvantix: /tmp/orvantix-1000 is not safe to use: it belongs to another user (uid "
              "1001)\n");
}

// A window on the main thread that answers OPEN with 1 and KILL with 2, handing each later start
// to its own thread as the main window does.
class RunningWindow {
public:
    // On the listener's thread.
    std::int64_t Handle(ui::LaterStart request) {
        std::int64_t answer = 0;
        // The expected answers of 1 and 2 hold only if Send returns after the lambda has run,
        // since answer is read right after it.
        thread_.Send([&] {
            // Stays true only if every request ran on the application's main thread.
            onMainThread_ =
                onMainThread_ && QThread::currentThread() == QCoreApplication::instance()->thread();
            handled_.push_back(request);
            killed_ = killed_ || request == ui::LaterStart::Kill;
            answer = request == ui::LaterStart::Kill ? 2 : 1;
        });
        return answer;
    }
    void Close() { thread_.Close(); }
    const std::vector<ui::LaterStart>& handled() const { return handled_; }
    bool killed() const { return killed_; }
    bool onMainThread() const { return onMainThread_; }

private:
    // Declared before thread_, so it is constructed first and thread_ can take it in its
    // initialiser.
    QObject receiver_;
    ui::WindowThread thread_{receiver_};
    std::vector<ui::LaterStart> handled_;
    bool killed_ = false;
    bool onMainThread_ = true;
};

TEST_F(ApplicationTest, LaterStartsReachTheRunningWindowAndGetItsAnswers) {
    std::vector<std::optional<std::int64_t>> answers;
    std::atomic<int> laterWindowRuns = 0;
    // A later start in this same process, with the real signal over the first one's socket.
    const auto later = [&](pid_t ownId, std::vector<std::string> arguments) {
        AppEnvironment environment = RecordingEnvironment(kFirstCopy);
        environment.processId = ownId;
        environment.findRunningCopy = [](const stdfs::path&) { return kFirstCopy; };
        environment.signalInstance = [&](pid_t pid, InstanceSignal signal) {
            answers.push_back(SignalRunningInstance(pid, signal));
            return answers.back();
        };
        environment.startCompanion = [&](const stdfs::path&) { ++laterWindowRuns; };
        Application app(std::move(environment), [&](Application&) {
            ++laterWindowRuns;
            return 0;
        });
        return app.Run(arguments);
    };

    std::vector<int> laterExitCodes;
    std::vector<ui::LaterStart> handled;
    bool onMainThread = false;
    AppEnvironment first = RecordingEnvironment(0);
    first.processId = kFirstCopy;
    Application app(std::move(first), [&](Application& running) {
        RunningWindow window;
        // The handler passes each request to the window, whose answer goes back to the later
        // start.
        EXPECT_TRUE(running.AcceptLaterStarts(
            [&window](ui::LaterStart request) { return window.Handle(request); }));
        // The later starts run on their own thread because each waits for its answer. That answer
        // only comes while the main thread processes events in ProcessEventsUntil.
        std::thread starts([&] {
            laterExitCodes.push_back(later(1002, {}));
            laterExitCodes.push_back(later(1003, {"/kill"}));
        });
        // Kill is the second request, so once it is handled both later starts have had their
        // answers.
        EXPECT_TRUE(test::ProcessEventsUntil([&] { return window.killed(); }));
        window.Close();
        starts.join();
        handled = window.handled();
        onMainThread = window.onMainThread();
        return kWindowExitCode;
    });
    EXPECT_EQ(app.Run({}), kWindowExitCode);

    EXPECT_EQ(handled, (std::vector<ui::LaterStart>{ui::LaterStart::Open, ui::LaterStart::Kill}));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(answers, (std::vector<std::optional<std::int64_t>>{1, 2}));
    EXPECT_EQ(laterExitCodes, (std::vector<int>{0, 0}));
    EXPECT_EQ(laterWindowRuns, 0);
    // Once the first copy's Run returns, its socket file is gone from the runtime folder.
    EXPECT_FALSE(stdfs::exists(InstanceSocketFile(RuntimeDir(), kFirstCopy)));
}

TEST(StartCompanion, StartsTheProgramWithoutWaitingAndSkipsAMissingOne) {
    test::TempDir dir;
    const stdfs::path program = dir / "ruvendel";
    std::ofstream(program) << "#!/bin/sh\necho started > \"$0.ran\"\n";
    stdfs::permissions(program, stdfs::perms::owner_all);
    // A missing program is skipped. The real one is started without waiting, so the test polls
    // until the script's marker file appears.
    StartCompanion(dir / "missing");
    StartCompanion(program);
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return stdfs::exists(dir / "ruvendel.ran"); }));
}

}  // namespace
}  // namespace orvantix::app
