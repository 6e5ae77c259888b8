// Runs the built orvantix-vkbd as a user or a script would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "VkbdTestSupport.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/Firmware.h"

// POSIX asks programs to declare environ themselves; it is passed on so the program inherits the
// test's environment.
extern char** environ;

namespace orvantix::vkbd {
namespace {

using test::Client;
using test::kDeadline;
using test::ReadRequest;

// ORVANTIX_BIN_DIR comes from the build as a string literal naming the program's directory.
const std::string kProgram = std::string(ORVANTIX_BIN_DIR) + "/orvantix-vkbd";

// One run of the program with its standard streams on pipes.
class Process {
public:
    // Pipes are made close-on-exec so the child keeps none of the parent's ends; dup2 onto 0, 1
    // and 2 gives the child copies without that flag.
    explicit Process(std::vector<std::string> args) {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
            ::pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The program path goes first so it becomes argv[0]; argv points into args, which lives
        // until the spawn call returns.
        args.insert(args.begin(), kProgram);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const int spawned =
            ::posix_spawn(&pid_, kProgram.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // The child's ends were closed above, so reads here see end of file once the program
        // exits; the parent's ends are held before the spawn result is checked, so they are closed
        // even when it throws.
        stdin_.Reset(in[1]);
        stdout_.Reset(out[0]);
        stderr_.Reset(err[0]);
        if (spawned != 0) {
            throw std::runtime_error("cannot start " + kProgram);
        }
    }
    // Kills and reaps a program still running; once Wait has reaped it, pid_ is -1 and nothing is
    // sent.
    ~Process() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void Write(std::string_view text) {
        ASSERT_EQ(::write(stdin_.Get(), text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    }
    // Resetting the descriptor closes the pipe, so the program reads end of input.
    void CloseStdin() { stdin_.Reset(); }
    void Signal(int signal) { ::kill(pid_, signal); }

    // Standard output up to and including the next newline; empty at the deadline.
    std::string ReadLine() { return ReadUntil(stdout_, outBuffer_, true); }
    // Reads until end of file or the deadline and returns all error output gathered so far.
    std::string ReadAllErrors() { return ReadUntil(stderr_, errBuffer_, false); }

    // The exit status; -1 when the program did not end by itself in time.
    int Wait() {
        // Polls every 5 ms instead of blocking, so a hung program gives -1 at kDeadline rather
        // than stalling the test.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // A death by signal maps to 128 plus the signal, as shells report it, so it never
                // looks like exit 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    // Bytes read past a newline stay in buffer for the next call. At the deadline a line read
    // returns empty and keeps the partial line, while a full read hands back what it has; at end
    // of file both return the rest, so a last line without a newline still comes back.
    static std::string ReadUntil(const fs::UniqueFd& fd, std::string& buffer, bool oneLine) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        for (;;) {
            const std::size_t end = buffer.find('\n');
            if (oneLine && end != std::string::npos) {
                std::string line = buffer.substr(0, end + 1);
                buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd.Get(), POLLIN, 0};
            // poll waits only for the time left, so repeated reads share one overall deadline.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return oneLine ? std::string() : std::exchange(buffer, {});
            }
            char chunk[4096];
            const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
            if (got <= 0) {
                return std::exchange(buffer, {});
            }
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    fs::UniqueFd stdin_, stdout_, stderr_;
    // One buffer per stream keeps bytes read past a returned line.
    std::string outBuffer_, errBuffer_;
};

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Closing stdin first lets the program run to its end; stdout is read line by line until an empty
// result, meaning end of file or the deadline, then stderr, then the exit status.
Result RunToEnd(std::vector<std::string> args) {
    Process process(std::move(args));
    process.CloseStdin();
    std::string out;
    for (std::string line = process.ReadLine(); !line.empty(); line = process.ReadLine()) {
        out += line;
    }
    std::string err = process.ReadAllErrors();
    return {process.Wait(), out, err};
}

class ProgramTest : public ::testing::Test {
protected:
    orvantix::test::TempDir dir_;
    // Every run uses name p in the temporary directory, so the data socket is p.sock and the
    // control socket p.ctl there.
    std::vector<std::string> Where() const {
        return {"--dir", dir_.path().string(), "--name", "p"};
    }

    Result Ctl(const std::string& command) {
        std::vector<std::string> args = Where();
        args.insert(args.begin(), {"--ctl", command});
        return RunToEnd(args);
    }

    // Starts a keyboard and waits until it says it is plugged.
    std::unique_ptr<Process> Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = Where();
        args.insert(args.end(), extra.begin(), extra.end());
        auto process = std::make_unique<Process>(args);
        // The first output line must announce the socket path; on a mismatch the line and the
        // error output are printed.
        const std::string line = process->ReadLine();
        EXPECT_NE(line.find("plugged at " + (dir_ / "p.sock").string()), std::string::npos)
            << line << process->ReadAllErrors();
        return process;
    }
};

// Exit 1 and one line on stderr when no keyboard named p runs in the directory.
TEST_F(ProgramTest, ControlClientWithoutAKeyboardFails) {
    const Result result = Ctl("status");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "orvantix-vkbd: no virtual keyboard 'p' runs in " + dir_.path().string() + "\n");
}

TEST_F(ProgramTest, TakesCommandsOnStdinAndTheControlSocket) {
    const auto keyboard = Start();
    Client client(dir_ / "p.sock");
    // This info read is the one report that the later status line counts.
    ASSERT_TRUE(client.Exchange(ReadRequest(3, 0, 44)).has_value());

    const Result drop = Ctl("drop 2");
    EXPECT_EQ(drop.status, 0);
    EXPECT_EQ(drop.out, "dropping the next 2 answers\n");
    EXPECT_EQ(Ctl("refuse 12 1").status, 1) << "a refused command fails the client";

    // Unplug removes p.sock and plug creates it again, while the control socket keeps answering.
    EXPECT_EQ(Ctl("unplug").out, "unplugged\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p.sock"));
    EXPECT_EQ(Ctl("plug").status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "p.sock"));

