#pragma once

#include <cstdint>

#include "device/DeviceInfoBlock.h"
#include "device/DeviceResult.h"
#include "session/KeyboardSession.h"

// Exchanges with the keyboard that jobs make beside the model's own, so that front ends never
// call the command set themselves. Each runs on the device thread, inside a job.
namespace orvantix::session {

struct InformationRead {
    device::DeviceResult result = device::result::kNoKeyboard;
    device::DeviceInfoBlock info;  // meaningful on success
};

// The information block (command 3); on success its capacity and active profile become facts.
InformationRead ReadInformation(DeviceWork& work);

// Makes `profile` (0..2) the keyboard's active profile: writes `info`, as just read, back with
// the new profile (command 4), so that the bytes the program does not interpret stay.
device::DeviceResult SwitchActiveProfile(DeviceWork& work, device::DeviceInfoBlock info,
                                         std::uint8_t profile);

}  // namespace orvantix::session
