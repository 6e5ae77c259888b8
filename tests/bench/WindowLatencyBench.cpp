// How long the window thread goes without answering while the keyboard is busy: a probe posts an
// event to it every millisecond and records how late each is answered. Two cases, the window
// shown (offscreen) as the user sees it:
//   arrival: a keyboard that answers after 1 ms per report, as a full-speed USB keyboard does, is
//     plugged in with a nearly full 16 KiB macro area; its read-back and lighting load run while
//     the window shows the result;
//   silent: a keyboard that stopped answering is asked for its lighting after a setting changed
//     on it, which costs three one-second attempts;
//   import: a profile file whose macros nearly fill the 16 KiB macro area is imported from the
//     window (some 330 reports at 1 ms each) and the key picture shown again;
//   slider: the lighting panel's speed slider is dragged across its range ten times, a mouse move
//     every 2 ms (/2000) or as fast as the window takes them (/0), until every write has reached
//     the keyboard. Also counted: the positions the drags passed and the speed writes that
//     reached the keyboard (fewer when positions were passed before the keyboard had the last).
// Counters: the longest stall, the 99th percentile and the median, in milliseconds.
//   build/tests/bin/bench_window_latency
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "device/Commands.h"
#include "device/KeyboardReport.h"
#include "model/Lighting.h"
#include "model/ProfileFile.h"
#include "platform/fs/AtomicFile.h"
#include "session/Await.h"
#include "tests/gui/support/GuiWait.h"
#include "tests/gui/support/LoopLatency.h"
#include "tests/unit/support/MacroProfiles.h"
#include "tests/unit/support/TempDir.h"
#include "ui/window/MainWindow.h"
#include "vkbd/VirtualKeyboard.h"

namespace orvantix::test {
namespace {

// No tray: the window shows. Prompts are answered No at once instead of waiting for a click.
class NoTray final : public ui::TrayPlatform {
public:
    bool IsAvailable() const override { return false; }
    void Show() override {}
    void Hide() override {}
    void SetIcon(const QIcon&) override {}
    void SetToolTip(const QString&) override {}
    void SetContextMenu(QMenu*) override {}
    void SetClickAction(std::function<void(Click)>) override {}
};

class QuietDesktop final : public ui::Desktop {
public:
    void Inform(QWidget*, const QString&, const QString&) override {}
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    Answer AskYesNoCancel(QWidget*, const QString&, const QString&) override {
        return Answer::Cancel;
    }
    std::optional<std::filesystem::path> ChooseFileToOpen(QWidget*,
                                                          const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> ChooseFileToSave(QWidget*,
                                                          const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::optional<int> ChooseBackup(QWidget*, const ui::BackupChoice&) override {
        return std::nullopt;
    }
    std::unique_ptr<ui::Notice> Notify(QWidget*, const QString&, const QString&) override {
        return nullptr;
    }
    void CloseAll() override {}
    void OpenUrl(const QUrl&) override {}
    void StartProgram(const std::filesystem::path&, const QStringList&,
                      const std::filesystem::path&) override {}
};

// The running window and its keyboard, for the benchmarks below.
struct Running {
    ui::MainWindow& window;
    vkbd::VirtualKeyboard& keyboard;
    std::filesystem::path importFile;
};
Running* gRunning = nullptr;

void Report(benchmark::State& state, const LoopLatencyProbe& probe) {
    const auto ms = [](LoopLatencyProbe::Latency latency) {
        return std::chrono::duration<double, std::milli>(latency).count();
    };
    state.counters["longest_ms"] = ms(probe.Longest());
    state.counters["p99_ms"] = ms(probe.Quantile(0.99));
    state.counters["median_ms"] = ms(probe.Quantile(0.5));
    state.counters["samples"] = static_cast<double>(probe.Samples().size());
}

void Arrival(benchmark::State& state) {
    ui::MainWindow& window = gRunning->window;
    vkbd::VirtualKeyboard& keyboard = gRunning->keyboard;
    LoopLatencyProbe probe;
    for (auto _ : state) {
        const int loads = window.Lighting().LoadsDone();
        keyboard.Unplug();
        if (!keyboard.Plug()) {
            state.SkipWithError("cannot plug the keyboard");
            break;
        }
        probe.Start();
        if (!ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; })) {
            state.SkipWithError("the arrival was not handled");
        }
        probe.Stop();
    }
    Report(state, probe);
}

void SilentKeyboard(benchmark::State& state) {
    ui::MainWindow& window = gRunning->window;
    vkbd::VirtualKeyboard& keyboard = gRunning->keyboard;
    LoopLatencyProbe probe;
    for (auto _ : state) {
        const int loads = window.Lighting().LoadsDone();
        keyboard.DropAnswers(-1);
        probe.Start();
        keyboard.ChangeSetting();
        if (!ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; })) {
            state.SkipWithError("the load did not end");
        }
        probe.Stop();
        keyboard.DropAnswers(0);
    }
    Report(state, probe);
}