    keyboard->Write("status\n");
    EXPECT_EQ(keyboard->ReadLine(), "plugged yes, connections 0, reports received 1\n");
    // End of stdin ends the program with status 0 and removes both sockets.
    keyboard->CloseStdin();
    EXPECT_EQ(keyboard->Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p.sock"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p.ctl"));
}

TEST_F(ProgramTest, ALastLineWithoutNewlineStillRuns) {
    const auto keyboard = Start();
    // bank has no newline, so it runs only once stdin is closed; its reply is read after
    // CloseStdin.
    keyboard->Write("status\nbank");
    EXPECT_EQ(keyboard->ReadLine(), "plugged yes, connections 0, reports received 0\n");
    keyboard->CloseStdin();
    EXPECT_EQ(keyboard->ReadLine(), "bank button pressed, sent to 0 connections\n");
    EXPECT_EQ(keyboard->Wait(), 0);
}

TEST_F(ProgramTest, QuitOverTheControlSocketEnds) {
    // With --no-stdin the quit has to come over the control socket.
    const auto keyboard = Start({"--no-stdin"});
    EXPECT_EQ(Ctl("quit").out, "bye\n");
    EXPECT_EQ(keyboard->Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p.sock"));
}

TEST_F(ProgramTest, TerminationSignalsUnplugCleanly) {
    // Both signals must give exit 0, not 128 plus the signal, and remove both sockets.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto keyboard = Start({"--no-stdin"});
        keyboard->Signal(signal);
        EXPECT_EQ(keyboard->Wait(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "p.sock"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "p.ctl"));
    }
}

TEST_F(ProgramTest, OptionsShapeTheMemoryAndTheStateFileKeepsIt) {
    const auto state = dir_ / "state.bin";
    {
        // Capacity 2 gives a 256-byte macro area and 0x0100 is stored low byte first; answer data
        // starts at byte 8, so info byte n is at 8 + n.
        const auto keyboard =
            Start({"--capacity", "2", "--firmware", "0x0100", "--state", state.string()});
        Client client(dir_ / "p.sock");
        const auto info = client.Exchange(ReadRequest(3, 0, 44));
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ((*info)[8 + 8], 0x00);
        EXPECT_EQ((*info)[8 + 9], 0x01);
        EXPECT_EQ((*info)[8 + 11], 2);
        ASSERT_TRUE(client.Exchange(test::Request(10, 200, {0x42})).has_value());
        // Quitting leaves the memory in the state file, which is loaded after this block ends.
        keyboard->Write("quit\n");
        EXPECT_EQ(keyboard->ReadLine(), "bye\n");
        EXPECT_EQ(keyboard->Wait(), 0);
    }
    Firmware saved;
    ASSERT_TRUE(saved.Load(state));
    EXPECT_EQ(saved.MacroCapacity(), 256u);
    EXPECT_EQ(saved.Macros()[200], 0x42);
}

TEST_F(ProgramTest, ASecondCopyWithTheSameNameRefuses) {
    const auto keyboard = Start();
    // Same name and directory as the running copy; it must exit 1 and leave the first copy's
    // sockets working.
    const Result second = RunToEnd(Where());
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("already runs"), std::string::npos) << second.err;
    EXPECT_EQ(Ctl("status").status, 0) << "the first copy lost its sockets";
}

TEST_F(ProgramTest, BadOptionsAndHelp) {
    // Each set is out of range, malformed, unknown, missing its value or an invalid name, and must
    // exit 2 with usage text on stderr; 256 does not fit the one-byte capacity and 0x10000 does
    // not fit 16 bits.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--capacity", "256"},
                                                 {"--firmware", "0x10000"},
                                                 {"--delay-ms", "x"},
                                                 {"--bogus", "1"},
                                                 {"--dir"},
                                                 {"--name", "a/b"}}) {
        SCOPED_TRACE(args.front());
        const Result result = RunToEnd(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("usage:"), std::string::npos);
    }
    const Result help = RunToEnd({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("refuse ff|fe N"), std::string::npos);
    const Result version = RunToEnd({"--version"});
    EXPECT_EQ(version.status, 0);
    // ORVANTIX_VERSION is a string literal joined to the expected text at compile time.
    EXPECT_EQ(version.out, "orvantix-vkbd " ORVANTIX_VERSION "\n");
}

}  // namespace
}  // namespace orvantix::vkbd
