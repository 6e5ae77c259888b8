#include "platform/fs/LockTurn.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace orvantix::fs {
namespace {

// How often a waiting process looks whether the holder has let go.
constexpr std::chrono::milliseconds kRetryEvery{5};

}  // namespace

LockTurn LockTurn::Take(const std::filesystem::path& file, std::chrono::milliseconds wait) {
    if (file.empty()) {
        return LockTurn({}, Outcome::Unavailable);
    }
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        return LockTurn({}, Outcome::Unavailable);
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return LockTurn({}, Outcome::Unavailable);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return LockTurn({}, Outcome::TimedOut);
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
    return LockTurn(std::move(fd), Outcome::Held);
}

}  // namespace orvantix::fs
