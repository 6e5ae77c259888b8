// The use cases of the lighting: loads, each change of the current profile's lighting, painting.
#include <type_traits>
#include <utility>

#include "model/KeyboardPort.h"
#include "session/DeviceWork.h"
#include "session/KeyboardSession.h"
#include "session/Lighting.h"

namespace orvantix::session {
namespace {

namespace change = lighting;

// A change that sends nothing, or keeps only the computer's files.
constexpr model::LightingWrite kNothingSent = device::result::kOk;

// Sends one change to the lighting model through the setter that matches its alternative. An empty
// result means the model refused the value; a filled one holds the keyboard's answer. Changes that
// are kept only on the computer return kNothingSent, which counts as success.
model::LightingWrite WriteChange(model::LightingModel& model, const LightingChange& requested) {
    return std::visit(
        [&](const auto& c) -> model::LightingWrite {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, change::SelectEffect>) {
                return model.SelectEffect(c.code);
            } else if constexpr (std::is_same_v<C, change::Brightness>) {
                return model.SetBrightness(c.value);
            } else if constexpr (std::is_same_v<C, change::Speed>) {
                return model.SetSpeed(c.value);
            } else if constexpr (std::is_same_v<C, change::MoveSlider>) {
                // Which() is read before Take(). Once Take() runs, a later Replace() from the
                // window returns false, so the position sent is the newest one placed before this
                // job ran.
                const bool brightness = c.position->Which() == SliderPosition::Slider::Brightness;
                const int position = c.position->Take();
                return brightness ? model.MoveBrightnessSlider(position)
                                  : model.MoveSpeedSlider(position);
            } else if constexpr (std::is_same_v<C, change::Direction>) {
                return model.SetDirection(c.direction);
            } else if constexpr (std::is_same_v<C, change::SingleColour>) {
                return model.SetSingleColour(c.colour);
            } else if constexpr (std::is_same_v<C, change::Multicolour>) {
                return model.SetMulticolour(c.on);
            } else if constexpr (std::is_same_v<C, change::PaletteColour>) {
                return model.SetPaletteColour(c.index);
            } else if constexpr (std::is_same_v<C, change::LampColour>) {
                return model.SetLampColour(c.lamp, c.index);
            } else if constexpr (std::is_same_v<C, change::ColourChoice>) {
                return model.SetColourChoice(c.choice);
            } else if constexpr (std::is_same_v<C, change::ReportRate>) {
                return model.SetReportRate(c.index);
            } else if constexpr (std::is_same_v<C, change::PanelOpen>) {
                // The panel state lives on the computer only, so nothing goes to the keyboard and
                // no failure can follow.
                model.SetLightingPanelEnabled(c.open);
                return kNothingSent;
            } else if constexpr (std::is_same_v<C, change::SchemePage>) {
                return model.SelectSchemePage(c.page);
            } else if constexpr (std::is_same_v<C, change::BrushTool>) {
                model.SetBrushTool(c.tool);
                return kNothingSent;
            } else if constexpr (std::is_same_v<C, change::PaintColour>) {
                model.SetPaintColour(c.colour);
                return kNothingSent;
            } else if constexpr (std::is_same_v<C, change::FillAllKeys>) {
                return model.FillAllKeys();
            } else {
                // Makes the visit exhaustive at compile time. A new LightingChange alternative
                // without its own branch above fails this assertion instead of being treated as
                // Defaults.
                static_assert(std::is_same_v<C, change::Defaults>);
                return model.RestoreLightingDefaults();
            }
        },
        requested);
}

// When the model hands back a scheme file whose colours it could not save, a KeyColoursNotSaved
// note names it. The change itself still counts as done.
void NoteUnsavedColours(model::LightingModel& lighting, std::vector<Note>& notes) {
    if (std::optional<std::filesystem::path> file = lighting.TakeUnsavedSchemeFile()) {
        notes.push_back({Note::Kind::KeyColoursNotSaved, std::move(*file)});
    }
}

}  // namespace

// Under the lock, a position the job has already taken, or one for the other slider, is refused.
// The caller then has to queue a new change.
bool SliderPosition::Replace(Slider slider, int position) {
    const std::scoped_lock hold(lock_);
    if (taken_ || slider != slider_) {
        return false;
    }
    position_ = position;
    return true;
}

