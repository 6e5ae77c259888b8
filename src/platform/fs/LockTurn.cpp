/*
 * Takes an exclusive flock on a lock file by retrying a non-blocking attempt until a deadline. It
 * keeps a little-endian 64-bit write count in the file's first eight bytes. Take opens or creates
 * the file and hands the descriptor to the LockTurn it returns. Writes and CountWrite then read
 * and rewrite the count at offset zero, and both give up unless the outcome is Held.
 */
#include "platform/fs/LockTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

namespace orvantix::fs {
namespace {

// How often a waiting process looks whether the holder has let go.
constexpr std::chrono::milliseconds kRetryEvery{5};

using CountBytes = std::array<unsigned char, sizeof(std::uint64_t)>;

// Byte 0 is the least significant: the loop runs from the last byte down, shifting earlier ones
// up, so {0x02, 0x01, 0, ...} gives 0x0102, which is 258.
std::uint64_t DecodeCount(const CountBytes& bytes) {
    std::uint64_t count = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        count = count << 8 | bytes[i];
    }
    return count;
}

// The inverse of DecodeCount: each byte takes the low eight bits before the shift, so 258 gives
// {0x02, 0x01, 0, 0, 0, 0, 0, 0}.
CountBytes EncodeCount(std::uint64_t count) {
    CountBytes bytes{};
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(count & 0xFF);
        count >>= 8;
    }
    return bytes;
}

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
    // LOCK_NB makes flock fail at once with EWOULDBLOCK while another process holds the lock, so
    // the deadline is checked between tries; a wait of zero still makes one try.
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

std::optional<std::uint64_t> LockTurn::Writes() const {
    if (outcome_ != Outcome::Held) {
        return std::nullopt;
    }
    CountBytes bytes{};
    const ssize_t read = ::pread(fd_.Get(), bytes.data(), bytes.size(), 0);
    // A new lock file, or one from before writes were counted, has counted none.
    if (read == 0) {
        return 0;
    }
    // A short read such as three bytes, or a failed pread, gives nothing.
    if (read != static_cast<ssize_t>(bytes.size())) {
        return std::nullopt;
    }
    return DecodeCount(bytes);
}

bool LockTurn::CountWrite() {
    if (outcome_ != Outcome::Held) {
        return false;
    }
    // A count spoilt by something else starts again, so later holders can compare once more.
    const CountBytes bytes = EncodeCount(Writes().value_or(0) + 1);
    return ::pwrite(fd_.Get(), bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

}  // namespace orvantix::fs
