/*
 * Runs lighting changes as jobs on the keyboard session and tells the window once all posted jobs
 * have finished. Each job applies its change to the session's lighting model, then posts a message
 * carrying the loaded view, whether the write failed and any scheme file left unsaved. OnWritten
 * gathers these and calls the settled callback when the pending count returns to zero. Slider
 * moves go through PostSlider, which can fold a new position into a job that has not started yet.
 */
#include "ui/main/LightingWrites.h"

#include <mutex>
#include <utility>

#include "session/KeyboardSession.h"

namespace orvantix::ui {
namespace {

struct Written {
    LightingView view;
    bool failed = false;
    std::optional<std::filesystem::path> unsaved;
};

// A write with no result counts as success; only a present result other than kOk fails.
bool Failed(const model::LightingWrite& write) {
    return write && *write != device::result::kOk;
}

model::LightingWrite MoveSlider(model::LightingModel& lighting, LightingWrites::Slider slider,
                                int position) {
    return slider == LightingWrites::Slider::Brightness ? lighting.MoveBrightnessSlider(position)
                                                        : lighting.MoveSpeedSlider(position);
}

}  // namespace

// A slider's position waiting for its job; the window may still replace it until the job takes
// it.
struct LightingWrites::SliderJob {
    std::mutex lock;
    Slider slider;
    int position;
    bool taken = false;

    // False once the job has taken its position.
    bool Replace(Slider newSlider, int newPosition) {
        const std::scoped_lock hold(lock);
        // A job for the other slider is never reused, so brightness and speed moves keep their
        // order.
        if (taken || newSlider != slider) {
            return false;
        }
        position = newPosition;
        return true;
    }
    int Take() {
        const std::scoped_lock hold(lock);
        // From here on Replace refuses, so a later position gets a new job instead of being lost.
        taken = true;
        return position;
    }
};

LightingWrites::LightingWrites(session::KeyboardSession& session, WindowHandle window,
                               MessageRouter& router)
    : session_(session), window_(std::move(window)) {
    router.On(msg::kLightingWritten, [this](const WindowMessage& m) { return OnWritten(m); });
}

void LightingWrites::Post(Write write) {
    // Any other write ends the chain, so the next slider move posts its own job.
    lastSlider_.reset();
    PostJob(std::move(write));
}

// Joins the last slider job when nothing at all was posted after it and it has not started, so
// the order of the keyboard's writes stays the order of the user's changes.
void LightingWrites::PostSlider(Slider slider, int position) {
    if (lastSlider_ && session_.PostCount() == postsAfterSlider_ &&
        lastSlider_->Replace(slider, position)) {
        return;
    }
    auto job = std::make_shared<SliderJob>();
    job->slider = slider;
    job->position = position;
    lastSlider_ = job;
    PostJob([job](model::LightingModel& lighting) {
        return MoveSlider(lighting, job->slider, job->Take());
    });
    // Read after this job's own post, so the next PostSlider can tell whether anything was posted
    // since.
    postsAfterSlider_ = session_.PostCount();
}

void LightingWrites::PostJob(Write write) {
    ++pending_;
    session_.Post([write = std::move(write), window = window_](session::DeviceWork& work) {
        const model::LightingWrite result = write(work.lighting);
        PostWindowMessage(window, msg::kLightingWritten, 0, 0,
                          Written{ViewOf(work.lighting, model::kLightingLoaded), Failed(result),
                                  work.lighting.TakeUnsavedSchemeFile()});
    });
}

LResult LightingWrites::OnWritten(const WindowMessage& message) {
    const auto* written = std::any_cast<Written>(&message.payload);
    // A message with no job pending is dropped, so the counter never wraps below zero.
    if (written == nullptr || pending_ == 0) {
        return 0;
    }
    // A failure in any job of the batch is kept until the batch settles; the latest unsaved path
    // wins.
    failed_ = failed_ || written->failed;
    if (written->unsaved) {
        unsaved_ = written->unsaved;
    }
    if (--pending_ == 0) {
        // Both are reset so the next batch starts clean; the view reported comes from the last job
        // to finish.
        const bool failed = std::exchange(failed_, false);
        const std::optional<std::filesystem::path> unsaved = std::exchange(unsaved_, std::nullopt);
        if (settled_) {
            settled_(written->view, failed, unsaved);
        }
    }
    return 0;
}

}  // namespace orvantix::ui
