/*
 * Treats each listening socket file in one folder as a virtual keyboard and serves it over its own
 * connection. Start makes the folder private and sets up an inotify watch on it. It then starts a
 * thread that runs a first Rescan, which Start waits for, and then polls a wake eventfd, the watch
 * and every connection. Directory events unplug keyboards and queue new files in fresh_, where
 * files are retried until they accept or their grace ends. All calls to the sink come from that
 * thread; Stop wakes and joins it before clearing the shared maps.
 */
#include "VirtualBackend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "Diagnostics.h"
#include "DirectoryEvents.h"
#include "VirtualPacket.h"
#include "platform/fs/PrivateFolder.h"
#include "platform/fs/UniqueFd.h"

namespace tarnvel {

using orvantix::fs::UniqueFd;
namespace {

using Clock = std::chrono::steady_clock;

// A keyboard binds its socket file a moment before it listens, so a fresh file that refuses
// is tried again this often...
constexpr auto kFreshSocketRetry = std::chrono::milliseconds(10);
// ...until this long after it appeared; then it counts as stale until it is created anew.
constexpr auto kFreshSocketGrace = std::chrono::seconds(2);

// New files are creations and moves in, and gone files are deletions and moves out. IN_ONLYDIR
// makes the watch fail unless the path is a folder, and IN_EXCL_UNLINK stops events for files that
// were already unlinked.
constexpr std::uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::uint32_t kFileGoneMask = IN_DELETE | IN_MOVED_FROM;
constexpr std::uint32_t kFileNewMask = IN_CREATE | IN_MOVED_TO;

// Only the name is checked, not the file type; whether a connect succeeds decides the rest.
bool IsSocketName(std::string_view name) {
    return name.ends_with(vwire::kSocketSuffix);
}

class VirtualKeyboard final : public Keyboard {
public:
    VirtualKeyboard(std::string name, UniqueFd connection)
        : name_(std::move(name)), connection_(std::move(connection)) {}

    std::uint16_t VendorId() const override { return vwire::kVendorId; }
    std::uint16_t ProductId() const override { return vwire::kProductId; }
    bool HasCollection(Usage collection) const override {
        return vwire::CollectionOf(collection).has_value();
    }
    // Refused covers an unknown collection, a report length the collection does not carry, a full
    // socket buffer and a partial send. Gone is only a failed send whose errno GoneError accepts.
    WriteResult Write(Usage collection, std::span<const std::uint8_t> report) override {
        const auto number = vwire::CollectionOf(collection);
        const auto packet = number ? vwire::EncodePacket(*number, report) : std::nullopt;
        if (!packet) {
            return WriteResult::Refused;
        }
        // Never block the caller on a keyboard that stopped reading.
        const ssize_t sent =
            ::send(connection_.Get(), packet->data(), packet->size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(packet->size())) {
            return WriteResult::Taken;
        }
        return sent < 0 && GoneError(errno) ? WriteResult::Gone : WriteResult::Refused;
    }
    // The socket wire has no feature reports.
    bool SetFeature(Usage, std::span<const std::uint8_t>) override { return false; }

