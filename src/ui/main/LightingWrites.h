#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "model/Lighting.h"
#include "ui/main/LightingController.h"
#include "ui/main/MessageRouter.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

// The lighting panel's writes, each a job on the device thread in the order the user made them.
// A slider position that a newer one replaces before its job has started is never sent; the
// newest always is. The window never waits: when every write posted has run, the owner hears
// what the keyboard's lighting holds then.
class LightingWrites {
public:
    using Write = std::function<model::LightingWrite(model::LightingModel&)>;
    // What the lighting holds after the last write posted, whether any write since the last
    // settling failed on the keyboard (a refused argument is not a failure), and the scheme file
    // when one of them could not store its colours there.
    using Settled = std::function<void(const LightingView& view, bool failed,
                                       const std::optional<std::filesystem::path>& unsaved)>;

    enum class Slider { Brightness, Speed };

    LightingWrites(session::KeyboardSession& session, WindowHandle window, MessageRouter& router);

    void Post(Write write);
    // The slider at `position` (0..4); written only when it stands for a new value.
    void PostSlider(Slider slider, int position);
    void OnSettled(Settled settled) { settled_ = std::move(settled); }
    bool Pending() const { return pending_ > 0; }

private:
    struct SliderJob;
    void PostJob(Write write);
    LResult OnWritten(const WindowMessage& message);

    session::KeyboardSession& session_;
    const WindowHandle window_;
    int pending_ = 0;
    bool failed_ = false;
    std::optional<std::filesystem::path> unsaved_;
    Settled settled_;
    // The last slider job posted, and the session's post count right after it.
    std::shared_ptr<SliderJob> lastSlider_;
    std::uint64_t postsAfterSlider_ = 0;
};

}  // namespace orvantix::ui