void Import(benchmark::State& state) {
    ui::MainWindow& window = gRunning->window;
    const std::filesystem::path file = gRunning->importFile;
    LoopLatencyProbe probe;
    for (auto _ : state) {
        probe.Start();
        window.Writes().ImportFile(file);
        if (!ProcessEventsUntil([&] { return !window.Writes().Busy(); })) {
            state.SkipWithError("the import did not end");
        }
        probe.Stop();
        if (window.ApplyEnabled()) {
            state.SkipWithError("the keyboard did not take the profile");
        }
    }
    Report(state, probe);
}

// One drag of `slider` from one end to the other, a move every `interval`.
void Drag(ui::controls::BitmapSlider& slider, bool rightwards, std::chrono::microseconds interval) {
    const int width = slider.width();
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPoint at(x, slider.height() / 2);
        QMouseEvent event(type, at, slider.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    constexpr int kStep = 4;
    const int from = rightwards ? 0 : width - 1;
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int moved = kStep; moved < width; moved += kStep) {
        const auto next = std::chrono::steady_clock::now() + interval;
        send(QEvent::MouseMove, rightwards ? moved : width - 1 - moved, Qt::LeftButton);
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        } while (std::chrono::steady_clock::now() < next);
    }
    send(QEvent::MouseButtonRelease, rightwards ? width - 1 : 0, Qt::NoButton);
}

void SliderDrags(benchmark::State& state) {
    ui::MainWindow& window = gRunning->window;
    vkbd::VirtualKeyboard& keyboard = gRunning->keyboard;
    ui::LightingPanel& panel = window.Panel();
    if (!panel.IsOpen()) {
        panel.Controls().Picture(ui::panel_id::kToggle).click();
    }
    if (!ProcessEventsUntil([&] { return panel.IsOpen() && !panel.Writes().Pending(); }) ||
        !panel.Controls().Control(ui::panel_id::kSpeedSlider)->isVisible()) {
        state.SkipWithError("the panel did not open on an effect with a speed");
        return;
    }
    ui::controls::BitmapSlider& slider = panel.Controls().Slider(ui::panel_id::kSpeedSlider);
    LoopLatencyProbe probe;
    int positions = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &slider, &ui::controls::BitmapSlider::PositionChanged, [&positions](int) { ++positions; });
    for (auto _ : state) {
        keyboard.ClearReceived();
        positions = 0;
        probe.Start();
        for (int drag = 0; drag < 10; ++drag) {
            Drag(slider, drag % 2 == 0, std::chrono::microseconds(state.range(0)));
        }
        if (!ProcessEventsUntil([&] { return !panel.Writes().Pending(); })) {
            state.SkipWithError("the writes did not end");
        }
        probe.Stop();
    }
    std::size_t writes = 0;
    for (const vkbd::ReceivedReport& report : keyboard.Received()) {
        writes += report.bytes[device::report_byte::kCommand] == device::command::kWriteParameters;
    }
    QObject::disconnect(counting);
    Report(state, probe);
    state.counters["positions_last_run"] = positions;
    state.counters["writes_last_run"] = static_cast<double>(writes);
    // Ten drags end at the left end: speed 4.
    const std::uint8_t speed = keyboard.WithFirmware(
        [](const vkbd::Firmware& f) { return f.Parameters()[model::lighting_byte::kSpeed]; });
    if (speed != model::kMaxSpeed) {
        state.SkipWithError("the keyboard was left on a stale speed");
    }
}

