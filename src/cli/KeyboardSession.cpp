#include "cli/KeyboardSession.h"

#include <chrono>
#include <thread>

namespace orvantix::cli {
namespace {

// The library connects to keyboards in the background after it starts; one that is plugged in
// shows up well within this.
constexpr auto kDiscoveryGrace = std::chrono::milliseconds(1500);
constexpr auto kDiscoveryPoll = std::chrono::milliseconds(20);
// Reading an arriving keyboard is a few transfers of at most a second each.
constexpr auto kArrivalTimeout = std::chrono::seconds(10);

}  // namespace

KeyboardSession::~KeyboardSession() {
    // The link's workers use the library, so they stop first; then the library's own threads,
    // so none of them runs on while the process ends.
    link_.reset();
    if (library_) {
        library_->End();
    }
}

bool KeyboardSession::Open(std::string& why) {
    library_ = device::HidLibrary::Load(device::HidLibrary::BesideExecutable(), &why);
    if (!library_) {
        why = "cannot load the HID service library: " + why;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kDiscoveryGrace;
    while (library_->DeviceCount(device::RequestTag::Control) <= 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            why = "no keyboard";
            return false;
        }
        std::this_thread::sleep_for(kDiscoveryPoll);
    }
    device::DeviceEvents& events = *this;
    link_ = std::make_unique<device::DeviceLink>(*library_, events);
    if (!link_->Start()) {
        why = "the HID service library refused the keyboard's channels";
        return false;
    }
    link_->SetInitialised();
    if (!WaitForArrival()) {
        why = "no keyboard";
        return false;
    }
    return true;
}

void KeyboardSession::KeyboardArrived() {
    {
        std::lock_guard lock(mutex_);
        arrived_ = true;
    }
    arrivedChanged_.notify_all();
}

bool KeyboardSession::WaitForArrival() {
    std::unique_lock lock(mutex_);
    return arrivedChanged_.wait_for(lock, kArrivalTimeout, [this] { return arrived_; });
}

}  // namespace orvantix::cli
