#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/fs/UniqueFd.h"

namespace orvantix::fs {

// Exclusive use of a lock file, taken in turn by the processes that share it (flock on the file
// itself), held until destroyed.
//
// The file also counts the writes its holders made (eight bytes, little-endian), so a process
// can tell that another one wrote since it last held the lock: every writer counts its write
// before it lets go.
class LockTurn {
public:
    enum class Outcome {
        Held,
        // Another process kept it for longer than the wait.
        TimedOut,
        // The lock file cannot be opened or locked; the caller goes on without it.
        Unavailable,
    };

    // Waits at most `wait` for the holder to let go. An empty path gives Unavailable at once.
    static LockTurn Take(const std::filesystem::path& file, std::chrono::milliseconds wait);

    Outcome outcome() const { return outcome_; }

    // The writes counted so far; nothing unless held or when the file cannot be read.
    std::optional<std::uint64_t> Writes() const;
    // Adds one to the count (a count that cannot be read becomes one); false unless held and
    // written.
    bool CountWrite();

private:
    LockTurn(UniqueFd fd, Outcome outcome) : fd_(std::move(fd)), outcome_(outcome) {}

    UniqueFd fd_;
    Outcome outcome_;
};

}  // namespace orvantix::fs
