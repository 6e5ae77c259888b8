#include "ui/lighting/LightingWrites.h"

#include <utility>

#include "session/KeyboardSession.h"
#include "ui/desktop/WindowThread.h"

namespace orvantix::ui {

LightingWrites::LightingWrites(session::KeyboardSession& session, const WindowThread& thread)
    : session_(session), thread_(thread) {}

void LightingWrites::Post(session::LightingChange change) {
    ++pending_;
    session_.ChangeLighting(
        std::move(change),
        thread_.Reply<session::LightingView>(
            [this](const session::Result<session::LightingView>& written) { OnWritten(written); }));
}

// Joins the last slider write when nothing at all was asked of the session after it and it has
// not started, so the order of the keyboard's writes stays the order of the user's changes.
void LightingWrites::PostSlider(Slider slider, int position) {
    if (lastSlider_ && session_.RequestCount() == requestsAfterSlider_ &&
        lastSlider_->Replace(slider, position)) {
        return;
    }
    lastSlider_ = std::make_shared<session::SliderPosition>(slider, position);
    Post(session::lighting::MoveSlider{lastSlider_});
    requestsAfterSlider_ = session_.RequestCount();
}

void LightingWrites::OnWritten(const session::Result<session::LightingView>& written) {
    if (pending_ == 0) {
        return;
    }
    failed_ = failed_ || (!written.Ok() && written.failure->step != session::Step::ValueRefused);
    notes_.insert(notes_.end(), written.notes.begin(), written.notes.end());
    if (--pending_ == 0) {
        const bool failed = std::exchange(failed_, false);
        const std::vector<session::Note> notes = std::exchange(notes_, {});
        emit Settled(written.value, failed, notes);
    }
}

}  // namespace orvantix::ui
