#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "device/Commands.h"
#include "device/DeviceEvents.h"
#include "device/DeviceState.h"
#include "device/SerialWorker.h"
#include "device/Transport.h"
#include "tarnvel/Tarnvel.h"

namespace orvantix::device {

class HidLibrary;

// Notification codes the keyboard sends on its consumer collection.
namespace notification {
inline constexpr std::uint16_t kBankButton = 0x02FF;
inline constexpr std::uint16_t kSettingsChanged = 0x0401;
inline constexpr std::uint16_t kIndicatorOff = 0x1810;
inline constexpr std::uint16_t kIndicatorOn = 0x1811;
}  // namespace notification

struct DeviceTimings {
    TransportTimings transport;
    CommandTimings commands;
};

// The program's link to its keyboards: the standing reads, the transport and command set over
// them, and the work that the keyboard's own events start. Presence changes are handled one
// after another, in order, on one worker; bank and indicator changes on another, so the
// library's callback thread never waits for the window.
class DeviceLink {
public:
    DeviceLink(const HidLibrary& library, DeviceEvents& events, DeviceTimings timings = {});
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Registers the standing reads, reads the device count and starts the first presence task.
    // False when the library refuses a registration, or another link is running.
    bool Start();

    Commands& Device() { return commands_; }
    // Raw send-and-wait, beneath the command set.
    Transport& Transfers() { return transport_; }
    DeviceState& State() { return state_; }
    // The window's start-up work is done.
    void SetInitialised() { state_.SetInitialised(); }

    // The cached active profile, read from the keyboard when unread; -1 when it cannot be read.
    std::int32_t ActiveProfile();
    bool BankB() const { return state_.BankB(); }

private:
    enum Request { kConsumerRead, kControlRead, kStatusWrite, kRequests };

    static std::int32_t OnHidNotification(const TarnvelNotification* notification);
    void Dispatch(const TarnvelNotification& notification);
    void OnConsumerCode(std::uint16_t code);

    void HandlePresence(std::uint32_t count);
    void ReadArrivingKeyboard();
    void TakeDeviceInfo(const DeviceInfoBlock& info);
    void SwitchBank();
    void ShowIndicator(bool on);

    const HidLibrary& library_;
    DeviceEvents& events_;
    DeviceState state_;
    Transport transport_;
    Commands commands_;

    // Changed by Start, the bank switch on its worker and the destructor, never at once.
    std::array<std::uint32_t, kRequests> requestUnitIds_{};

    std::atomic<bool> stopping_{false};
    bool started_ = false;
    // Declared last: destroyed first, so no job outlives the members it uses.
    SerialWorker notificationWorker_;
    SerialWorker presenceWorker_;
};

}  // namespace orvantix::device
