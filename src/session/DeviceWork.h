#pragma once

#include "device/Commands.h"
#include "device/DeviceState.h"
#include "device/KeyboardFacts.h"
#include "model/KeyboardPort.h"
#include "model/KeyboardTransfer.h"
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
    // Another program wrote to the keyboard since the editing copy was last read from it or
    // written whole; writes from the copy wait until it is read again.
    bool& copyOutOfDate;
};

// Reads the keyboard back into the working file and the editing copy, as an arrival does; a
// copy read whole is no longer out of date.
model::TransferResult ReloadEditingCopy(DeviceWork& work);

// What `lighting` holds now, after a load that gave `loaded`.
LightingView ViewOf(const model::LightingModel& lighting, int loaded);

}  // namespace orvantix::session
