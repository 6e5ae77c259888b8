// Start-up and memory of the built program with a virtual keyboard present, offscreen, each
// beside a bare frameless Qt window with a tray icon built by the same tree (bench_bare_window):
//   StartToInit: from starting the process until its window has handled INIT (the program prints
//     "orvantix: init" when ORVANTIX_TRACE_STATES is set), against the bare window's start until
//     its first pass of the event loop;
//   ResidentMemory: resident memory kept in the tray (hidden) and with the window shown.
// Each run of the program is ended with "/Kill".
//   build/tests/bin/bench_main_window_start
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/UniqueFd.h"
#include "tests/gui/window/ProgramInstall.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/VirtualKeyboard.h"

extern char** environ;

namespace orvantix::test {
namespace {

using Clock = std::chrono::steady_clock;

// Far beyond any normal start or exit; a program that takes longer is broken.
constexpr std::chrono::seconds kDeadline{60};
constexpr std::string_view kInitLine = "orvantix: init\n";
constexpr std::string_view kBareInitLine = "bare: init\n";

// A user tree, a virtual keyboard and the program under a name of its own, for every run.
class Setup {
public:
    Setup() {
        for (const auto& [variable, folder] :
             {std::pair{"XDG_RUNTIME_DIR", dir_ / "run"}, std::pair{"XDG_DATA_HOME", dir_ / "data"},
              std::pair{"XDG_CONFIG_HOME", dir_ / "config"},
              std::pair{"ORVANTIX_VKBD_DIR", dir_ / "vkbd"}}) {
            std::filesystem::create_directories(folder);
            ::setenv(variable, folder.c_str(), 1);
        }
        ::chmod((dir_ / "run").c_str(), S_IRWXU);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("ORVANTIX_TRACE_STATES", "1", 1);
        keyboard_.Plug();
    }