// Marks the position taken under the same lock before returning it, so no Replace() can alter a
// value the job is already sending.
int SliderPosition::Take() {
    const std::scoped_lock hold(lock_);
    taken_ = true;
    return position_;
}

// Snapshot of the model. The slot colours are those of the model's current profile, read for every
// colour slot.
LightingView ViewOf(const model::LightingModel& lighting, int loaded) {
    LightingView view;
    view.loaded = loaded;
    view.profile = lighting.CurrentProfile();
    view.state = lighting.State();
    view.effects = lighting.Effects();
    view.schemeNames = lighting.SchemeNames();
    view.brush = lighting.CurrentBrush();
    for (std::size_t slot = 0; slot < view.slotColours.size(); ++slot) {
        view.slotColours[slot] = lighting.SlotColour(view.profile, slot);
    }
    return view;
}

// When the keyboard has not been read, kActiveProfile resolves to -1 without asking it and fails
// as KeyboardUnread. Otherwise a failed read fails as ActiveProfileUnknown with the keyboard's
// answer. In both cases the view still describes the model's current profile and carries
// kEffectListUnreadable.
void KeyboardSession::LoadLighting(LightingLoad load, Reply<LightingView> reply) {
    Run(std::move(reply), [load](DeviceWork& work) {
        model::LightingModel& lighting = work.lighting;
        Result<LightingView> loaded;
        int profile = load.profile;
        if (profile == LightingLoad::kActiveProfile) {
            device::DeviceResult read = device::result::kOk;
            profile = work.facts.read ? model::ActiveProfile(work.keyboard, work.facts, &read) : -1;
            if (profile < 0) {
                const Step step =
                    work.facts.read ? Step::ActiveProfileUnknown : Step::KeyboardUnread;
                loaded.failure = Failure{step, read, -1, {}, {}};
                loaded.value = ViewOf(lighting, model::kEffectListUnreadable);
                return loaded;
            }
        }
        // kCurrentProfile (-1) leaves the model on the profile it already has; 0..2 switch it
        // first.
        if (profile >= 0) {
            lighting.SetCurrentProfile(profile);
        }
        const int result =
            load.onArrival ? lighting.LoadLightingOnArrival() : lighting.LoadLighting(true);
        loaded.value = ViewOf(lighting, result);
        // Any load result other than kLightingLoaded becomes a ReadLighting failure. The view
        // still carries that result in `loaded`.
        if (result != model::kLightingLoaded) {
            loaded.failure = Failure{Step::ReadLighting, device::result::kOk, -1, {}, {}};
        }
        return loaded;
    });
}

// The view is taken after the write even when it failed, so the front end shows what the model
// holds. A refused value becomes ValueRefused; any other answer than kOk becomes WriteLighting
// with that answer.
void KeyboardSession::ChangeLighting(LightingChange change, Reply<LightingView> reply) {
    Run(std::move(reply), [change = std::move(change)](DeviceWork& work) {
        const model::LightingWrite written = WriteChange(work.lighting, change);
        Result<LightingView> changed;
        changed.value = ViewOf(work.lighting, model::kLightingLoaded);
        if (!written) {
            changed.failure = Failure{Step::ValueRefused, device::result::kOk, -1, {}, {}};
        } else if (*written != device::result::kOk) {
            changed.failure = Failure{Step::WriteLighting, *written, -1, {}, {}};
        }
        NoteUnsavedColours(work.lighting, changed.notes);
        return changed;
    });
}

// Never sets a failure. An empty colour, meaning nothing was painted, is passed on as it is, and
// only the unsaved-colours note can be added.
void KeyboardSession::PaintKey(int controlId, Reply<KeyPainted> reply) {
    Run(std::move(reply), [controlId](DeviceWork& work) {
        Result<KeyPainted> painted;
        painted.value = {controlId,
                         work.lighting.PaintKeyColour(static_cast<std::uint16_t>(controlId))};
        NoteUnsavedColours(work.lighting, painted.notes);
        return painted;
    });
}

}  // namespace orvantix::session
