/*
 * Performs two information-block exchanges for jobs. The job's facts change only when the keyboard
 * answers kOk: a read hands the whole block to facts.Take, and a switch records the new active
 * profile.
 */
#include "session/DeviceOperations.h"

#include "device/Commands.h"

namespace orvantix::session {

InformationRead ReadInformation(DeviceWork& work) {
    InformationRead read;
    read.result = work.device.ReadDeviceInfo(read.info);
    if (read.result == device::result::kOk) {
        work.facts.Take(read.info);
    }
    return read;
}

device::DeviceResult SwitchActiveProfile(DeviceWork& work, device::DeviceInfoBlock info,
                                         std::uint8_t profile) {
    info.SetActiveProfile(profile);
    const device::DeviceResult written = work.device.WriteDeviceInfo(info);
    if (written == device::result::kOk) {
        work.facts.activeProfile = profile;
    }
    return written;
}

}  // namespace orvantix::session
