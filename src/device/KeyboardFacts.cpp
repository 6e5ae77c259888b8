/*
 * Copies the macro capacity from the information block, and the active profile only when it is
 * below kOnboardProfiles, otherwise -1.
 */
#include "device/KeyboardFacts.h"

#include "device/DeviceInfoBlock.h"

namespace orvantix::device {

void KeyboardFacts::Take(const DeviceInfoBlock& info) {
    macroCapacity = info.MacroCapacityBytes();
    activeProfile = info.ActiveProfile() < kOnboardProfiles ? info.ActiveProfile() : -1;
}

}  // namespace orvantix::device
