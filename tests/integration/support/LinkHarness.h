#pragma once

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceEvents.h"
#include "device/DeviceLink.h"
#include "device/HidLibrary.h"
#include "session/CommandsPort.h"
#include "session/SessionEvents.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/VirtualKeyboard.h"

// The program's device link over the real libTarnvel and virtual keyboards in a folder of the
// test's own.
namespace orvantix::test {

// What the device link, or the keyboard session over it, told the window, in order, as short
// words.
class RecordingEvents final : public device::DeviceEvents, public session::SessionEvents {
public:
    void KeyboardGone() override { Record("gone"); }
    void KeyboardArrived() override {
        Record("arrived");
        if (onArrival) {
            onArrival();
        }
    }
    void KeyboardArrived(const session::Result<>&) override { KeyboardArrived(); }
    void SettingsChangedOnKeyboard() override { StartSettingsTimer(); }
    void KeyboardChangedElsewhere() override { Record("changed elsewhere"); }
    void OpenRequested() override { Record("open"); }
    void BankChanged(bool bankB) override { Record(bankB ? "bank B" : "bank A"); }
    void StartSettingsTimer() override { Record("settings timer"); }
    void SetTrayPicture(device::TrayPictureMode mode, int id) override {
        Record("tray " + std::to_string(static_cast<int>(mode)) + " " + std::to_string(id));
    }
    void TellArrivalProblem(device::ArrivalProblem problem, std::uint64_t) override {
        Record(problem == device::ArrivalProblem::KeyboardUnread
                   ? "prompt MAIN_KEYBOARD_UNREAD"
                   : "prompt MAIN_DEFAULT_MATRIX_PROMPT");
    }

    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // True once `count` events have been recorded; false at the deadline.
    bool WaitForEvents(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

    // Runs on the presence worker while it waits, as the window's profile reload does.
    std::function<void()> onArrival;

private:
    void Record(std::string event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
};

// True once `condition` holds; false when it still does not after a generous deadline.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Short waits keep the tests of silent keyboards quick; a keyboard on the same machine
// answers in well under a millisecond.
inline device::DeviceTimings FastTimings() {
    device::DeviceTimings timings;
    timings.transport.answerTimeout = std::chrono::milliseconds(200);
    timings.transport.retryPause = std::chrono::milliseconds(1);
    timings.commands.endUpdatePause = std::chrono::milliseconds(0);
    return timings;
}

class LinkHarness {
public:
    explicit LinkHarness(device::DeviceTimings timings = FastTimings()) : timings_(timings) {
        ::setenv("ORVANTIX_VKBD_DIR", dir_.path().c_str(), 1);
        std::string why;
        library_ = device::HidLibrary::Load(ORVANTIX_BIN_DIR "/libTarnvel.so", &why);
        if (!library_) {
            throw std::runtime_error("cannot load libTarnvel.so: " + why);
        }
    }
    ~LinkHarness() {
        port_.reset();
        link_.reset();
        library_->End();
    }

    // A keyboard plugged into the test's folder.
    vkbd::VirtualKeyboard& Plug(const std::string& name = "kb") {
        keyboards_.push_back(std::make_unique<vkbd::VirtualKeyboard>(name, dir_.path()));
        if (!keyboards_.back()->Plug()) {
            throw std::runtime_error("cannot plug " + name);
        }
        return *keyboards_.back();
    }

    // Starts the link the way the window does, and reports its start-up work done.
    device::DeviceLink& StartLink(bool initialised = true) {
        link_ = std::make_unique<device::DeviceLink>(*library_, events_, timings_);
        port_ = std::make_unique<session::CommandsPort>(link_->Device());
        if (!link_->Start()) {
            throw std::runtime_error("the device link did not start");
        }
        if (initialised) {
            link_->SetInitialised();
        }
        return *link_;
    }

    // Starts the link with `keyboard` present and waits until its arrival is handled.
    device::DeviceLink& StartWithKeyboard(vkbd::VirtualKeyboard& keyboard) {
        WaitUntilLibrarySees(1);
        StartLink();
        if (!events_.WaitForEvents(3)) {  // arrived, tray, open
            throw std::runtime_error("the arrival was not handled");
        }
        keyboard.ClearReceived();
        events_.Clear();
        return *link_;
    }

    // The library has taken in `count` keyboards, so a link started now finds them present.
    void WaitUntilLibrarySees(int count) {
        if (!Eventually(
                [&] { return library_->DeviceCount(device::RequestTag::Control) == count; })) {
            throw std::runtime_error("the library does not see the keyboards");
        }
    }

    device::Commands& Device() { return link_->Device(); }
    // The model's way to the keyboard over the link, as the session gives it.
    model::KeyboardPort& Port() { return *port_; }
    // The link's facts as they are now, for running the model's transfer sequences on the
    // test's own thread while the device thread is idle.
    device::KeyboardFacts& Facts() {
        facts_ = link_->Facts();
        return facts_;
    }
    device::DeviceLink& Link() { return *link_; }
    device::HidLibrary& Library() { return *library_; }
    RecordingEvents& Events() { return events_; }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    device::DeviceTimings timings_;
    std::unique_ptr<device::HidLibrary> library_;
    RecordingEvents events_;
    std::vector<std::unique_ptr<vkbd::VirtualKeyboard>> keyboards_;
    std::unique_ptr<device::DeviceLink> link_;
    std::unique_ptr<session::CommandsPort> port_;
    device::KeyboardFacts facts_;
};

}  // namespace orvantix::test
