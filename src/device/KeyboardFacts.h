#pragma once

#include <array>
#include <cstdint>

#include "device/DeviceResult.h"
#include "device/MemoryLayout.h"

namespace orvantix::device {

class DeviceInfoBlock;

inline constexpr std::int32_t kOnboardProfiles = 3;

// What the program knows of the keyboard from its arrival: the value the transfer sequences work
// from, instead of the whole link.
struct KeyboardFacts {
    // The arrival's reads succeeded: the default key table (at this arrival, or kept from an
    // earlier one) and the information block. A keyboard that is present but unread gets
    // nothing written that depends on them, and nothing read back.
    bool read = false;
    // Bytes of the keyboard's macro area; 0 until its information block was read.
    std::uint32_t macroCapacity = 0;
    // The keyboard's factory key table.
    std::array<std::uint8_t, kKeyTableSize> defaultKeyTable{};
    // The active onboard profile 0..2; -1 = unread.
    std::int32_t activeProfile = -1;

    // The capacity and, when it names one of the three, the active profile.
    void Take(const DeviceInfoBlock& info);
};

}  // namespace orvantix::device
