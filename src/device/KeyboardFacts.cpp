#include "device/KeyboardFacts.h"

#include "device/Commands.h"
#include "device/DeviceInfoBlock.h"

namespace orvantix::device {

void KeyboardFacts::Take(const DeviceInfoBlock& info) {
    macroCapacity = info.MacroCapacityBytes();
    activeProfile = info.ActiveProfile() < kOnboardProfiles ? info.ActiveProfile() : -1;
}

std::int32_t ActiveProfile(Commands& device, KeyboardFacts& facts) {
    if (facts.activeProfile >= 0) {
        return facts.activeProfile;
    }
    if (DeviceInfoBlock info; device.ReadDeviceInfo(info) == result::kOk) {
        facts.Take(info);
    }
    return facts.activeProfile;
}

}  // namespace orvantix::device
