#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "device/Commands.h"
#include "device/DeviceEvents.h"
#include "device/DeviceState.h"
#include "device/DeviceTimings.h"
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

// The program's link to its keyboards: the standing reads, the transport and command set over
// them, and the work that the keyboard's own events start.
//
// Every exchange with the keyboard runs on the link's one device thread: presence changes (the
// arrival's reads) in the order they happen, and the jobs its owner posts. A job runs whole, so
// a begin ... end group of commands never interleaves with another. Bank and indicator changes
// run on a worker of their own, so the library's callback thread never waits for the window.
class DeviceLink {
public:
    // `turnFile`: the lock all programs take in turn for each exchange; none when empty.
    DeviceLink(const HidLibrary& library, DeviceEvents& events, DeviceTimings timings = {},
               std::filesystem::path turnFile = {});
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Registers the standing reads, reads the device count and starts the first presence task.
    // False when the library refuses a registration, or another link is running.
    bool Start();

    // Runs `job` on the device thread after everything posted before it. Dropped once the link
    // stops.
    void Post(std::function<void()> job);
    // Runs `work` (on the device thread) holding the keyboard for this program: another program's
    // exchanges wait until it ends, and it waits for theirs. When another program keeps the
    // keyboard for longer than the wait, `work` still runs, but every transfer in it gives
    // kOtherWriter at once. Not to be nested. A turn in which a command changed the keyboard is
    // counted in the lock as a write.
    void WithTurn(const std::function<void()>& work);
    // During a turn: another program wrote to the keyboard since this one last held it, so what
    // this program knows of the keyboard's contents may be out of date. False on the first turn
    // and when the lock cannot tell.
    bool OthersWrote() const { return othersWrote_; }
    // Ends the waits for the window, drops the jobs not yet started and cuts the running one
    // short: its transfers fail at once with kNoKeyboard. Waits for it to end. The destructor
    // does this too.
    void Stop();

    // The command set and the raw send-and-wait beneath it; used on the device thread only.
    Commands& Device() { return commands_; }
    Transport& Transfers() { return transport_; }
    DeviceState& State() { return state_; }
    KeyboardFacts Facts() const { return state_.Facts(); }
    void Remember(const KeyboardFacts& facts) { state_.Remember(facts); }
    // The window's start-up work is done.
    void SetInitialised() { state_.SetInitialised(); }

    bool BankB() const { return state_.BankB(); }

private:
    enum Request { kConsumerRead, kControlRead, kStatusWrite, kRequests };

    static std::int32_t OnHidNotification(const TarnvelNotification* notification);
    void Dispatch(const TarnvelNotification& notification);
    void OnConsumerCode(std::uint16_t code);

    enum class ArrivalRead {
        Read,
        // Read, but the default key table is the one kept from an earlier arrival.
        TableFromBefore,
        Unread,
    };

    void HandlePresence(std::uint32_t count);
    // Reads the default key table and the information block, again after a pause while the
    // keyboard does not answer, a few times at most.
    ArrivalRead ReadArrivingKeyboard();
    ArrivalRead ReadArrivingKeyboardOnce();
    void SwitchBank();
    void ShowIndicator(bool on);

    const HidLibrary& library_;
    DeviceEvents& events_;
    const std::chrono::milliseconds arrivalRetryPause_;
    const std::chrono::milliseconds turnWait_;
    const std::filesystem::path turnFile_;
    DeviceState state_;
    Transport transport_;
    Commands commands_;

    // Changed by Start, the bank switch on its worker and the destructor, never at once.
    std::array<std::uint32_t, kRequests> requestUnitIds_{};

    // The lock's count of writes as this program last left it; device thread only.
    std::optional<std::uint64_t> writesSeen_;
    bool othersWrote_ = false;

    std::atomic<bool> stopping_{false};
    bool started_ = false;
    // Declared last: destroyed first, so no job outlives the members it uses.
    SerialWorker notificationWorker_;
    SerialWorker deviceThread_;
};

}  // namespace orvantix::device
