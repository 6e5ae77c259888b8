#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

#include "session/KeyboardSession.h"

namespace orvantix::ui {

class WindowThread;

using session::LightingView;

// The keyboard's lighting for the window: the loads after an arrival and after a setting changed
// on the keyboard itself (the one-shot settings timer) are use cases of the session, and what
// they read comes back on the window's thread. The lighting panel builds on this.
class LightingController : public QObject {
    Q_OBJECT

public:
    LightingController(session::KeyboardSession& session, const WindowThread& thread);

    // After an arrival: `profile`'s lighting (when it is 0..2; else the current one's), with the
    // scheme page sent when effect 5 is offered.
    void LoadOnArrival(std::int32_t profile);
    // A full load of the current profile once the events already waiting have been handled, as
    // after a setting changed on the keyboard itself.
    void StartSettingsTimer() { settingsTimer_.start(); }
    void Reload();
    // What the last load read, as the lighting panel has changed it since; nothing before the
    // first.
    const std::optional<LightingView>& Current() const { return current_; }
    LightingView* Working() { return current_ ? &*current_ : nullptr; }
    // While `busy` says so, a load's result is held back: writes posted after the load would make
    // it stale. The owner then gives the newer view with Take.
    void HoldWhile(std::function<bool()> busy) { holdWhile_ = std::move(busy); }
    bool Held() const { return held_; }
    // A load's result, from this controller's loads or from a profile switch's.
    void OnLoaded(const LightingView& view);
    // Takes `view` as the current one and tells of it.
    void Take(const LightingView& view);
    // Loads finished so far.
    int LoadsDone() const { return loadsDone_; }

signals:
    // Every load's result, after Current() has taken it.
    void Loaded(const session::LightingView& view);

private:
    void Load(session::LightingLoad load);

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    QTimer settingsTimer_;
    std::optional<LightingView> current_;
    int loadsDone_ = 0;
    bool held_ = false;
    std::function<bool()> holdWhile_;
};

}  // namespace orvantix::ui
