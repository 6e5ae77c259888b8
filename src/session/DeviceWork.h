#pragma once

#include "device/Commands.h"
#include "device/DeviceState.h"
#include "device/KeyboardFacts.h"
#include "model/KeyboardPort.h"
#include "model/Lighting.h"
#include "model/ProfileStore.h"
#include "session/Lighting.h"

// Private to the session: what a use case works with, on the device thread only.
namespace orvantix::session {

struct DeviceWork {
    // The model's way to the keyboard, and for what the model has no part in (the information
    // block write that switches the active profile) the command set itself.
    model::KeyboardPort& keyboard;
    device::Commands& commands;
    // The link's facts as the job started; what the job learns (a profile read, a switch) is
    // kept when it ends.
    device::KeyboardFacts& facts;
    model::ProfileStore& store;
    model::LightingModel& lighting;
    const device::DeviceState& state;
};

// What `lighting` holds now, after a load that gave `loaded`.
LightingView ViewOf(const model::LightingModel& lighting, int loaded);

}  // namespace orvantix::session
