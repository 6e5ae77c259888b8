// orvantix-vkbd: a virtual keyboard for tests, demos and anyone without the keyboard at hand.
// Serves until standard input ends, "quit" or SIGINT/SIGTERM; takes the console commands on
// standard input and, one per connection, on the stream socket "<dir>/<name>.ctl".

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fs/PrivateFolder.h"
#include "platform/fs/UniqueFd.h"
#include "platform/manual/Manual.h"
#include "vkbd/Console.h"
#include "vkbd/VirtualKeyboard.h"
#include "vkbd/VkbdManual.h"

namespace {

using namespace orvantix::vkbd;
using orvantix::fs::UniqueFd;

// Client and server both build the socket path through ControlPath with this suffix, so keyboard
// "kb" in folder D is always reached at D/kb.ctl.
constexpr std::string_view kControlSuffix = ".ctl";
// A control client sends its one line at once; a silent one must not hold the console.
constexpr auto kControlReadTimeout = std::chrono::seconds(2);
// Long enough for a full memory dump to reach a slow reader.
constexpr auto kControlReplyTimeout = std::chrono::seconds(5);
// A running keyboard answers at once; dumps take a little longer to produce.
constexpr auto kClientTimeout = std::chrono::seconds(10);
// Pending connections the kernel queues while ServeOne handles one connection per poll round.
constexpr int kControlBacklog = 8;
// Cap on a received command line. ReceiveAll also treats this exact value as the sign to stop at
// the first newline.
constexpr std::size_t kMaxCommandLine = 4096;

// The optionals stay empty unless their option is given, so ApplyOptions overrides only what was
// named on the command line. A set `ctl` makes main run as a client.
struct Options {
    std::filesystem::path dir = tarnvel::vwire::VirtualKeyboardDir();
    std::string name = std::string(kDefaultKeyboardName);
    std::optional<std::filesystem::path> state;
    std::optional<long> delayMs;
    std::optional<long> capacity;
    std::optional<long> firmware;
    std::optional<std::string> ctl;
    Attachment attachment;
    bool readStdin = true;
    bool help = false;
    bool version = false;
    bool manual = false;
};

// Accepts only a base-10 number from 0 to max. Anything ParseNumber rejects, a negative value or a
// value above max gives nullopt; for example, "--capacity 300" fails against 255.
std::optional<long> ParseOption(std::string_view text, long max) {
    const auto value = ParseNumber(text, 10);
    return value && *value >= 0 && *value <= max ? value : std::nullopt;
}

// Nullopt, after saying why on stderr, when the command line is wrong.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--version") {
            options.version = true;
            continue;
        }
        // Hidden: the build writes the man page from the same texts as the help.
        if (option == "--man") {
            options.manual = true;
            continue;
        }
        if (option == "--no-stdin") {
            options.readStdin = false;
            continue;
        }
        if (option == "--uhid") {
            options.attachment.kind = Attachment::Kind::Uhid;
            continue;
        }
        // Every option past this point takes a value, so argc is checked before argv[++i] consumes
        // the next argument. A trailing "--dir" with nothing after it ends here.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "orvantix-vkbd: unknown option or missing value: %s\n", argv[i]);
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        bool ok = true;
        if (option == "--dir") {
            options.dir = value;
        } else if (option == "--name") {
            options.name = value;
            // The name becomes a file name inside `dir` via ControlPath, so it must be non-empty
            // and free of '/'.
            ok = !value.empty() && value.find('/') == std::string_view::npos;
        } else if (option == "--state") {
            options.state = std::filesystem::path(value);
        } else if (option == "--delay-ms") {
            // The assignment stores the parsed result, and has_value reports whether it was valid.
            // The delay is capped at one hour in milliseconds.
            ok = (options.delayMs = ParseOption(value, 3'600'000)).has_value();
        } else if (option == "--capacity") {
            ok = (options.capacity = ParseOption(value, 255)).has_value();
        } else if (option == "--firmware") {
            ok = (options.firmware = ParseOption(value, 0xFFFF)).has_value();
        } else if (option == "--ctl") {
            options.ctl = std::string(value);
        } else if (option == "--interfaces") {
            // Any other word fails the parse. The layout below becomes Combined only for
            // "combined".
            ok = value == "split" || value == "combined";
            options.attachment.layout =
                value == "combined" ? UhidLayout::Combined : UhidLayout::Split;
        } else {
            ok = false;
        }
        if (!ok) {
            // By now `i` points at the value, so argv[i - 1] is the option and argv[i] is its
            // value.
            std::fprintf(stderr, "orvantix-vkbd: bad option %s %s\n", argv[i - 1], argv[i]);
            return std::nullopt;
        }
    }
    return options;
}