    const std::string& Name() const { return name_; }
    int Fd() const { return connection_.Get(); }
    // Ends the connection both ways but keeps the descriptor, so that a write racing with the
    // unplugging fails instead of reaching a reused descriptor.
    void Disconnect() { ::shutdown(connection_.Get(), SHUT_RDWR); }

private:
    const std::string name_;
    UniqueFd connection_;
};

enum class Receipt { Packet, Oversized, Nothing, Closed };

// Reads at most one packet without blocking, and sets `length` only for Receipt::Packet. A packet
// larger than the buffer comes back truncated and is reported as Oversized rather than passed on.
// Interrupted or empty reads are Nothing, and any other error counts as the connection closing.
Receipt ReceivePacket(int fd, std::span<std::uint8_t> buffer, std::size_t& length) {
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    const ssize_t received = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (received < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Receipt::Nothing
                                                                         : Receipt::Closed;
    }
    // An ended connection reads as an empty packet.
    if (received == 0) {
        return Receipt::Closed;
    }
    if ((message.msg_flags & MSG_TRUNC) != 0) {
        return Receipt::Oversized;
    }
    length = static_cast<std::size_t>(received);
    return Receipt::Packet;
}

// Refused files are tried again while their grace lasts; Failed ones are dropped at once.
enum class Attempt { Connected, Refused, Failed };

// Private to the user: whoever can create sockets here can pose as a keyboard and be handed the
// user's macros. A folder that is not is left alone, and said so whether tracing or not.
bool PrepareFolder(const std::filesystem::path& folder) {
    const std::string unsafe = orvantix::fs::MakePrivateFolder(folder);
    if (!unsafe.empty()) {
        std::fprintf(stderr, "tarnvel: no virtual keyboards: %s\n", unsafe.c_str());
    }
    return unsafe.empty();
}

// An invalid result leaves the backend knowing only what the first Rescan found.
UniqueFd WatchFolder(const std::filesystem::path& folder) {
    UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.Valid() || ::inotify_add_watch(watch.Get(), folder.c_str(), kWatchMask) < 0) {
        Trace("cannot watch " + folder.string() + ": " + std::strerror(errno));
        return UniqueFd();
    }
    return watch;
}

class VirtualBackend final : public Backend {
public:
    explicit VirtualBackend(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~VirtualBackend() override { Stop(); }
    VirtualBackend(const VirtualBackend&) = delete;
    VirtualBackend& operator=(const VirtualBackend&) = delete;

    // sink_ is set before the thread exists because Rescan on that thread may already report
    // arrivals.
    bool Start(BackendSink& sink) override {
        sink_ = &sink;
        wake_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!wake_.Valid()) {
            return false;
        }
        if (!PrepareFolder(folder_)) {
            return true;  // real keyboards are served all the same
        }
        watch_ = WatchFolder(folder_);
        // Start returns only after the first Rescan, so that keyboards already listening have been
        // offered to the sink by then.
        std::promise<void> scanned;
        std::future<void> scanDone = scanned.get_future();
        try {
            thread_ = std::thread([this, scanned = std::move(scanned)]() mutable {
                Rescan();
                scanned.set_value();
                Serve();
            });
        } catch (const std::system_error&) {
            return false;
        }
        scanDone.wait();
        return true;
    }

    // The eventfd write makes Serve's poll return with polls[0] ready, and the thread exits.
    // connected_ and fresh_ are touched here only after the join. Keyboards still connected are
    // disconnected without a KeyboardLeft call.
    void Stop() override {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            if (::write(wake_.Get(), &one, sizeof one) != sizeof one) {
                Trace("cannot wake the virtual keyboard thread");
            }
            thread_.join();
        }
        for (const auto& [name, keyboard] : connected_) {
            keyboard->Disconnect();
        }
        connected_.clear();
        fresh_.clear();
        watch_.Reset();
        wake_.Reset();
    }

private:
    void Serve() {
        for (;;) {
            // The poll set is rebuilt on every pass as connections come and go. `keyboards` holds
            // references matching the polled descriptors even if a handler unplugs some during
            // this pass.
            std::vector<pollfd> polls{{wake_.Get(), POLLIN, 0}};
            const bool watching = watch_.Valid();
            if (watching) {
                polls.push_back({watch_.Get(), POLLIN, 0});
            }
            const std::size_t firstKeyboard = polls.size();
            std::vector<std::shared_ptr<VirtualKeyboard>> keyboards;
            for (const auto& [name, keyboard] : connected_) {
                polls.push_back({keyboard->Fd(), POLLIN, 0});
                keyboards.push_back(keyboard);
            }
            // While files wait to listen, poll returns every 10 ms so that RetryFreshFiles runs;
            // otherwise it waits for an event.
            const int timeout = fresh_.empty() ? -1 : static_cast<int>(kFreshSocketRetry.count());
            if (::poll(polls.data(), polls.size(), timeout) < 0 && errno != EINTR) {
                Trace(std::string("virtual keyboards stop: poll failed: ") + std::strerror(errno));
                return;
            }
            // The wake descriptor takes precedence over anything else that is ready.
            if (polls[0].revents != 0) {
                return;
            }
            // `watching` was read before poll because ReadDirectoryEvents may reset watch_, and
            // the keyboard indices were fixed by that earlier state.
            if (watching && polls[1].revents != 0) {
                ReadDirectoryEvents();
            }
            for (std::size_t i = 0; i < keyboards.size(); ++i) {
                if (polls[firstKeyboard + i].revents != 0) {
                    ReadFrom(keyboards[i], polls[firstKeyboard + i].revents);
                }
            }
            // Runs on every pass, so a refusing file is also retried after any unrelated event.
            RetryFreshFiles();
        }
    }

