/*
 * Lets a command thread block until the session announces the keyboard's arrival; the flag is set
 * under the lock before waiters are woken.
 */
#include "cli/KeyboardArrival.h"

namespace orvantix::cli {

bool KeyboardArrival::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrivedChanged_.wait_for(lock, timeout, [this] { return arrived_; });
}

void KeyboardArrival::KeyboardArrived(const session::Result<>&) {
    {
        std::lock_guard lock(mutex_);
        arrived_ = true;
    }
    arrivedChanged_.notify_all();
}

}  // namespace orvantix::cli
