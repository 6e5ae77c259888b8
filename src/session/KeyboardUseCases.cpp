// The use cases of the keyboard itself: its information block and its active profile.
#include <utility>

#include "model/KeyAssignment.h"
#include "session/DeviceWork.h"
#include "session/KeyboardSession.h"
#include "session/Outcomes.h"

namespace orvantix::session {
namespace {

// The information block; on success its capacity and active profile become facts.
Result<device::DeviceInfoBlock> ReadInformationBlock(DeviceWork& work) {
    Result<device::DeviceInfoBlock> read;
    const device::DeviceResult result = work.commands.ReadDeviceInfo(read.value);
    if (result == device::result::kOk) {
        work.facts.Take(read.value);
    } else {
        read.failure = Failure{Step::ReadInformation, result, -1, {}, {}};
    }
    return read;
}

// Writes the information block just read back with the new profile, so that the bytes the
// program does not interpret stay.
std::optional<Failure> MakeActive(DeviceWork& work, int profile) {
    Result<device::DeviceInfoBlock> read = ReadInformationBlock(work);
    if (!read.Ok()) {
        return read.failure;
    }
    read.value.SetActiveProfile(static_cast<std::uint8_t>(profile));
    const device::DeviceResult written = work.commands.WriteDeviceInfo(read.value);
    if (written != device::result::kOk) {
        return Failure{Step::SwitchProfile, written, -1, {}, {}};
    }
    work.facts.activeProfile = profile;
    return std::nullopt;
}

// The profile's lighting, with its colour page sent where the per-key effect is offered; its
// panel stored closed when asked.
LightingView LoadProfileLighting(DeviceWork& work, int profile, bool closePanel) {
    model::LightingModel& lighting = work.lighting;
    lighting.SetCurrentProfile(profile);
    const int loaded = lighting.LoadLighting(true);
    if (lighting.IsEffectOffered(model::kPerKeyEffect)) {
        lighting.LoadUserScheme();
    }
    if (closePanel) {
        lighting.SetLightingPanelEnabled(false);
    }
    return ViewOf(lighting, loaded);
}

}  // namespace

void KeyboardSession::ReadInformation(Reply<device::DeviceInfoBlock> reply) {
    Run(std::move(reply), [](DeviceWork& work) { return ReadInformationBlock(work); });
}

void KeyboardSession::SwitchProfile(ProfileSwitch request, Reply<Switched> reply) {
    Run(std::move(reply), [request](DeviceWork& work) {
        Result<Switched> done;
        done.value.profile = request.profile;
        if (model::IsOnboardProfile(request.profile)) {
            if (request.loadLighting) {
                done.value.lighting =
                    LoadProfileLighting(work, request.profile, request.closePanel);
            }
            done.value.switched = work.facts.activeProfile == request.profile;
            if (!done.value.switched) {
                done.failure = MakeActive(work, request.profile);
                done.value.switched = done.Ok();
            }
        }
        if (request.reloadKeys) {
            const model::TransferResult reloaded = ReloadEditingCopy(work);
            AddNotes(reloaded, work.store.BackupFolder(), done.notes);
            if (done.Ok() && !reloaded.Ok()) {
                done.failure = FailureOf(reloaded);
            }
        }
        return done;
    });
}

}  // namespace orvantix::session
