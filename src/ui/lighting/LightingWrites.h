#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "session/Lighting.h"
#include "session/Result.h"

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

class WindowThread;

// The lighting panel's writes, each a use case of the session in the order the user made them.
// A slider position that a newer one replaces before its write has started is never sent; the
// newest always is. The window never waits: when every write asked for has run, Settled says
// what the keyboard's lighting holds then.
class LightingWrites : public QObject {
    Q_OBJECT

public:
    using Slider = session::SliderPosition::Slider;

    LightingWrites(session::KeyboardSession& session, const WindowThread& thread);

    void Post(session::LightingChange change);
    // The slider at `position` (0..4); written only when it stands for a new value.
    void PostSlider(Slider slider, int position);
    bool Pending() const { return pending_ > 0; }

signals:
    // What the lighting holds after the last write, whether any write since the last settling
    // failed on the keyboard (a value refused is no failure), and what the writes asked to tell.
    void Settled(const session::LightingView& view, bool failed,
                 const std::vector<session::Note>& notes);

private:
    void OnWritten(const session::Result<session::LightingView>& written);

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    int pending_ = 0;
    bool failed_ = false;
    std::vector<session::Note> notes_;
    // The last slider position asked for, and the session's request count right after it.
    std::shared_ptr<session::SliderPosition> lastSlider_;
    std::uint64_t requestsAfterSlider_ = 0;
};

}  // namespace orvantix::ui
