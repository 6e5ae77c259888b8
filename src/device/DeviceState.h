#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "device/DeviceResult.h"
#include "device/KeyboardFacts.h"
#include "device/MemoryLayout.h"

namespace orvantix::device {

// The program's one record of device and run state. Counters are atomic because the window,
// the library's callback thread and the device link's workers all read them.
struct DeviceState {
    // Keyboards present at the last presence change; 0 = none.
    std::atomic<std::uint32_t> deviceCount{0};
    // Set once the first arrival has been announced, or at start when no keyboard is present.
    std::atomic<bool> openingNoticeDone{false};
    // The keyboard's active onboard profile 0..2 as last read; -1 = unread.
    std::atomic<std::int32_t> activeProfile{-1};
    // Bytes of the keyboard's macro area; 0 until a keyboard has arrived.
    std::atomic<std::uint32_t> macroCapacity{0};
    // The present keyboard's arrival reads succeeded (KeyboardFacts::read).
    std::atomic<bool> keyboardRead{false};
    // Why they did not: what the keyboard did to the first read that failed; kOk once read.
    std::atomic<DeviceResult> arrivalRead{result::kOk};
    // A default key table was read at some arrival since start; a later failed read keeps it.
    std::atomic<bool> defaultKeyTableKnown{false};
    // Counts presence changes, so that what was said about one arrival can tell it is stale.
    std::atomic<std::uint64_t> presenceChanges{0};
    // The flags byte of the status write (0x05, flags); bank A at every start.
    std::atomic<std::uint8_t> statusFlags{kInitialStatusFlags};

    static constexpr std::uint8_t kStatusReportId = 0x05;
    static constexpr std::uint8_t kInitialStatusFlags = 0x02;
    static constexpr std::uint8_t kBankBFlag = 0x01;
    bool BankB() const { return (statusFlags & kBankBFlag) != 0; }

    // The keyboard's factory key table, read on every arrival.
    std::array<std::uint8_t, kKeyTableSize> DefaultKeyTable() const;
    void SetDefaultKeyTable(ConstKeyTableBytes table);

    // The capacity, default key table and active profile together, as a transfer sequence takes
    // them; Remember stores what a sequence learned on its way.
    KeyboardFacts Facts() const;
    void Remember(const KeyboardFacts& facts);

    // Set by the window when its start-up work is done; presence work that touches the window
    // waits for it.
    void SetInitialised();
    bool Initialised() const;
    // False when `cancel` was raised first.
    bool WaitUntilInitialised(const std::atomic<bool>& cancel);
    void WakeWaiters();

private:
    mutable std::mutex mutex_;
    std::condition_variable initialisedChanged_;
    bool initialised_ = false;
    std::array<std::uint8_t, kKeyTableSize> defaultKeyTable_{};
};

}  // namespace orvantix::device
