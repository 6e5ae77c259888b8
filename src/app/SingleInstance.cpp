#include "app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/InstanceMessages.h"
#include "model/ByteOrder.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/PrivateFolder.h"
#include "platform/text/Utf8.h"

namespace orvantix::app {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A running copy writes its marker as soon as it accepts; this leaves room for a loaded machine.
constexpr std::chrono::milliseconds kMarkerWait{2000};
// A later start sends its request right after the marker; one that does not must not hold up
// the next.
constexpr std::chrono::milliseconds kRequestWait{2000};
// Later starts come one at a time; a few may queue while one is served.
constexpr int kListenBacklog = 4;

constexpr std::size_t kMarkerSize = 4;
constexpr std::size_t kRequestSize = 8;
constexpr std::size_t kAnswerSize = 8;

// By InstanceSignal; also the only requests a listener passes on to the window.
constexpr std::array<instance::Request, 2> kSignalRequests = {instance::kOpen, instance::kKill};

// Another process may ask the window to show itself or to exit, and nothing else.
std::optional<InstanceSignal> SignalOf(std::uint32_t message, std::uint32_t code) {
    for (std::size_t signal = 0; signal < kSignalRequests.size(); ++signal) {
        if (kSignalRequests[signal].message == message && kSignalRequests[signal].code == code) {
            return static_cast<InstanceSignal>(signal);
        }
    }
    return std::nullopt;
}

// What /proc/<pid>/exe names when the file was replaced after the process started.
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::optional<sockaddr_un> SocketAddress(const stdfs::path& socketFile) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = socketFile.native();
    if (name.empty() || name.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    name.copy(address.sun_path, name.size());
    return address;
}

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Fills `bytes` from `fd` before `deadline`. False on time-out, end of stream, an error, or when
// `stopFd` (if any) becomes readable.
bool ReadExactly(int fd, std::span<std::uint8_t> bytes, Clock::time_point deadline,
                 int stopFd = -1) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::array<pollfd, 2> waits = {{{fd, POLLIN, 0}, {stopFd, POLLIN, 0}}};
        const int ready = ::poll(waits.data(), stopFd >= 0 ? 2 : 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || waits[1].revents != 0) {
            return false;
        }
        const ssize_t got = ::recv(fd, bytes.data() + done, bytes.size() - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// No SIGPIPE when the other side has gone.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

std::array<std::uint8_t, kAnswerSize> EncodeAnswer(std::int64_t result) {
    const auto bits = static_cast<std::uint64_t>(result);
    std::array<std::uint8_t, kAnswerSize> bytes{};
    model::StoreU32(bytes, 0, static_cast<std::uint32_t>(bits));
    model::StoreU32(bytes, 4, static_cast<std::uint32_t>(bits >> 32));
    return bytes;
}

std::int64_t DecodeAnswer(std::span<const std::uint8_t, kAnswerSize> bytes) {
    const std::uint64_t bits =
        model::LoadU32(bytes, 0) | (static_cast<std::uint64_t>(model::LoadU32(bytes, 4)) << 32);
    return static_cast<std::int64_t>(bits);
}

// Later starts find the running copy by the process id in its lock, not by a file name that other
// users' copies share. A lock that cannot record it still makes this the first copy; later starts
// then find none to signal.
void RecordProcessId(int lockFd) {
    const std::string pid = std::to_string(::getpid());
    if (::ftruncate(lockFd, 0) == 0) {
        const ssize_t written = ::pwrite(lockFd, pid.data(), pid.size(), 0);
        static_cast<void>(written);
    }
}

std::optional<pid_t> ParsePid(std::string_view name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

}  // namespace

stdfs::path InstanceLockFile(const stdfs::path& runtimeFolder) {
    return runtimeFolder / (std::string(kInstanceName) + ".lock");
}

stdfs::path InstanceSocketFile(const stdfs::path& runtimeFolder, pid_t pid) {
    return runtimeFolder / (std::string(kInstanceName) + "-" + std::to_string(pid) + ".sock");
}

InstanceLock InstanceLock::Acquire(const stdfs::path& lockFile) {
    fs::UniqueFd fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd.Valid()) {
        return InstanceLock({}, State::Unavailable);
    }
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return InstanceLock({}, State::HeldElsewhere);
        }
        if (errno != EINTR) {
            return InstanceLock({}, State::Unavailable);
        }
    }
    RecordProcessId(fd.Get());
    return InstanceLock(std::move(fd), State::Owned);
}

