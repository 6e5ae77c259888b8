/*
 * Keeps the default key table and the initialised flag behind one mutex. Facts and Remember copy
 * the atomic fields and the table together for an arrival read. WaitUntilInitialised holds
 * presence work back until SetInitialised or a raised cancel flag, which WakeWaiters wakes.
 */
#include "device/DeviceState.h"

#include <algorithm>

namespace orvantix::device {

std::array<std::uint8_t, kKeyTableSize> DeviceState::DefaultKeyTable() const {
    std::lock_guard lock(mutex_);
    return defaultKeyTable_;
}

void DeviceState::SetDefaultKeyTable(ConstKeyTableBytes table) {
    std::lock_guard lock(mutex_);
    std::copy(table.begin(), table.end(), defaultKeyTable_.begin());
}

KeyboardFacts DeviceState::Facts() const {
    KeyboardFacts facts;
    facts.read = keyboardRead;
    facts.macroCapacity = macroCapacity;
    facts.defaultKeyTable = DefaultKeyTable();
    facts.activeProfile = activeProfile;
    return facts;
}

void DeviceState::Remember(const KeyboardFacts& facts) {
    keyboardRead = facts.read;
    macroCapacity = facts.macroCapacity;
    SetDefaultKeyTable(facts.defaultKeyTable);
    activeProfile = facts.activeProfile;
}

void DeviceState::SetInitialised() {
    {
        std::lock_guard lock(mutex_);
        initialised_ = true;
    }
    initialisedChanged_.notify_all();
}

bool DeviceState::Initialised() const {
    std::lock_guard lock(mutex_);
    return initialised_;
}

bool DeviceState::WaitUntilInitialised(const std::atomic<bool>& cancel) {
    std::unique_lock lock(mutex_);
    initialisedChanged_.wait(lock, [&] { return initialised_ || cancel.load(); });
    // A cancel raised together with initialisation still gives false.
    return initialised_ && !cancel.load();
}

void DeviceState::WakeWaiters() {
    { std::lock_guard lock(mutex_); }
    initialisedChanged_.notify_all();
}

}  // namespace orvantix::device
