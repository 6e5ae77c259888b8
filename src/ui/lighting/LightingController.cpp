#include "ui/lighting/LightingController.h"

#include <utility>

#include "session/KeyboardSession.h"
#include "ui/desktop/WindowThread.h"

namespace orvantix::ui {
namespace {

// The settings timer runs once the events already queued have been handled.
constexpr int kSettingsTimerDelayMs = 0;

}  // namespace

LightingController::LightingController(session::KeyboardSession& session,
                                       const WindowThread& thread)
    : session_(session), thread_(thread) {
    settingsTimer_.setSingleShot(true);
    settingsTimer_.setInterval(kSettingsTimerDelayMs);
    connect(&settingsTimer_, &QTimer::timeout, this, [this] { Reload(); });
}

void LightingController::LoadOnArrival(std::int32_t profile) {
    Load({.profile = profile >= 0 ? profile : session::LightingLoad::kCurrentProfile,
          .onArrival = true});
}

void LightingController::Reload() {
    Load({.profile = session::LightingLoad::kCurrentProfile, .onArrival = false});
}

// A load that could not read the effect list still gives the view the panel shows.
void LightingController::Load(session::LightingLoad load) {
    session_.LoadLighting(
        load, thread_.Reply<LightingView>(
                  [this](const session::Result<LightingView>& loaded) { OnLoaded(loaded.value); }));
}

void LightingController::OnLoaded(const LightingView& view) {
    ++loadsDone_;
    if (holdWhile_ && holdWhile_()) {
        held_ = true;
    } else {
        Take(view);
    }
}

void LightingController::Take(const LightingView& view) {
    current_ = view;
    held_ = false;
    emit Loaded(*current_);
}

}  // namespace orvantix::ui
