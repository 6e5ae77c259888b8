#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/Lighting.h"
#include "ui/main/MessageRouter.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

// What a lighting load read, handed from the device thread to the window.
struct LightingView {
    int loaded = model::kEffectListUnreadable;
    int profile = 0;
    model::LightingState state;
    model::EffectList effects{};
    // The per-key effect's page names and brush of the page in use.
    std::array<std::string, model::kSchemePages> schemeNames{};
    model::Brush brush;
};

// What `lighting` holds now, after a load that gave `loaded`.
LightingView ViewOf(const model::LightingModel& lighting, int loaded);

// The keyboard's lighting for the window: the loads after an arrival and after a setting changed
// on the keyboard itself (the one-shot settings timer) run on the device thread, and what they
// read comes back as LightingLoaded. The lighting panel builds on this.
class LightingController : public QObject {
    Q_OBJECT

public:
    LightingController(session::KeyboardSession& session, WindowHandle window,
                       MessageRouter& router);

    // After PROF: `profile`'s lighting (when it is 0..2; else the current one's), with the scheme
    // page sent when effect 5 is offered.
    void LoadOnArrival(std::int32_t profile);
    // A full load of the current profile, as after a setting changed on the keyboard itself.
    void Reload() { Post(Load::Full, -1); }
    // What the last load read, as the lighting panel has changed it since; nothing before the
    // first.
    const std::optional<LightingView>& Current() const { return current_; }
    LightingView* Working() { return current_ ? &*current_ : nullptr; }
    // While `busy` says so, a load's result is held back: writes posted after the load would make
    // it stale. The owner then gives the newer view with Take.
    void HoldWhile(std::function<bool()> busy) { holdWhile_ = std::move(busy); }
    bool Held() const { return held_; }
    // Takes `view` as the current one and tells the listener.
    void Take(const LightingView& view);
    // Loads finished so far.
    int LoadsDone() const { return loadsDone_; }
    // Told of every load's result, after Current() has taken it.
    void OnLoaded(std::function<void(const LightingView&)> listener) {
        listener_ = std::move(listener);
    }

private:
    enum class Load { OnArrival, Full };
    void Post(Load load, std::int32_t profile);
    LResult OnLoaded(const WindowMessage& message);

    session::KeyboardSession& session_;
    const WindowHandle window_;
    QTimer settingsTimer_;
    std::optional<LightingView> current_;
    int loadsDone_ = 0;
    bool held_ = false;
    std::function<bool()> holdWhile_;
    std::function<void(const LightingView&)> listener_;
};

}  // namespace orvantix::ui