std::filesystem::path ControlPath(const Options& options) {
    return options.dir / (options.name + std::string(kControlSuffix));
}

// The path plus its terminating NUL must fit in sun_path. A path as long as sun_path or longer
// gives nullopt rather than a cut address. The zeroed struct supplies the NUL after the copied
// text.
std::optional<sockaddr_un> UnixAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::copy(text.begin(), text.end(), address.sun_path);
    return address;
}

// Timeouts are whole seconds. The result of setsockopt is not checked.
void SetTimeout(int fd, int option, std::chrono::seconds timeout) {
    const timeval value{static_cast<time_t>(timeout.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

// Returns an invalid UniqueFd when the path does not fit, no socket can be made, or nothing
// accepts at the path. RunKeyboard relies on a successful connect to spot a keyboard already
// running under the same name.
UniqueFd ConnectControl(const std::filesystem::path& path) {
    const auto address = UnixAddress(path);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !fd.Valid() ||
        ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        return UniqueFd();
    }
    return fd;
}

// send may take only part of the text, so the loop drops what went out and sends the rest.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. A result of zero or
// less gives false.
bool SendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads until the peer closes, an error or timeout, or the limit. The limit is checked before each
// recv, so the text can exceed it by less than one buffer. Only with limit kMaxCommandLine does
// the first newline end the read; with npos it reads to the end of the stream.
std::string ReceiveAll(int fd, std::size_t limit) {
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (limit == kMaxCommandLine && text.find('\n') != std::string::npos) {
            break;
        }
    }
    return text;
}

// Sends one command line, then half-closes the writing side so the server's read sees the end of
// the stream. It then prints whatever comes back until the server closes. The exit status is 1
// when connecting or sending fails, when the reply is empty, or when it starts with "error: ".
int RunClient(const Options& options) {
    const std::filesystem::path path = ControlPath(options);
    const UniqueFd fd = ConnectControl(path);
    if (!fd.Valid()) {
        std::fprintf(stderr, "orvantix-vkbd: no virtual keyboard '%s' runs in %s\n",
                     options.name.c_str(), options.dir.c_str());
        return 1;
    }
    SetTimeout(fd.Get(), SO_RCVTIMEO, kClientTimeout);
    if (!SendAll(fd.Get(), *options.ctl + "\n")) {
        std::fprintf(stderr, "orvantix-vkbd: cannot send to %s\n", path.c_str());
        return 1;
    }
    ::shutdown(fd.Get(), SHUT_WR);
    // With npos, only the peer closing or the 10-second receive timeout ends the read.
    const std::string reply = ReceiveAll(fd.Get(), std::string::npos);
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    return reply.starts_with("error: ") || reply.empty() ? 1 : 0;
}

// The control socket: one command line per connection, the reply sent back.
class ControlServer {
public:
    // Empty when listening, else why not.
    std::string Open(const std::filesystem::path& path) {
        const auto address = UnixAddress(path);
        fd_.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // A keyboard on uhid makes no socket in the folder, so the folder may not exist yet.
        if (std::string unsafe = orvantix::fs::MakePrivateFolder(path.parent_path());
            !unsafe.empty()) {
            return unsafe;
        }
        // Past this check the path is unlinked before bind, so a socket file left by a keyboard
        // that never removed it does not make bind fail. RunKeyboard's connect test has already
        // ruled out a live keyboard at this path.
        if (!address || !fd_.Valid()) {
            return "cannot listen on " + path.string();
        }
        ::unlink(path.c_str());
        // Whoever may send commands may unplug the keyboard or read its memory.
        if (::bind(fd_.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
            ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 ||
            ::listen(fd_.Get(), kControlBacklog) != 0) {
            return "cannot listen on " + path.string() + ": " + std::strerror(errno);
        }
        // path_ is set only after listen succeeds, so the destructor removes only a socket this
        // object bound.
        path_ = path;
        return {};
    }
    ~ControlServer() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }

    int Fd() const { return fd_.Get(); }

    // False when the command was "quit".
    bool ServeOne(VirtualKeyboard& keyboard) {
        // Runs after poll reported the socket readable. A failed accept, or a peer of another
        // user, is dropped and counts as "not quit", so serving goes on.
        const UniqueFd client(::accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.Valid() || !orvantix::fs::PeerIsThisUser(client.Get())) {
            return true;
        }
        // The receive timeout keeps a silent client from stalling the single-threaded loop. The
        // send timeout bounds how long a slow reader can hold it during a dump.
        SetTimeout(client.Get(), SO_RCVTIMEO, kControlReadTimeout);
        SetTimeout(client.Get(), SO_SNDTIMEO, kControlReplyTimeout);
        const std::string line = ReceiveAll(client.Get(), kMaxCommandLine);
        // The command is the text before the first newline, or all of it when no newline came
        // before the close or timeout.
        const ConsoleReply reply = RunConsoleCommand(keyboard, line.substr(0, line.find('\n')));
        // A failed send is ignored; the connection closes when `client` goes out of scope.
        SendAll(client.Get(), reply.text);
        return !reply.quit;
    }

private:
    UniqueFd fd_;
    std::filesystem::path path_;
};

// Standard input, split into lines as it arrives.
class StdinLines {
public:
    // False at the end of input or after "quit".
    bool ServeAvailable(VirtualKeyboard& keyboard) {
        char buffer[4096];
        // One read per poll wakeup, so this does not block. A line split across reads is completed
        // in pending_.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // A last line without its newline still counts.
            if (!pending_.empty()) {
                // std::exchange hands over the text and leaves pending_ empty.
                Run(keyboard, std::exchange(pending_, {}));
            }
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        // Complete lines run in arrival order. After "quit", lines still in pending_ are not run.
        for (std::size_t end = pending_.find('\n'); end != std::string::npos;
             end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!Run(keyboard, line)) {
                return false;
            }
        }
        return true;
    }

private:
    // False after "quit".
    static bool Run(VirtualKeyboard& keyboard, const std::string& line) {
        const ConsoleReply reply = RunConsoleCommand(keyboard, line);
        std::fwrite(reply.text.data(), 1, reply.text.size(), stdout);
        std::fflush(stdout);
        return !reply.quit;
    }

    // Bytes after the last newline seen so far.
    std::string pending_;
};