void InstanceLock::Release() {
    fd_.Reset();
}

pid_t RunningCopy(const stdfs::path& lockFile) {
    const std::optional<std::string> text = fs::ReadWholeFile(lockFile);
    if (!text) {
        return 0;
    }
    const std::optional<pid_t> pid = ParsePid(text::TrimBlanks(*text));
    return pid && *pid != ::getpid() ? *pid : 0;
}

std::unique_ptr<InstanceListener> InstanceListener::Start(const stdfs::path& socketFile,
                                                          Handler handler) {
    const auto address = SocketAddress(socketFile);
    if (!address) {
        return nullptr;
    }
    fs::UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    fs::UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
    if (!listening.Valid() || !stop.Valid()) {
        return nullptr;
    }
    // Process ids are unique among running processes, so a file of this name is left over.
    ::unlink(socketFile.c_str());
    if (::bind(listening.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) !=
            0 ||
        ::listen(listening.Get(), kListenBacklog) != 0) {
        return nullptr;
    }
    return std::make_unique<InstanceListener>(Key{}, socketFile, std::move(listening),
                                              std::move(stop), std::move(handler));
}

InstanceListener::InstanceListener(Key, stdfs::path socketFile, fs::UniqueFd listening,
                                   fs::UniqueFd stop, Handler handler)
    : socketFile_(std::move(socketFile)),
      listening_(std::move(listening)),
      stop_(std::move(stop)),
      handler_(std::move(handler)),
      thread_([this] { Run(); }) {}

InstanceListener::~InstanceListener() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof(one));
    thread_.join();
    ::unlink(socketFile_.c_str());
}

void InstanceListener::Run() {
    for (;;) {
        std::array<pollfd, 2> waits = {{{listening_.Get(), POLLIN, 0}, {stop_.Get(), POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        fs::UniqueFd connection(::accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.Valid()) {
            Serve(connection.Get());
        }
    }
}

void InstanceListener::Serve(int connection) {
    std::array<std::uint8_t, kMarkerSize> marker{};
    model::StoreU32(marker, 0, instance::kMarker);
    std::array<std::uint8_t, kRequestSize> request{};
    if (!fs::PeerIsThisUser(connection) || !WriteAll(connection, marker) ||
        !ReadExactly(connection, request, Clock::now() + kRequestWait, stop_.Get())) {
        return;
    }
    const std::optional<InstanceSignal> signal =
        SignalOf(model::LoadU32(request, 0), model::LoadU32(request, 4));
    WriteAll(connection, EncodeAnswer(signal ? handler_(*signal) : 0));
}

std::optional<std::int64_t> SignalRunningInstance(pid_t pid, InstanceSignal signal) {
    const stdfs::path folder = paths::RuntimeFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    return SignalInstanceAt(InstanceSocketFile(folder, pid), signal);
}

std::optional<std::int64_t> SignalInstanceAt(const stdfs::path& socketFile, InstanceSignal signal) {
    const auto address = SocketAddress(socketFile);
    fs::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Connecting waits while the copy's queue of later starts is full; not longer than this.
    const timeval connectWait{std::chrono::duration_cast<std::chrono::seconds>(kMarkerWait).count(),
                              0};
    if (!address || !fd.Valid() ||
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &connectWait, sizeof(connectWait)) != 0 ||
        ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kMarkerSize> marker{};
    if (!ReadExactly(fd.Get(), marker, Clock::now() + kMarkerWait) ||
        model::LoadU32(marker, 0) != instance::kMarker) {
        return std::nullopt;
    }
    const instance::Request& sent = kSignalRequests.at(static_cast<std::size_t>(signal));
    std::array<std::uint8_t, kRequestSize> request{};
    model::StoreU32(request, 0, sent.message);
    model::StoreU32(request, 4, sent.code);
    std::array<std::uint8_t, kAnswerSize> answer{};
    if (!WriteAll(fd.Get(), request) ||
        !ReadExactly(fd.Get(), answer, Clock::now() + kInstanceAnswerWait)) {
        return std::nullopt;
    }
    return DecodeAnswer(answer);
}

}  // namespace orvantix::app
