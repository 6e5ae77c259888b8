// Capture and recording rules over key events as the window system delivers them.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <vector>

#include "model/KeyCatalogue.h"
#include "model/LinuxKeyCodes.h"
#include "model/MacroList.h"
#include "ui/editors/KeyCapture.h"

namespace orvantix::ui::editors {
namespace {

namespace keys = model::keys;

// Checks the editors' key handling in three layers. StrokeFromEvent turns a QKeyEvent into a
// KeyStroke using its native scan code. CaptureKey decides, for each stroke and mode, whether the
// event is swallowed and which key is taken. MacroRecorder turns timed strokes into steps, and the
// Pauses helper reads their pauses back after inserting them as the macro page does. Press, Repeat
// and Release build the three kinds of KeyStroke, whose fields are the code, the release flag and
// the auto-repeat flag, in that order.
constexpr model::KeyCode kA = 0x1E;
constexpr model::KeyCode kB = 0x30;
// Linux input codes of A, Print Screen and Mute.
constexpr quint32 kLinuxA = 30;
constexpr quint32 kLinuxPrint = 99;
constexpr quint32 kLinuxMute = 113;
// Each QKeyEvent is given the Linux code plus this offset as its native scan code. For A the event
// carries 30 + 8 = 38, and StrokeFromEvent must turn that back into kA.
constexpr quint32 kNativeOffset = 8;

KeyStroke Press(model::KeyCode code) {
    return {code, false, false};
}
KeyStroke Repeat(model::KeyCode code) {
    return {code, false, true};
}
KeyStroke Release(model::KeyCode code) {
    return {code, true, false};
}

// Mute is looked up through the catalogue rather than written as a number. The assertion below
// keeps it from being 0, which would make the multimedia case the same as the no-code case.
model::KeyCode Mute() {
    return model::KeyCodeFromLinuxKey(kLinuxMute);
}

TEST(KeyStrokeFromEvent, TakesTheLinuxCodeFromTheNativeScanCode) {
    const QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kLinuxA + kNativeOffset, 0, 0);
    EXPECT_EQ(StrokeFromEvent(a).code, kA);
    EXPECT_FALSE(StrokeFromEvent(a).release);
    // The trailing true is QKeyEvent's auto-repeat argument, so this one event checks the release
    // and auto-repeat flags together.
    const QKeyEvent print(QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier,
                          kLinuxPrint + kNativeOffset, 0, 0, {}, true);
    EXPECT_EQ(StrokeFromEvent(print).code, keys::kPrintScreen);
    EXPECT_TRUE(StrokeFromEvent(print).release);
    EXPECT_TRUE(StrokeFromEvent(print).autoRepeat);
    // Synthetic events without a scan code name no key.
    const QKeyEvent none(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, 0);
    EXPECT_EQ(StrokeFromEvent(none).code, 0);
}

TEST(CaptureKey, TakesPressEdgesPrintScreenOnReleaseAndLetsMultimediaThrough) {
    struct Case {
        const char* what;
        KeyStroke stroke;
        bool keyboardMode;
        bool swallow;
        std::optional<model::KeyCode> captured;
    };
    // For ordinary keys, only a first press in keyboard mode is captured. Print Screen is taken on
    // release, and only in keyboard mode. The Windows key is taken on release even in mouse mode,
    // and the menu key even when repeated. Only the multimedia and no-code strokes go unswallowed.
    const Case cases[] = {
        {"press", Press(kA), true, true, kA},
        {"auto-repeat", Repeat(kA), true, true, std::nullopt},
        {"release", Release(kA), true, true, std::nullopt},
        {"mouse mode", Press(kA), false, true, std::nullopt},
        {"Print Screen released", Release(keys::kPrintScreen), true, true, keys::kPrintScreen},
        {"Print Screen in mouse mode", Release(keys::kPrintScreen), false, true, std::nullopt},
        {"multimedia", Press(Mute()), true, false, std::nullopt},
        {"no code", Press(0), true, false, std::nullopt},
        {"Windows key released, mouse mode", Release(keys::kLeftWin), false, true, keys::kLeftWin},
        {"menu key repeated", Repeat(keys::kMenu), true, true, keys::kMenu},
    };
    ASSERT_NE(Mute(), 0);
    for (const Case& c : cases) {
        const Verdict verdict = CaptureKey(c.stroke, c.keyboardMode);
        EXPECT_EQ(verdict.swallow, c.swallow) << c.what;
        EXPECT_EQ(verdict.captured, c.captured) << c.what;
    }
}

// Records `strokes` at the given times, gap-inserting at the end as the macro page does, and
// returns the pauses of the steps.
std::vector<std::uint32_t> Pauses(const std::vector<std::pair<KeyStroke, std::uint64_t>>& strokes,
                                  bool recordDelays,
                                  std::vector<model::MacroAction>* out = nullptr) {
    // Recording starts at 1000 ms, and each stroke's time is on the same clock. One stroke can
    // give no step, as an auto-repeat does, or several steps.
    MacroRecorder recorder;
    recorder.Start(1000);
    std::vector<model::MacroAction> steps;
    for (const auto& [stroke, at] : strokes) {
        for (const RecordedStep& step : recorder.OnKey(stroke, at).steps) {
            // Each step is inserted after the current last one. With StepDelay::Gap, the
            // expectations below show each new step's gap landing on the step before it. The last
            // step therefore keeps a pause of 0, and the gap from Start to the first press appears
            // in no pause.
            std::optional<std::size_t> last;
            if (!steps.empty()) {
                last = steps.size() - 1;
            }
            model::InsertStep(steps,
                              {RecordedPause(step.gapMs, recordDelays), step.code, step.release},
                              last, model::StepDelay::Gap);
        }
    }
    std::vector<std::uint32_t> pauses;
    for (const model::MacroAction& step : steps) {
        pauses.push_back(step.delayMs);
    }
    if (out != nullptr) {
        *out = steps;
    }
    return pauses;
}

TEST(MacroRecorder, PausesAreTheTimesToTheNextEventOrFiftyMilliseconds) {
    // The auto-repeat at 1150 adds no step, so A's press waits until its release: 1230 − 1100 =
    // 130, then 1300 − 1230 = 70 and 1420 − 1300 = 120. Without recorded delays, every pause but
    // the last is 50.
    const std::vector<std::pair<KeyStroke, std::uint64_t>> typed{{Press(kA), 1100},
                                                                 {Repeat(kA), 1150},
                                                                 {Release(kA), 1230},
                                                                 {Press(kB), 1300},
                                                                 {Release(kB), 1420}};
    std::vector<model::MacroAction> steps;
    EXPECT_EQ(Pauses(typed, true, &steps), (std::vector<std::uint32_t>{130, 70, 120, 0}));
    EXPECT_EQ(steps[0], (model::MacroAction{130, kA, 0}));
    EXPECT_EQ(steps[3], (model::MacroAction{0, kB, 1}));
    EXPECT_EQ(Pauses(typed, false), (std::vector<std::uint32_t>{50, 50, 50, 0}));
}

TEST(MacroRecorder, PrintScreenIsPressedTwoMillisecondsBeforeItsRelease) {
    const std::vector<std::pair<KeyStroke, std::uint64_t>> typed{
        {Press(kA), 1100}, {Press(keys::kPrintScreen), 1200}, {Release(keys::kPrintScreen), 1300}};
    std::vector<model::MacroAction> steps;
    EXPECT_EQ(Pauses(typed, true, &steps), (std::vector<std::uint32_t>{2, 200, 0}));
    EXPECT_EQ(steps[1], (model::MacroAction{200, keys::kPrintScreen, 0}));
    EXPECT_EQ(steps[2], (model::MacroAction{0, keys::kPrintScreen, 1}));
    EXPECT_EQ(Pauses(typed, false), (std::vector<std::uint32_t>{50, 50, 0}));
}

TEST(MacroRecorder, LongPausesStopAtWhatTheKeyboardHoldsAndMultimediaIsNotRecorded) {
    const std::vector<std::pair<KeyStroke, std::uint64_t>> typed{
        {Press(kA), 1000}, {Press(Mute()), 2000}, {Release(kA), 1000 + 60'000}};
    // The Mute press at 2000 adds no step, and A's hold of 60000 ms is cut to 40950.
    EXPECT_EQ(Pauses(typed, true), (std::vector<std::uint32_t>{40950, 0}));

    MacroRecorder recorder;
    recorder.Start(0);
    // A multimedia key passes through while recording. An auto-repeat is swallowed even though it
    // records nothing, and after Stop nothing is swallowed.
    EXPECT_FALSE(recorder.OnKey(Press(Mute()), 10).swallow);
    EXPECT_TRUE(recorder.OnKey(Repeat(kA), 10).swallow);
    recorder.Stop();
    EXPECT_FALSE(recorder.OnKey(Press(kA), 20).swallow);
}

}  // namespace
}  // namespace orvantix::ui::editors