    const std::filesystem::path& Program() const { return program_; }
    std::filesystem::path Bare() const { return ORVANTIX_BARE_WINDOW; }
    // The main window's background, whose size the bare window takes.
    std::string Picture() const {
        return (std::filesystem::path(ORVANTIX_BIN_DIR) / "Skins" / "main_bg.jpg").string();
    }

private:
    TempDir dir_;
    std::filesystem::path program_ = InstallProgram(dir_ / "install");
    vkbd::VirtualKeyboard keyboard_{"kb", dir_ / "vkbd"};
};

// Starts `program` with its standard input from `inputFd` (when not -1) and its standard error
// going to `errorFd`; 0 when it cannot be started.
pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            int inputFd, int errorFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

// Reads `fd` until `line` has come; false at end of output or at the deadline.
bool ReadUntil(int fd, std::string_view line, std::string& seen) {
    const auto deadline = Clock::now() + kDeadline;
    while (seen.find(line) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd poll{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&poll, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

std::optional<long> ResidentKiBOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return std::nullopt;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process under measurement: its standard error is read for its trace lines, its standard
// input held open until it is told to end.
class Run {
public:
    Run(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        int errorPipe[2];
        int inputPipe[2];
        // Close-on-exec, so that no child holds another end open (the bare window ends at end of
        // input).
        if (::pipe2(errorPipe, O_CLOEXEC) != 0 || ::pipe2(inputPipe, O_CLOEXEC) != 0) {
            return;
        }
        errorEnd_ = fs::UniqueFd(errorPipe[0]);
        fs::UniqueFd childError(errorPipe[1]);
        fs::UniqueFd childInput(inputPipe[0]);
        inputEnd_ = fs::UniqueFd(inputPipe[1]);
        pid_ = Spawn(program, arguments, childInput.Get(), childError.Get());
    }
    ~Run() {
        if (pid_ != 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool Started() const { return pid_ != 0; }
    bool WaitFor(std::string_view line) {
        return pid_ != 0 && ReadUntil(errorEnd_.Get(), line, trace_);
    }
    std::optional<long> ResidentKiB() const { return ResidentKiBOf(pid_); }
    // Closing its input ends the bare window; the program is asked with "/Kill".
    bool EndBare() {
        inputEnd_.Reset();
        return Reap();
    }
    bool EndProgram(const std::filesystem::path& program) {
        const pid_t kill = Spawn(program, {"/Kill"}, -1, STDERR_FILENO);
        return kill != 0 && WaitForExit(kill) == 0 && WaitFor("orvantix: exit\n") && Reap();
    }
    const std::string& Trace() const { return trace_; }

private:
    bool Reap() {
        ended_ = true;
        return WaitForExit(pid_) == 0;
    }

    fs::UniqueFd errorEnd_;
    fs::UniqueFd inputEnd_;
    pid_t pid_ = 0;
    bool ended_ = false;
    std::string trace_;
};

double Median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0;
    }
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Each iteration starts the program and then the bare window, so that a noisy machine weighs on
// both alike; the iteration time is both together, the counters each side's median and the ratio.
void StartToInit(benchmark::State& state) {
    Setup setup;
    std::vector<double> program;
    std::vector<double> bare;
    std::vector<double> residentAtInit;
    for (auto _ : state) {
        const auto start = Clock::now();
        Run run(setup.Program(), {});
        const bool initialised = run.WaitFor(kInitLine);
        const auto initialisedAt = Clock::now();
        residentAtInit.push_back(static_cast<double>(run.ResidentKiB().value_or(0)));
        const bool ended = initialised && run.EndProgram(setup.Program());

        const auto bareStart = Clock::now();
        Run yardstick(setup.Bare(), {setup.Picture()});
        const bool bareInitialised = yardstick.WaitFor(kBareInitLine);
        const auto bareAt = Clock::now();
        const bool bareEnded = bareInitialised && yardstick.EndBare();
        if (!ended || !bareEnded) {
            state.SkipWithError(("a start failed: " + run.Trace() + yardstick.Trace()).c_str());
            break;
        }
        program.push_back(Milliseconds(initialisedAt - start));
        bare.push_back(Milliseconds(bareAt - bareStart));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["program_ms"] = Median(program);
    state.counters["bare_ms"] = Median(bare);
    state.counters["ratio"] = Median(bare) > 0 ? Median(program) / Median(bare) : 0;
    state.counters["program_at_init_MB"] = Median(residentAtInit) / 1024;
}

// Resident memory once a start has settled (the keyboard read, the window painted): the program
// kept in the tray ("/Start") and shown, each beside the bare window living the same way.
// Offscreen there is no tray, so both live minimised instead. The iteration time is the four runs
// together, settling included.
void ResidentMemory(benchmark::State& state) {
    Setup setup;
    std::vector<double> programHidden;
    std::vector<double> bareHidden;
    std::vector<double> programShown;
    std::vector<double> bareShown;
    constexpr auto kSettle = std::chrono::milliseconds(1500);
    const auto measure = [&](Run& run, std::string_view line, std::vector<double>& into) {
        if (!run.WaitFor(line)) {
            return false;
        }
        std::this_thread::sleep_for(kSettle);
        into.push_back(static_cast<double>(run.ResidentKiB().value_or(0)) / 1024);
        return true;
    };
    for (auto _ : state) {
        const auto start = Clock::now();
        bool ok = true;
        {
            Run run(setup.Program(), {"/Start"});
            ok = ok && measure(run, kInitLine, programHidden) && run.EndProgram(setup.Program());
        }
        {
            Run run(setup.Bare(), {setup.Picture()});
            ok = ok && measure(run, kBareInitLine, bareHidden) && run.EndBare();
        }
        {
            Run run(setup.Program(), {});
            ok = ok && measure(run, "orvantix: shown\n", programShown) &&
                 run.EndProgram(setup.Program());
        }
        {
            Run run(setup.Bare(), {setup.Picture(), "show"});
            ok = ok && measure(run, "bare: shown\n", bareShown) && run.EndBare();
        }
        if (!ok) {
            state.SkipWithError("a start failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    state.counters["program_hidden_MB"] = Median(programHidden);
    state.counters["bare_hidden_MB"] = Median(bareHidden);
    state.counters["hidden_ratio"] = ratio(Median(programHidden), Median(bareHidden));
    state.counters["program_shown_MB"] = Median(programShown);
    state.counters["bare_shown_MB"] = Median(bareShown);
    state.counters["shown_ratio"] = ratio(Median(programShown), Median(bareShown));
}

BENCHMARK(StartToInit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ResidentMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orvantix::test
