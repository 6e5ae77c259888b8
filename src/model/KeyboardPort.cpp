/*
 * Returns the facts' active profile when it is already known; otherwise reads the information
 * block, takes it into the facts only on success, and reports that read's result.
 */
#include "model/KeyboardPort.h"

namespace orvantix::model {

std::int32_t ActiveProfile(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                           DeviceResult* read) {
    if (facts.activeProfile >= 0) {
        return facts.activeProfile;
    }
    device::DeviceInfoBlock info;
    const DeviceResult result = keyboard.ReadDeviceInfo(info);
    if (result == device::result::kOk) {
        facts.Take(info);
    }
    if (read != nullptr) {
        *read = result;
    }
    return facts.activeProfile;
}

}  // namespace orvantix::model
