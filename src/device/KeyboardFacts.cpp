#include "device/KeyboardFacts.h"

#include "device/Commands.h"
#include "device/DeviceInfoBlock.h"

namespace orvantix::device {

void KeyboardFacts::Take(const DeviceInfoBlock& info) {
    macroCapacity = info.MacroCapacityBytes();
    activeProfile = info.ActiveProfile() < kOnboardProfiles ? info.ActiveProfile() : -1;
}

std::int32_t ActiveProfile(Commands& device, KeyboardFacts& facts, DeviceResult* read) {
    if (facts.activeProfile >= 0) {
        return facts.activeProfile;
    }
    DeviceInfoBlock info;
    const DeviceResult result = device.ReadDeviceInfo(info);
    if (result == result::kOk) {
        facts.Take(info);
    }
    if (read != nullptr) {
        *read = result;
    }
    return facts.activeProfile;
}

}  // namespace orvantix::device
