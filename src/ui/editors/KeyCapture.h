#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/KeyCatalogue.h"

class QKeyEvent;

// How the key assignment dialog learns keys from the real keyboard: the next key pressed on the
// single-key page (capture), and every press and release with the pauses between them while a
// macro is recorded. Keys taken this way are swallowed, so they never also act on the dialog.
namespace orvantix::ui::editors {

// One key event as capture and recording see it.
struct KeyStroke {
    model::KeyCode code = 0;  // 0 for a key the catalogue has no code for
    bool release = false;
    bool autoRepeat = false;
};

// The event's key in the program's codes. Under X11 and Wayland the native scan code is the
// Linux input key code plus 8.
KeyStroke StrokeFromEvent(const QKeyEvent& event);

struct Verdict {
    bool swallow = false;
    // The key the single-key page takes.
    std::optional<model::KeyCode> captured;
};

// Capture on the single-key page. Multimedia keys and keys without a code keep working; of the
// rest only a press edge is taken (Print Screen also on its release, the only event some
// systems give it), and only in keyboard mode. The Windows and menu keys are taken on every
// event in either mode, since the desktop would otherwise act on them.
Verdict CaptureKey(const KeyStroke& stroke, bool keyboardMode);

// A recorded step: the pause since the previous recorded event, the key, press or release.
struct RecordedStep {
    std::uint32_t gapMs = 0;
    model::KeyCode code = 0;
    std::uint16_t release = 0;
};

// The pause a recorded step takes: the measured gap, or 50 ms with key delays off; never more
// than the keyboard's delay field holds.
std::uint32_t RecordedPause(std::uint32_t gapMs, bool recordDelays);

// Turns key events into macro steps while recording runs. Times are milliseconds of a steady
// clock.
class MacroRecorder {
public:
    void Start(std::uint64_t nowMs);
    void Stop() { recording_ = false; }
    bool Recording() const { return recording_; }

    struct Outcome {
        bool swallow = false;
        std::vector<RecordedStep> steps;
    };
    // Multimedia keys and keys without a code pass untouched; every other event is swallowed.
    // Auto-repeats record nothing. A key that some systems report only on release is recorded
    // at its release as a press 2 ms before the release, whatever its press did.
    Outcome OnKey(const KeyStroke& stroke, std::uint64_t nowMs);

private:
    bool recording_ = false;
    std::uint64_t lastStepTime_ = 0;
};

// The steady clock capture and recording measure pauses with.
std::uint64_t NowMs();

// An application-wide filter that shows every key event to `handler` before any widget sees it;
// the handler returns true to swallow the event. Installed only while needed.
class KeyFilter : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<bool(const KeyStroke&)>;

    explicit KeyFilter(Handler handler, QObject* parent = nullptr);
    ~KeyFilter() override;
    KeyFilter(const KeyFilter&) = delete;
    KeyFilter& operator=(const KeyFilter&) = delete;

    // Both are harmless when repeated.
    void Install();
    void Remove();
    bool Installed() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    bool installed_ = false;
};

}  // namespace orvantix::ui::editors
