#pragma once
// The virtual-keyboard socket: a listening SOCK_SEQPACKET socket "<dir>/<name>.sock" that the
// library connects to, one packet per report behind a collection byte.

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "platform/fs/UniqueFd.h"
#include "vkbd/Port.h"

namespace orvantix::vkbd {

class SocketPort final : public Port {
public:
    explicit SocketPort(std::filesystem::path socket) : socket_(std::move(socket)) {}

    bool Open(std::vector<std::unique_ptr<Endpoint>>& endpoints, std::string& why) override;
    int ListenFd() const override { return listener_.Get(); }
    std::unique_ptr<Endpoint> Accept() override;
    // Removes the socket file when it is still this keyboard's.
    void Close() override;
    std::string Place() const override { return socket_.string(); }

private:
    const std::filesystem::path socket_;
    fs::UniqueFd listener_;
    std::optional<ino_t> inode_;  // of the socket file, so that Close leaves a successor's alone
};

}  // namespace orvantix::vkbd
