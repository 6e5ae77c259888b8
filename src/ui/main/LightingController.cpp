/*
 * Runs lighting loads on the device thread and brings their results back to the window. Post
 * queues work on the session; the work builds a LightingView with ViewOf and posts it as
 * kLightingLoaded. OnLoaded either takes that view at once or, while the owner's hold predicate is
 * true, only marks a load as held, so the owner can supply a newer view through Take. A
 * kStartSettingsTimer message starts a zero-delay single-shot timer that queues a full load.
 */
#include "ui/main/LightingController.h"

#include <utility>

#include "session/KeyboardSession.h"

namespace orvantix::ui {
namespace {

// The settings timer runs once the events already queued have been handled.
constexpr int kSettingsTimerDelayMs = 0;

}  // namespace

LightingController::LightingController(session::KeyboardSession& session, WindowHandle window,
                                       MessageRouter& router)
    : session_(session), window_(std::move(window)) {
    // Single-shot, and QTimer::start restarts a running timer, so several start messages before it
    // fires lead to one load.
    settingsTimer_.setSingleShot(true);
    settingsTimer_.setInterval(kSettingsTimerDelayMs);
    // The profile -1 is passed here, and the Full branch of Post does not read it.
    connect(&settingsTimer_, &QTimer::timeout, this, [this] { Post(Load::Full, -1); });
    router.On(msg::kStartSettingsTimer, [this](const WindowMessage&) {
        settingsTimer_.start();
        return LResult{0};
    });
    router.On(msg::kLightingLoaded,
              [this](const WindowMessage& message) { return OnLoaded(message); });
}

LightingView ViewOf(const model::LightingModel& lighting, int loaded) {
    LightingView view;
    view.loaded = loaded;
    view.profile = lighting.CurrentProfile();
    view.state = lighting.State();
    view.effects = lighting.Effects();
    view.schemeNames = lighting.SchemeNames();
    view.brush = lighting.CurrentBrush();
    return view;
}

void LightingController::LoadOnArrival(std::int32_t profile) {
    Post(Load::OnArrival, profile);
}

void LightingController::Post(Load load, std::int32_t profile) {
    // The handle is copied into the work because the work runs away from the window thread.
    session_.Post([load, profile, window = window_](session::DeviceWork& work) {
        model::LightingModel& lighting = work.lighting;
        // Starts as unreadable; both branches below overwrite it.
        int loaded = model::kEffectListUnreadable;
        if (load == Load::OnArrival) {
            // The profile is set in the model first, so the arrival load reads that profile.
            lighting.SetCurrentProfile(profile);
            loaded = lighting.LoadLightingOnArrival();
        } else {
            loaded = lighting.LoadLighting(true);
        }
        // The snapshot is built on the device thread and travels to the window as the message
        // payload.
        PostWindowMessage(window, msg::kLightingLoaded, 0, 0, ViewOf(lighting, loaded));
    });
}

LResult LightingController::OnLoaded(const WindowMessage& message) {
    const auto* view = std::any_cast<LightingView>(&message.payload);
    if (view == nullptr) {
        return 0;
    }
    // Counted even when the result is held, so LoadsDone includes loads whose view was never
    // taken.
    ++loadsDone_;
    // With no hold predicate set, every result is taken directly.
    if (holdWhile_ && holdWhile_()) {
        // The held view itself is dropped; only the flag records that a load arrived.
        held_ = true;
    } else {
        Take(*view);
    }
    return 0;
}

void LightingController::Take(const LightingView& view) {
    current_ = view;
    // Cleared whenever a view is taken, including one the owner supplies after a hold.
    held_ = false;
    if (listener_) {
        listener_(*current_);
    }
}

}  // namespace orvantix::ui
