/*
 * Runs the built orvantix-cli binary as a child process with the given arguments and returns its
 * exit status and the text it wrote to standard output and error. Both streams go to files in the
 * scratch folder, read back once the child ends. RunCli polls the child every 5 ms and kills it
 * after kCliDeadline, so a run that blocks cannot hang the test suite. The child inherits the
 * current environment, which is how the fixture's variables reach it.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/support/TempDir.h"

extern char** environ;

// Runs the built orvantix-cli as its own process, as a script would, with its output in files.
namespace orvantix::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A run that takes longer is stuck (waiting on a FIFO, say): it is killed and reported as such.
inline constexpr std::chrono::seconds kCliDeadline{60};

inline CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    const std::filesystem::path program = ORVANTIX_BIN_DIR "/orvantix-cli";
    const std::filesystem::path outFile = scratch / "cli.out";
    const std::filesystem::path errFile = scratch / "cli.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties the files of an earlier run in the same folder, so runs that overlap in time
    // must be given separate scratch folders.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // argv is a non-const local so that data() yields the char* posix_spawn takes; it must outlive
    // the spawn call.
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program.string());
    }
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + kCliDeadline;
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            CliRun stuck;
            stuck.err = "orvantix-cli did not end";
            return stuck;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CliRun run;
    // A child ended by a signal gets 128 plus the signal number, as shells report it; SIGKILL,
    // signal 9, gives 137.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

}  // namespace orvantix::test
