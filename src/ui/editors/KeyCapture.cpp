/*
 * Turns Qt key events into the program's key codes, then decides which events the single-key page
 * swallows or captures and which become macro steps while recording runs. KeyFilter sits on the
 * application object and passes every press, release and shortcut override to its handler before
 * any widget sees it. MacroRecorder keeps the time of its last recorded step, so Start must come
 * before OnKey for gaps to be measured from the recording's start. All times come from NowMs's
 * steady clock.
 */
#include "ui/editors/KeyCapture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <chrono>

#include "model/KeyImage.h"
#include "model/LinuxKeyCodes.h"

namespace orvantix::ui::editors {
namespace {

// X11 and Wayland number keys as the Linux input codes plus this.
constexpr quint32 kNativeKeyOffset = 8;
constexpr std::array<model::KeyCode, 3> kDesktopKeys{model::keys::kLeftWin, model::keys::kRightWin,
                                                     model::keys::kMenu};
constexpr std::uint32_t kFixedPauseMs = 50;
// The longest pause the keyboard's delay field can hold, in milliseconds; RecordedPause caps
// measured gaps to it.
constexpr std::uint32_t kMaxRecordedPauseMs = model::kMaxMacroDelayUnits * model::kMacroDelayUnitMs;
// How long before its release a release-only key is pressed.
constexpr std::uint32_t kReleaseOnlyPressMs = 2;

bool Untouchable(model::KeyCode code) {
    return code == 0 || model::IsMultimediaKeyCode(code);
}

bool IsDesktopKey(model::KeyCode code) {
    return std::find(kDesktopKeys.begin(), kDesktopKeys.end(), code) != kDesktopKeys.end();
}

}  // namespace

KeyStroke StrokeFromEvent(const QKeyEvent& event) {
    const quint32 native = event.nativeScanCode();
    // A native code of 8 or less yields code 0, which Untouchable lets through unchanged; a native
    // code of 9 maps Linux key 1.
    const model::KeyCode code =
        native > kNativeKeyOffset && native - kNativeKeyOffset <= 0xFFFF
            ? model::KeyCodeFromLinuxKey(static_cast<std::uint16_t>(native - kNativeKeyOffset))
            : 0;
    return KeyStroke{code, event.type() == QEvent::KeyRelease, event.isAutoRepeat()};
}

Verdict CaptureKey(const KeyStroke& stroke, bool keyboardMode) {
    if (Untouchable(stroke.code)) {
        return {};
    }
    if (IsDesktopKey(stroke.code)) {
        return {true, stroke.code};
    }
    const bool pressEdge = !stroke.release && !stroke.autoRepeat;
    const bool printScreenReleased = stroke.release && stroke.code == model::keys::kPrintScreen;
    // In mouse mode, and for releases and auto-repeats in keyboard mode, the key is still
    // swallowed so it cannot act on the dialog, but nothing is captured.
    if (!keyboardMode || !(pressEdge || printScreenReleased)) {
        return {true, std::nullopt};
    }
    return {true, stroke.code};
}

std::uint32_t RecordedPause(std::uint32_t gapMs, bool recordDelays) {
    return recordDelays ? std::min(gapMs, kMaxRecordedPauseMs) : kFixedPauseMs;
}

void MacroRecorder::Start(std::uint64_t nowMs) {
    recording_ = true;
    lastStepTime_ = nowMs;
}

MacroRecorder::Outcome MacroRecorder::OnKey(const KeyStroke& stroke, std::uint64_t nowMs) {
    Outcome outcome;
    if (!recording_ || Untouchable(stroke.code)) {
        return outcome;
    }
    outcome.swallow = true;
    const bool releaseOnly = model::IsReleaseOnlyKey(stroke.code);
    // A release-only key's press records nothing; its release alone yields both of its steps.
    if ((!stroke.release && stroke.autoRepeat) || (releaseOnly && !stroke.release)) {
        return outcome;
    }
    // Clamps to 0 if the clock reads earlier than the last step, and to UINT32_MAX on a huge gap;
    // the keyboard's limit is applied later by RecordedPause.
    const auto gap = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(nowMs - std::min(nowMs, lastStepTime_), UINT32_MAX));
    if (releaseOnly) {
        // The synthetic press comes first with the fixed 2 ms gap, followed by the release
        // carrying the measured gap.
        outcome.steps.push_back({kReleaseOnlyPressMs, stroke.code, 0});
    }
    outcome.steps.push_back({gap, stroke.code, static_cast<std::uint16_t>(stroke.release)});
    lastStepTime_ = nowMs;
    return outcome;
}

std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

KeyFilter::KeyFilter(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

KeyFilter::~KeyFilter() {
    Remove();
}

void KeyFilter::Install() {
    // Without an application object nothing is installed, and Installed stays false.
    if (!installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }
}

void KeyFilter::Remove() {
    if (installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    // Cleared even without an application object, so a later Install can try again.
    installed_ = false;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::ShortcutOverride) {
        return QObject::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const KeyStroke stroke = StrokeFromEvent(key);
    if (type == QEvent::ShortcutOverride) {
        // A shortcut would act before the key press reaches the handler; the press decides.
        if (Untouchable(stroke.code)) {
            return false;
        }
        // Accepting the override stops Qt from firing a shortcut and sends the key on as a normal
        // press, which then reaches the handler.
        event->accept();
        return true;
    }
    return handler_(stroke);
}

}  // namespace orvantix::ui::editors