// Blocks SIGINT and SIGTERM for the process, so instead of acting at once they queue on the
// returned signalfd, which ServeUntilDone polls. RunKeyboard calls this first, so a signal during
// setup waits in the queue.
UniqueFd BlockTerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    return UniqueFd(::signalfd(-1, &signals, SFD_CLOEXEC));
}

// Runs after the keyboard is built from the state file and before Plug, so the command-line values
// replace stored ones.
void ApplyOptions(VirtualKeyboard& keyboard, const Options& options) {
    if (options.delayMs) {
        keyboard.SetAnswerDelay(std::chrono::milliseconds(*options.delayMs));
    }
    keyboard.WithFirmware([&](Firmware& firmware) {
        if (options.capacity) {
            firmware.SetMacroCapacity(static_cast<std::uint8_t>(*options.capacity));
        }
        if (options.firmware) {
            firmware.SetFirmwareVersion(static_cast<std::uint16_t>(*options.firmware));
        }
    });
}

// An fd of -1 makes poll ignore that entry, which is how --no-stdin drops standard input. EINTR
// restarts the wait, and any other poll error ends serving. Within one round the signalfd is
// checked first, then the control socket, then standard input.
void ServeUntilDone(VirtualKeyboard& keyboard, ControlServer& control, int signalFd,
                    bool readStdin) {
    StdinLines input;
    for (;;) {
        pollfd fds[] = {{signalFd, POLLIN, 0},
                        {control.Fd(), POLLIN, 0},
                        {readStdin ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any signal event ends serving; the queued signal is never read.
        if (fds[0].revents != 0) {
            return;
        }
        if ((fds[1].revents & POLLIN) && !control.ServeOne(keyboard)) {
            return;
        }
        // Any event counts, including POLLHUP at the end of input. ServeAvailable then reads 0
        // bytes, runs any unfinished line, and returns false.
        if (fds[2].revents != 0 && !input.ServeAvailable(keyboard)) {
            return;
        }
    }
}

// The order matters: signals are blocked, then a running keyboard of the same name is refused,
// then the keyboard is built, configured and plugged. Only after that is the control socket
// opened. The "plugged" line is flushed so that a reader on a pipe sees it at once.
int RunKeyboard(const Options& options) {
    const UniqueFd signalFd = BlockTerminationSignals();
    const std::filesystem::path controlPath = ControlPath(options);
    if (ConnectControl(controlPath).Valid()) {
        std::fprintf(stderr, "orvantix-vkbd: a virtual keyboard '%s' already runs in %s\n",
                     options.name.c_str(), options.dir.c_str());
        return 1;
    }
    VirtualKeyboard keyboard(options.name, options.dir, options.state, options.attachment);
    // A rejected state file is only reported; startup continues.
    if (keyboard.StateFileRejected()) {
        std::fprintf(stderr, "orvantix-vkbd: %s\n", keyboard.LastError().c_str());
    }
    ApplyOptions(keyboard, options);
    if (!keyboard.Plug()) {
        std::fprintf(stderr, "orvantix-vkbd: %s\n", keyboard.LastError().c_str());
        return 1;
    }
    ControlServer control;
    if (const std::string why = control.Open(controlPath); !why.empty()) {
        std::fprintf(stderr, "orvantix-vkbd: %s\n", why.c_str());
        return 1;
    }
    std::printf("orvantix-vkbd: keyboard '%s' plugged at %s\n", options.name.c_str(),
                keyboard.Place().c_str());
    std::fflush(stdout);
    ServeUntilDone(keyboard, control, signalFd.Get(), options.readStdin);
    return 0;
}

}  // namespace

// Exits with 2 after a bad command line, printing the help on stderr. Otherwise help, the manual
// page and the version are checked in that order before any keyboard or client runs.
int main(int argc, char** argv) {
    // Replies go to pipes and sockets that may close early; a write error is enough.
    ::signal(SIGPIPE, SIG_IGN);
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(orvantix::manual::HelpText(VkbdManual()).c_str(), stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(orvantix::manual::HelpText(VkbdManual()).c_str(), stdout);
        return 0;
    }
    if (options->manual) {
        const std::string page =
            orvantix::manual::ManPage(VkbdManual(), "orvantix-vkbd " ORVANTIX_VERSION);
        std::fputs(page.c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("orvantix-vkbd %s\n", ORVANTIX_VERSION);
        return 0;
    }
    return options->ctl ? RunClient(*options) : RunKeyboard(*options);
}
