// Start-up of the built program with a virtual keyboard present, offscreen: the time from starting
// the process until its window has handled INIT (the program prints "orvantix: init" when
// ORVANTIX_TRACE_STATES is set), and its resident memory at that moment. Each run is ended with
// "/Kill".
//   build/tests/bin/bench_main_window_start
#include <benchmark/benchmark.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/UniqueFd.h"
#include "tests/gui/main/ProgramInstall.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/VirtualKeyboard.h"

extern char** environ;

namespace orvantix::test {
namespace {

using Clock = std::chrono::steady_clock;

// Far beyond any normal start or exit; a program that takes longer is broken.
constexpr std::chrono::seconds kDeadline{60};
constexpr std::string_view kInitLine = "orvantix: init\n";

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

private:
    TempDir dir_;
    std::filesystem::path program_ = InstallProgram(dir_ / "install");
    vkbd::VirtualKeyboard keyboard_{"kb", dir_ / "vkbd"};
};

// Starts `program` with its standard error going to `errorFd`; 0 when it cannot be started.
pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            int errorFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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

std::optional<long> ResidentKiB(pid_t pid) {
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

void StartUntilInit(benchmark::State& state) {
    Setup setup;
    double residentKiB = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const fs::UniqueFd readEnd(pipeFds[0]);
        fs::UniqueFd writeEnd(pipeFds[1]);
        const auto start = Clock::now();
        const pid_t program = Spawn(setup.Program(), {}, writeEnd.Get());
        writeEnd.Reset();
        std::string trace;
        const bool initialised = program != 0 && ReadUntil(readEnd.Get(), kInitLine, trace);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        residentKiB += static_cast<double>(program != 0 ? ResidentKiB(program).value_or(0) : 0);

        const pid_t kill = Spawn(setup.Program(), {"/Kill"}, STDERR_FILENO);
        const bool ended = kill != 0 && WaitForExit(kill) == 0 && program != 0 &&
                           ReadUntil(readEnd.Get(), "orvantix: exit\n", trace) &&
                           WaitForExit(program) == 0;
        if (!initialised || !ended) {
            state.SkipWithError(("the program did not start or end: " + trace).c_str());
            break;
        }
    }
    state.counters["resident_KiB"] =
        benchmark::Counter(residentKiB, benchmark::Counter::kAvgIterations);
}

BENCHMARK(StartUntilInit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace orvantix::test