    // Drains the non-blocking descriptor until read returns nothing; DecodeDirectoryEvents keeps
    // only whole records.
    void ReadDirectoryEvents() {
        std::array<std::uint8_t, 4096> buffer{};
        for (;;) {
            const ssize_t length = ::read(watch_.Get(), buffer.data(), buffer.size());
            if (length <= 0) {
                return;
            }
            const auto events =
                DecodeDirectoryEvents(std::span(buffer).first(static_cast<std::size_t>(length)));
            for (const DirectoryEvent& event : events) {
                OnDirectoryEvent(event);
            }
            // An IN_IGNORED event resets watch_, and reading again would use the closed
            // descriptor.
            if (!watch_.Valid()) {
                return;
            }
        }
    }

    // An overflow means events were lost, so the whole folder is listed again. After IN_IGNORED no
    // directory events arrive, and keyboards are only seen leaving through their connections.
    void OnDirectoryEvent(const DirectoryEvent& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            Rescan();
        } else if ((event.mask & IN_IGNORED) != 0) {
            Trace("no longer watching " + folder_.string());
            watch_.Reset();
        } else if (IsSocketName(event.name)) {
            if ((event.mask & kFileGoneMask) != 0) {
                fresh_.erase(event.name);
                Unplug(event.name);
            }
            if ((event.mask & kFileNewMask) != 0) {
                // A new file of a known name replaces the old keyboard, whose socket file is gone.
                // For example, a file created at time t is retried every 10 ms until t plus 2 s.
                Unplug(event.name);
                fresh_[event.name] = Clock::now() + kFreshSocketGrace;
            }
        }
    }

    // Brings the keyboards in line with the socket files present now.
    void Rescan() {
        // Keyboards whose files are absent are unplugged. Present files with no connection join
        // fresh_; try_emplace keeps a deadline that is already running.
        std::set<std::string> present;
        std::error_code error;
        // The listing stops at the first error, and names not listed by then count as absent.
        for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            if (IsSocketName(name)) {
                present.insert(std::move(name));
            }
        }
        std::vector<std::string> gone;
        for (const auto& [name, keyboard] : connected_) {
            if (!present.contains(name)) {
                gone.push_back(name);
            }
        }
        for (const std::string& name : gone) {
            Unplug(name);
        }
        const auto graceEnd = Clock::now() + kFreshSocketGrace;
        for (const std::string& name : present) {
            if (!connected_.contains(name)) {
                fresh_.try_emplace(name, graceEnd);
            }
        }
        RetryFreshFiles();
    }

    // Each entry is tried once per call, and all entries are judged against one `now`. A refusing
    // file stays until its deadline passes. After that, like a Failed one, it is dropped with a
    // trace, and only a new create or move-in event or a Rescan queues it again.
    void RetryFreshFiles() {
        const auto now = Clock::now();
        for (auto it = fresh_.begin(); it != fresh_.end();) {
            const Attempt attempt = Connect(it->first);
            if (attempt == Attempt::Refused && now < it->second) {
                ++it;
                continue;
            }
            if (attempt != Attempt::Connected) {
                Trace("ignoring " + it->first + " until it is created anew");
            }
            it = fresh_.erase(it);
        }
    }

    Attempt Connect(const std::string& name) {
        const std::string path = (folder_ / name).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A path too long for sun_path can never be connected, so it fails outright rather than
        // being retried.
        if (path.size() >= sizeof address.sun_path) {
            return Attempt::Failed;
        }
        // The terminating zero is copied too; the check above leaves room for it.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        UniqueFd connection(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!connection.Valid()) {
            return Attempt::Refused;
        }
        if (::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) != 0) {
            // ECONNREFUSED means nothing listens on the file yet, and EAGAIN means a non-blocking
            // Unix connect could not complete at once; both are retried.
            return errno == ECONNREFUSED || errno == EAGAIN ? Attempt::Refused : Attempt::Failed;
        }
        // The sink and connected_ share ownership, so Unplug can still disconnect a keyboard the
        // sink holds.
        auto keyboard = std::make_shared<VirtualKeyboard>(name, std::move(connection));
        connected_[name] = keyboard;
        Trace("virtual keyboard " + name + " plugged in");
        sink_->KeyboardArrived(std::move(keyboard));
        return Attempt::Connected;
    }

    // An earlier handler in this pass may have unplugged or replaced the keyboard, so only the
    // same object still in connected_ is read. Error or hangup without POLLIN counts as
    // unplugging.
    void ReadFrom(const std::shared_ptr<VirtualKeyboard>& keyboard, short events) {
        const auto found = connected_.find(keyboard->Name());
        if (found == connected_.end() || found->second != keyboard) {
            return;
        }
        if ((events & POLLIN) == 0) {
            Unplug(keyboard->Name());
            return;
        }
        // One packet is read per wakeup; poll reports the connection readable again while more
        // packets wait.
        std::array<std::uint8_t, vwire::kMaxPacket> buffer{};
        std::size_t length = 0;
        switch (ReceivePacket(keyboard->Fd(), buffer, length)) {
            case Receipt::Closed:
                Unplug(keyboard->Name());
                return;
            case Receipt::Nothing:
                return;
            case Receipt::Oversized:
                Trace("dropped an oversized packet");
                return;
            case Receipt::Packet:
                break;
        }
        const auto packet = vwire::DecodePacket(std::span(buffer).first(length));
        if (!packet) {
            Trace("dropped a packet of unknown collection or length");
            return;
        }
        // The report points into `buffer` and is valid only during this call.
        sink_->ReportArrived(*keyboard, vwire::UsageOf(packet->collection), packet->report);
    }

    // The entry is erased before the sink is told, and the local reference keeps the object alive
    // for KeyboardLeft. Disconnect shuts the socket, but its descriptor closes only when the last
    // owner lets go.
    void Unplug(const std::string& name) {
        const auto found = connected_.find(name);
        if (found == connected_.end()) {
            return;
        }
        const std::shared_ptr<VirtualKeyboard> keyboard = found->second;
        connected_.erase(found);
        keyboard->Disconnect();
        Trace("virtual keyboard " + name + " unplugged");
        sink_->KeyboardLeft(keyboard.get());
    }

    const std::filesystem::path folder_;
    // Set by Start and used only on the thread.
    BackendSink* sink_ = nullptr;
    UniqueFd wake_;
    UniqueFd watch_;  // not valid when the folder cannot be watched
    // Used only by the thread while it runs.
    std::map<std::string, std::shared_ptr<VirtualKeyboard>> connected_;
    std::map<std::string, Clock::time_point> fresh_;  // refusing files and the end of their grace
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Backend> MakeVirtualBackend(std::filesystem::path folder) {
    return std::make_unique<VirtualBackend>(std::move(folder));
}

}  // namespace tarnvel