BENCHMARK(Arrival)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SilentKeyboard)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SliderDrags)
    ->Arg(2000)
    ->Arg(0)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Fills the keyboard's macro area through the window's own session, then slows the keyboard down
// to a real one's pace.
bool Prepare(ui::MainWindow& window, vkbd::VirtualKeyboard& keyboard) {
    if (!ProcessEventsUntil([&] { return window.Lighting().LoadsDone() >= 1; })) {
        return false;
    }
    {
        const auto lock = window.Store().EditingCopy().Take();
        window.Store().EditingCopy().Install(ProfileWithMacros(50, 75));
    }
    const auto written = session::Await<session::Done>(
        [&](session::Reply<> reply) { window.Session().Apply(false, std::move(reply)); });
    keyboard.SetAnswerDelay(std::chrono::milliseconds(1));
    return written && written->Ok();
}

int RunInWindow() {
    const TempDir dir;
    for (const auto& [variable, folder] :
         {std::pair{"XDG_RUNTIME_DIR", dir / "run"}, std::pair{"XDG_DATA_HOME", dir / "data"},
          std::pair{"XDG_CONFIG_HOME", dir / "config"},
          std::pair{"ORVANTIX_VKBD_DIR", dir / "vkbd"}}) {
        std::filesystem::create_directories(folder);
        ::setenv(variable, folder.c_str(), 1);
    }
    ::chmod((dir / "run").c_str(), S_IRWXU);
    vkbd::VirtualKeyboard keyboard("kb", dir / "vkbd");
    if (!keyboard.Plug()) {
        return 1;
    }
    app::AppEnvironment environment;
    environment.executable = ORVANTIX_BIN_DIR "/orvantix";
    environment.registryFile = dir / "config" / "registry.txt";
    environment.runtimeFolder = dir / "run";
    environment.processId = ::getpid();
    environment.findRunningCopy = [](const std::filesystem::path&) { return pid_t{0}; };
    environment.signalInstance = app::SignalRunningInstance;
    environment.startCompanion = [](const std::filesystem::path&) {};
    int status = 1;
    app::Application app(std::move(environment), [&](app::Application& self) {
        ui::MainWindowParts parts;
        parts.tray = std::make_unique<NoTray>();
        parts.desktop = std::make_unique<QuietDesktop>();
        parts.libraryFile = ORVANTIX_BIN_DIR "/libTarnvel.so";
        ui::MainWindow window(self.ServicesForWindow(), std::move(parts));
        if (!window.Initialise()) {
            return 1;
        }
        QTimer::singleShot(0, &window, [&] {
            model::ProfileImage profile = ProfileWithMacros(50, 75);
            const auto bytes = model::EncodeProfileFile(profile).value();
            const std::filesystem::path importFile = dir / "import.fwc";
            fs::WriteFileAtomically(importFile, std::string(bytes.begin(), bytes.end()));
            if (Prepare(window, keyboard)) {
                Running running{window, keyboard, importFile};
                gRunning = &running;
                benchmark::RunSpecifiedBenchmarks();
                gRunning = nullptr;
                status = 0;
            }
            window.PrepareExit();
        });
        return window.Exec();
    });
    app.Run({});
    return status;
}

}  // namespace
}  // namespace orvantix::test

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = orvantix::test::RunInWindow();
    benchmark::Shutdown();
    return status;
}
