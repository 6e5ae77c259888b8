#include "vkbd/SocketPort.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/fs/PrivateFolder.h"

namespace orvantix::vkbd {
namespace {

// Room for a few clients knocking at once: the library, a test, a tool.
constexpr int kListenBacklog = 16;

std::optional<ino_t> InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_ino;
}

class SocketEndpoint final : public Endpoint {
public:
    explicit SocketEndpoint(fs::UniqueFd fd) : fd_(std::move(fd)) {}

    int Fd() const override { return fd_.Get(); }

    Taken Take(Packet& packet) override {
        const ssize_t size = ::recv(fd_.Get(), buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (size < 0) {
            return errno == EAGAIN || errno == EINTR ? Taken::Nothing : Taken::Closed;
        }
        if (size == 0) {
            return Taken::Closed;
        }
        packet.collection = static_cast<Collection>(buffer_[0]);
        packet.report = std::span<const std::uint8_t>(buffer_).subspan(1, size - 1);
        return Taken::Packet;
    }

    bool Send(Collection collection, std::span<const std::uint8_t> report) override {
        std::array<std::uint8_t, tarnvel::vwire::kMaxPacket> packet{};
        const std::size_t size = std::min(report.size(), packet.size() - 1);
        packet[0] = static_cast<std::uint8_t>(collection);
        std::copy_n(report.begin(), size, packet.begin() + 1);
        // Never block the serving thread on a client that does not read.
        return ::send(fd_.Get(), packet.data(), size + 1, MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(size + 1);
    }

    bool Connected() const override { return true; }

private:
    fs::UniqueFd fd_;
    // One byte more than the largest packet, so that an over-long one shows as such.
    std::array<std::uint8_t, tarnvel::vwire::kMaxPacket + 1> buffer_{};
};

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

bool SocketPort::Open(std::vector<std::unique_ptr<Endpoint>>&, std::string& why) {
    why = fs::MakePrivateFolder(socket_.parent_path());
    if (!why.empty()) {
        return false;
    }
    const std::string path = socket_.string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        why = "socket path too long: " + path;
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    fs::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!listener.Valid()) {
        why = SystemError("cannot create socket");
        return false;
    }
    ::unlink(path.c_str());
    // Whatever the umask: the socket is the keyboard, for this user's programs only.
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 ||
        ::listen(listener.Get(), kListenBacklog) != 0) {
        why = SystemError("cannot listen on " + path);
        return false;
    }
    inode_ = InodeOf(socket_);
    listener_ = std::move(listener);
    return true;
}

std::unique_ptr<Endpoint> SocketPort::Accept() {
    fs::UniqueFd connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    // Another user's program would see this user's macros; the socket's mode keeps it out, this
    // too where the mode is not enough.
    if (!connection.Valid() || !fs::PeerIsThisUser(connection.Get())) {
        return nullptr;
    }
    return std::make_unique<SocketEndpoint>(std::move(connection));
}

void SocketPort::Close() {
    listener_.Reset();
    if (inode_ && InodeOf(socket_) == inode_) {
        ::unlink(socket_.c_str());
    }
    inode_.reset();
}

}  // namespace orvantix::vkbd
