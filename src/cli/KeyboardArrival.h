#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "session/SessionEvents.h"

// What the command-line tool hears from the keyboard session: only that the keyboard has
// arrived and been read, which is when its commands may start.
namespace orvantix::cli {

class KeyboardArrival final : public session::SessionEvents {
public:
    // True once the arrival was announced; false at the deadline.
    bool Wait(std::chrono::milliseconds timeout);

    void KeyboardGone() override {}
    void KeyboardArrived(const session::Result<>&) override;
    void OpenRequested() override {}
    void BankChanged(bool) override {}
    void SettingsChangedOnKeyboard() override {}
    // Each command reads what it needs itself.
    void KeyboardChangedElsewhere() override {}
    void SetTrayPicture(device::TrayPictureMode, int) override {}
    void TellArrivalProblem(device::ArrivalProblem, std::uint64_t) override {}

private:
    std::mutex mutex_;
    std::condition_variable arrivedChanged_;
    bool arrived_ = false;
};

}  // namespace orvantix::cli
