#pragma once

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/UniqueFd.h"

// Requests built by hand, independent of the firmware's own report helpers, and a SEQPACKET
// client for talking to a VirtualKeyboard the way the library does.
namespace orvantix::vkbd::test {

// Generous, for a loaded machine running the tests in parallel; passing waits end far sooner.
inline constexpr std::chrono::milliseconds kDeadline{5000};

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kControl = 1;
inline constexpr std::uint8_t kConsumer = 2;
inline constexpr std::uint8_t kStatus = 3;

// A sealed 64-byte control request; `length` defaults to the payload's size.
inline Bytes Request(std::uint8_t command, std::uint16_t offset, const Bytes& payload = {},
                     std::optional<std::uint8_t> length = std::nullopt) {
    Bytes report(64, 0);
    report[0] = 4;
    report[3] = command;
    report[4] = length.value_or(static_cast<std::uint8_t>(payload.size()));
    report[5] = static_cast<std::uint8_t>(offset & 0xFF);
    report[6] = static_cast<std::uint8_t>(offset >> 8);
    for (std::size_t i = 0; i < payload.size() && 8 + i < report.size(); ++i) {
        report[8 + i] = payload[i];
    }
    unsigned sum = 0;
    for (std::size_t i = 3; i < 64; ++i) {
        sum += report[i];
    }
    report[1] = static_cast<std::uint8_t>(sum & 0xFF);
    report[2] = static_cast<std::uint8_t>(sum >> 8);
    return report;
}

inline Bytes ReadRequest(std::uint8_t command, std::uint16_t offset, std::uint8_t length) {
    return Request(command, offset, {}, length);
}

// Recomputes bytes 1..2 of a report after a test changed it.
inline void Reseal(Bytes& report) {
    unsigned sum = 0;
    for (std::size_t i = 3; i < report.size(); ++i) {
        sum += report[i];
    }
    report[1] = static_cast<std::uint8_t>(sum & 0xFF);
    report[2] = static_cast<std::uint8_t>(sum >> 8);
}

inline bool SumIsRight(std::span<const std::uint8_t> report) {
    unsigned sum = 0;
    for (std::size_t i = 3; i < report.size(); ++i) {
        sum += report[i];
    }
    return report.size() == 64 && report[1] == (sum & 0xFF) && report[2] == (sum >> 8);
}

inline Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + 7 * i + 1);
    }
    return bytes;
}

// One connection to a virtual keyboard's socket.
class Client {
public:
    explicit Client(const std::filesystem::path& socket) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socket.string();
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        fd_.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0) {
            fd_.Reset();
        }
    }

    bool Connected() const { return fd_.Valid(); }

    bool Send(std::uint8_t collection, const Bytes& report) const {
        Bytes packet{collection};
        packet.insert(packet.end(), report.begin(), report.end());
        return ::send(fd_.Get(), packet.data(), packet.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(packet.size());
    }

    // The next packet (collection byte first); nullopt at the deadline or when the keyboard
    // closed the connection (then Closed() is true).
    std::optional<Bytes> Receive(std::chrono::milliseconds timeout = kDeadline) {
        pollfd p{fd_.Get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
            return std::nullopt;
        }
        std::array<std::uint8_t, 256> buffer{};
        const ssize_t size = ::recv(fd_.Get(), buffer.data(), buffer.size(), 0);
        if (size <= 0) {
            closed_ = true;
            return std::nullopt;
        }
        return Bytes(buffer.begin(), buffer.begin() + size);
    }

    // The answer report (without the collection byte) to one control request.
    std::optional<Bytes> Exchange(const Bytes& request) {
        if (!Send(kControl, request)) {
            return std::nullopt;
        }
        auto packet = Receive();
        if (!packet || packet->empty() || (*packet)[0] != kControl) {
            return std::nullopt;
        }
        return Bytes(packet->begin() + 1, packet->end());
    }

    bool Closed() const { return closed_; }

    // True once the keyboard has taken every packet sent so far off the socket.
    bool WaitUntilTaken() const {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        int queued = 0;
        while (::ioctl(fd_.Get(), SIOCOUTQ, &queued) == 0 && queued > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return queued == 0;
    }

private:
    orvantix::fs::UniqueFd fd_;
    bool closed_ = false;
};

}  // namespace orvantix::vkbd::test
