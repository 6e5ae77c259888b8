#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "device/DeviceEvents.h"
#include "device/DeviceLink.h"
#include "device/HidLibrary.h"

// The command-line tool's connection to one keyboard: the library beside the executable, the
// device link, and the wait until the keyboard's arrival has been read.
namespace orvantix::cli {

class KeyboardSession final : private device::DeviceEvents {
public:
    KeyboardSession() = default;
    ~KeyboardSession();
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // False with the reason when the library cannot be loaded or no keyboard arrives.
    bool Open(std::string& why);

    device::DeviceLink& Link() { return *link_; }

private:
    void KeyboardGone() override {}
    void KeyboardArrived() override;
    void OpenRequested() override {}
    void BankChanged(bool) override {}
    void StartSettingsTimer() override {}
    void SetTrayPicture(device::TrayPictureMode, int) override {}
    void ShowPrompt(std::string_view) override {}

    bool WaitForArrival();

    std::unique_ptr<device::HidLibrary> library_;
    std::unique_ptr<device::DeviceLink> link_;
    std::mutex mutex_;
    std::condition_variable arrivedChanged_;
    bool arrived_ = false;
};

}  // namespace orvantix::cli
