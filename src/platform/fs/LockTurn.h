#pragma once

#include <chrono>
#include <filesystem>

#include "platform/fs/UniqueFd.h"

namespace orvantix::fs {

// Exclusive use of a lock file, taken in turn by the processes that share it (flock on the file
// itself), held until destroyed.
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

private:
    LockTurn(UniqueFd fd, Outcome outcome) : fd_(std::move(fd)), outcome_(outcome) {}

    UniqueFd fd_;
    Outcome outcome_;
};

}  // namespace orvantix::fs
