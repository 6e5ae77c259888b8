#pragma once
// A keyboard as the library meets it: a listening SOCK_SEQPACKET socket in the keyboard folder.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarnvel/VirtualWire.h"

namespace tarnvel::test {

// Generous, for a loaded machine running sanitizers; a passing test never waits this long.
inline constexpr std::chrono::seconds kPatience{20};

using Packet = std::vector<std::uint8_t>;

inline Packet MakePacket(vwire::Collection collection, const std::vector<std::uint8_t>& report) {
    Packet packet(report.size() + 1);
    packet[0] = static_cast<std::uint8_t>(collection);
    std::copy(report.begin(), report.end(), packet.begin() + 1);
    return packet;
}

class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// A socket bound to `path`; listening unless `listen` is false.
inline Socket BindSocket(const std::filesystem::path& path, bool listen = true) {
    Socket socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (socket.Get() < 0 || text.size() >= sizeof address.sun_path) {
        throw std::runtime_error("cannot make a socket at " + text);
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (listen && ::listen(socket.Get(), 4) != 0)) {
        throw std::runtime_error("cannot bind " + text);
    }
    return socket;
}

// Leaves a socket file behind that nobody listens on, as a keyboard that died would.
inline void MakeStaleSocketFile(const std::filesystem::path& path) {
    BindSocket(path, false);
}

inline bool Readable(int fd, std::chrono::milliseconds wait) {
    pollfd request{fd, POLLIN, 0};
    return ::poll(&request, 1, static_cast<int>(wait.count())) == 1;
}

class TestKeyboard {
public:
    explicit TestKeyboard(std::filesystem::path path)
        : path_(std::move(path)), listener_(BindSocket(path_)) {}
    ~TestKeyboard() { RemoveFile(); }
    TestKeyboard(const TestKeyboard&) = delete;
    TestKeyboard& operator=(const TestKeyboard&) = delete;

    // Takes the library's connection.
    bool AwaitConnection() {
        if (!Readable(listener_.Get(), kPatience)) {
            return false;
        }
        connection_ = Socket(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        return connection_.Get() >= 0;
    }

    bool Send(const Packet& packet) {
        return ::send(connection_.Get(), packet.data(), packet.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(packet.size());
    }

    // The next packet the library sent; nothing when none comes or the library hung up.
    std::optional<Packet> Receive() { return ReceiveWithin(kPatience); }
    // Only a packet that is already waiting.
    std::optional<Packet> ReceiveWaiting() { return ReceiveWithin(std::chrono::milliseconds(0)); }

    // True once the library has closed its connection.
    bool AwaitHangUp() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            Packet buffer(vwire::kMaxPacket);
            if (Readable(connection_.Get(), kPatience) &&
                ::recv(connection_.Get(), buffer.data(), buffer.size(), 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // The keyboard ends the connection; its socket file stays.
    void HangUp() {
        connection_.Close();
        listener_.Close();
    }
    void RemoveFile() {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }

private:
    std::optional<Packet> ReceiveWithin(std::chrono::milliseconds wait) {
        if (!Readable(connection_.Get(), wait)) {
            return std::nullopt;
        }
        Packet packet(vwire::kMaxPacket);
        const ssize_t length = ::recv(connection_.Get(), packet.data(), packet.size(), 0);
        if (length <= 0) {
            return std::nullopt;
        }
        packet.resize(static_cast<std::size_t>(length));
        return packet;
    }

    std::filesystem::path path_;
    Socket listener_;
    Socket connection_;
};

}  // namespace tarnvel::test
