#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "app/SingleInstance.h"
#include "model/KeyAssignment.h"
#include "model/KeyCatalogue.h"
#include "tests/gui/support/LoopLatency.h"
#include "tests/gui/window/MainWindowFixture.h"
#include "tests/unit/support/MacroProfiles.h"
#include "ui/picture/MainControls.h"
#include "ui/skin/SkinMask.h"

namespace orvantix::test {
namespace {

using ui::LaterStart;
using ui::MainWindow;
namespace id = ui::controls::id;

constexpr int kKeyA = 1058;
constexpr int kG1 = 1000;

class MainWindowTest : public MainWindowFixture {};

TEST_F(MainWindowTest, StartWithKeyboardShowsTheWindowAndTheKeyboardInTheTray) {
    PlugKeyboard();
    const int exitCode = RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return ShownWithKeyboard(window); }));
        EXPECT_TRUE(tray_->shown);
        EXPECT_EQ(tray_->toolTip, LanguageText("KEYBOARD_TRAY_DESC"));
        EXPECT_EQ(window.windowTitle(), LanguageText("MAIN_CAPTION"));
        EXPECT_EQ(window.Picture()->Button(id::kOk)->text(), LanguageText("PROFILE_OK"));
        EXPECT_EQ(window.Picture()->Button(kG1)->text(), "A1");
        EXPECT_FALSE(window.Picture()->Button(id::kApply)->isEnabled());
        EXPECT_TRUE(desktop_->informs.empty());
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(tray_->shown);
}

TEST_F(MainWindowTest, StartWithoutKeyboardStaysHiddenAndOpenOnlyTellsThatNoneIsThere) {
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        EXPECT_EQ(window.Tray().CurrentPicture(), device::tray::kNoKeyboard);

        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandOpen);
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_EQ(desktop_->informs[0].text, LanguageText("MAIN_NO_DEVICE_PROMPT"));
        EXPECT_TRUE(desktop_->informs[0].caption.isEmpty());
        EXPECT_FALSE(window.isVisible());

        // A keyboard plugged in later is shown in the tray but does not bring the window up.
        PlugKeyboard();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Tray().CurrentPicture() == device::tray::kKeyboard; }));
        EXPECT_FALSE(window.isVisible());
    });
}

TEST_F(MainWindowTest, StartSwitchKeepsTheWindowHiddenWhenTheKeyboardIsThere) {
    PlugKeyboard();
    RunProgram({"/start"}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Tray().CurrentPicture() == device::tray::kKeyboard; }));
        EXPECT_FALSE(window.isVisible());

        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandOpen);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(desktop_->questions.empty());
    });
}

TEST_F(MainWindowTest, UnpluggingHidesTheWindowAndClosesAbout) {
    PlugKeyboard();
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return ShownWithKeyboard(window); }));
        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandAbout);
        ASSERT_TRUE(window.About()->IsOpen());

        Keyboard().Unplug();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Tray().CurrentPicture() == device::tray::kNoKeyboard; }));
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.About()->IsOpen());
        EXPECT_FALSE(window.About()->isVisible());
    });
}

// A desktop without a tray gives the program no other place to live: its window stays reachable,
// minimised where it would hide.
TEST_F(MainWindowTest, WithoutATrayTheWindowIsShownAndMinimisedInsteadOfHidden) {
    tray_->available = false;
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        EXPECT_FALSE(window.Tray().Created());
        EXPECT_TRUE(window.isVisible());

        window.Picture()->Button(id::kCancel)->click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isMinimized());
    });
}

// A panel that starts after the program (the order at login) still gets the icon, and from then
// on the window goes back to the tray instead of minimising.
TEST_F(MainWindowTest, ATrayThatArrivesLaterTakesTheWindow) {
    tray_->available = false;
    PlugKeyboard();
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Initialised() && window.Session().State().deviceCount == 1; }));
        EXPECT_FALSE(window.Tray().Created());
        tray_->available = true;
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Tray().Created(); }));
        EXPECT_TRUE(tray_->shown);
        window.Picture()->Button(id::kCancel)->click();
        EXPECT_FALSE(window.isVisible());
        // A click on the icon brings it back.
        tray_->click(ui::TrayPlatform::Click::Single);
        EXPECT_TRUE(window.isVisible());
    });
}

// "Start at login" in the tray menu writes the user's own autostart entry for the program as it
// runs, and takes it away again.
TEST_F(MainWindowTest, StartAtLoginWritesAndRemovesTheUsersAutostartEntry) {
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir_ / "xdg").c_str(), 1);
    const std::filesystem::path entry = dir_ / "config" / "autostart" / "orvantix.desktop";
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        QAction* item = window.Tray().Menu()->actions().at(2);
        emit window.Tray().Menu()->aboutToShow();
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        ASSERT_TRUE(std::filesystem::exists(entry));
        EXPECT_NE(ReadText(entry).find(QCoreApplication::applicationFilePath().toStdString() +
                                       "\" /Start"),
                  std::string::npos)
            << ReadText(entry);
        emit window.Tray().Menu()->aboutToShow();
        EXPECT_TRUE(item->isChecked());
        item->trigger();
        EXPECT_FALSE(std::filesystem::exists(entry));
        EXPECT_TRUE(desktop_->informs.empty());
    });
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
}

// The window and About carry the program's plain icon, never the tray's "no keyboard" mark.
TEST_F(MainWindowTest, TheWindowIconIsThePlainProgramIcon) {
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        const auto picture = [](const QIcon& icon) {
            return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QIcon plain(ORVANTIX_BIN_DIR "/Skins/tray_141.png");
        const QIcon noKeyboard(ORVANTIX_BIN_DIR "/Skins/tray_128.png");
        ASSERT_NE(picture(plain), picture(noKeyboard));
        EXPECT_EQ(picture(window.windowIcon()), picture(plain));
    });
}

TEST_F(MainWindowTest, AboutOpensOnceInTheCurrentLanguage) {
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandAbout);
        ui::AboutDialog& about = *window.About();
        ASSERT_TRUE(about.isVisible());
        EXPECT_EQ(about.windowTitle(), LanguageText("LANG_ABOUT_TITLE"));
        EXPECT_FALSE(about.Open());

        about.reject();
        EXPECT_FALSE(about.IsOpen());
        EXPECT_FALSE(window.Exiting());
        EXPECT_TRUE(about.Open());
    });
}

TEST_F(MainWindowTest, LaterStartsShowTheWindowAndEndTheProgram) {
    PlugKeyboard();
    RunProgram({"/Start"}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Tray().CurrentPicture() == device::tray::kKeyboard; }));
        EXPECT_FALSE(window.isVisible());

        EXPECT_EQ(window.TakeLaterStart(LaterStart::Open), 1);
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.isVisible(); }));
        EXPECT_FALSE(window.Exiting());
        window.TakeLaterStart(LaterStart::Kill);
        EXPECT_TRUE(window.Exiting());
    });
}

TEST_F(MainWindowTest, TrayPictureFollowsTheKeyboardAndItsIndicator) {
    PlugKeyboard();
    RunProgram({"/Start"}, [&](MainWindow& window) {
        const auto picture = [&] { return window.Tray().CurrentPicture(); };
        ASSERT_TRUE(ProcessEventsUntil([&] { return picture() == device::tray::kKeyboard; }));
        const int changes = tray_->iconChanges;

        // Turning off an indicator that is not on changes nothing; the next change shows that it
        // was handled, since the keyboard's notifications are taken in order.
        Keyboard().SetIndicator(false);
        Keyboard().SetIndicator(true);
        ASSERT_TRUE(ProcessEventsUntil([&] { return picture() == device::tray::kIndicator; }));
        EXPECT_EQ(tray_->iconChanges, changes + 1);

        Keyboard().SetIndicator(true);
        Keyboard().SetIndicator(false);
        ASSERT_TRUE(ProcessEventsUntil([&] { return picture() == device::tray::kKeyboard; }));
        EXPECT_EQ(tray_->iconChanges, changes + 2);

        Keyboard().Unplug();
        ASSERT_TRUE(ProcessEventsUntil([&] { return picture() == device::tray::kNoKeyboard; }));
        EXPECT_EQ(tray_->iconChanges, changes + 3);
    });
}

// The keyboard is the master copy: an arrival reads it back, and the key picture marks what the
// keyboard's active profile assigns, also on the G keys of the bank shown.
TEST_F(MainWindowTest, ArrivalMarksTheKeysTheKeyboardAssigns) {
    PlugKeyboard();
    RunProgram({"/Start"}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Tray().CurrentPicture() == device::tray::kKeyboard; }));
        ui::KeyboardPicture& picture = *window.Picture();
        EXPECT_FALSE(picture.Button(kKeyA)->IsSelected());
        EXPECT_FALSE(picture.Button(kG1)->IsSelected());

        model::ProfileStore& store = window.Store();
        {
            const auto lock = store.EditingCopy().Take();
            model::KeyAssignmentTable& keys = store.EditingCopy().Image().keys;
            const model::KeyAssignment toB{model::assignment::kKey, 0, 0x30};
            keys[model::TableIndex(0, model::KeyIndexFromCode(0x1E))] = toB;
            model::KeyAssignment& g1 = keys[model::TableIndex(0, model::kFirstGKeySlot)];
            g1.type = model::assignment::kKey;
            g1.value = 0x30;
        }
        ASSERT_NO_FATAL_FAILURE(WriteEditingCopy(window));
        store.InstallEmptyProfile();

        Keyboard().Unplug();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Tray().CurrentPicture() == device::tray::kNoKeyboard; }));
        ASSERT_TRUE(Keyboard().Plug());
        ASSERT_TRUE(ProcessEventsUntil([&] { return picture.Button(kKeyA)->IsSelected(); }));
        EXPECT_TRUE(picture.Button(kG1)->IsSelected());
        EXPECT_FALSE(picture.Button(kG1 + 1)->IsSelected());
        EXPECT_TRUE(picture.Button(id::kFirstProfile)->IsSelected());
        EXPECT_FALSE(window.ApplyEnabled());

        // Bank B has nothing on G1, and its keys are captioned B1..B5.
        Keyboard().PressBankButton();
        ASSERT_TRUE(ProcessEventsUntil([&] { return picture.Button(kG1)->text() == "B1"; }));
        EXPECT_FALSE(picture.Button(kG1)->IsSelected());
        EXPECT_TRUE(picture.Button(kKeyA)->IsSelected());
    });
}

// The window thread never waits for the keyboard: it answers a posted event at once while an
// arrival is read back and its lighting loaded at a real keyboard's pace, and while a keyboard
// that stopped answering is retried for seconds. The figures themselves are measured by
// bench_window_latency; this shows the window never blocks on a transfer.
TEST_F(MainWindowTest, AnswersEventsWhileTheKeyboardIsReadOrSilent) {
    PlugKeyboard();
    RunProgram({"/Start"}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() == 1; }));
        {
            model::ProfileStore& store = window.Store();
            const auto lock = store.EditingCopy().Take();
            store.EditingCopy().Install(ProfileWithMacros(50, 75));
        }
        ASSERT_NO_FATAL_FAILURE(WriteEditingCopy(window));

        LoopLatencyProbe probe;
        probe.Start();
        Keyboard().SetAnswerDelay(std::chrono::milliseconds(1));
        Keyboard().Unplug();
        ASSERT_TRUE(Keyboard().Plug());
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() == 2; }));
        const std::size_t whileRead = probe.Samples().size();

        Keyboard().DropAnswers(-1);
        Keyboard().ChangeSetting();
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() == 3; }));
        probe.Stop();

        EXPECT_EQ(window.Lighting().Current()->loaded, model::kEffectListUnreadable);
        const auto samples = probe.Samples();
        // Reading the keyboard back took hundreds of milliseconds, the silent keyboard seconds.
        EXPECT_GT(whileRead, 100u);
        EXPECT_GT(samples.size(), whileRead + 2000);
        // A window that waited for one transfer would be a second late. The rare longer answer
        // is the machine's own noise (other tests at once, the sanitizers), so the bound on the
        // longest stays far from a frame but well below any wait for the keyboard.
        EXPECT_LT(probe.Quantile(0.99), std::chrono::milliseconds(16));
        EXPECT_LT(probe.Longest(), std::chrono::milliseconds(250));
    });
}

// A keyboard plugged in and out many times, each arrival with a prompt about it: a prompt about a
// keyboard that has since gone or arrived again goes with it, so no stale box is left behind.
TEST_F(MainWindowTest, APluggingStormLeavesNoStaleBoxes) {
    timings_.transport.retryPause = std::chrono::milliseconds(1);
    timings_.commands.endUpdatePause = std::chrono::milliseconds(0);
    PlugKeyboard();
    RunProgram({"/Start"}, [&](MainWindow& window) {
        const auto present = [&] {
            return window.Tray().CurrentPicture() == device::tray::kKeyboard;
        };
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() == 1; }));
        // The default layout cannot be read: every arrival says so. A box on screen goes when its
        // keyboard does.
        for (int cycle = 0; cycle < 3; ++cycle) {
            Keyboard().Unplug();
            ASSERT_TRUE(ProcessEventsUntil([&] { return !present(); }));
            Keyboard().RefuseCommands(0xFE, 3);
            ASSERT_TRUE(Keyboard().Plug());
            ASSERT_TRUE(
                ProcessEventsUntil([&] { return present() && desktop_->OpenNotices() == 1; }));
        }
        Keyboard().Unplug();
        ASSERT_TRUE(ProcessEventsUntil([&] { return desktop_->OpenNotices() == 0; }));
        const std::size_t shown = desktop_->notices.size();
        EXPECT_EQ(shown, 3u);
        // A storm: most prompts are stale before the window gets to them.
        for (int cycle = 0; cycle < 20; ++cycle) {
            Keyboard().RefuseCommands(0xFE, 3);
            ASSERT_TRUE(Keyboard().Plug());
            ASSERT_TRUE(Keyboard().WaitForConnections(1, std::chrono::seconds(10)));
            QCoreApplication::processEvents();
            Keyboard().Unplug();
        }
        Keyboard().RefuseCommands(0, 0);
        ASSERT_TRUE(Keyboard().Plug());
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return present() && window.Session().State().keyboardRead &&
                   window.Lighting().LoadsDone() > 1 && desktop_->OpenNotices() == 0;
        }));
        // A keyboard pulled out while it is read may also leave it unread for a moment.
        const QString unread = LanguageText("MAIN_KEYBOARD_UNREAD");
        const QString unreadStart = unread.left(unread.indexOf("%s"));
        for (const auto& notice : desktop_->notices) {
            EXPECT_TRUE(notice.text == LanguageText("MAIN_DEFAULT_MATRIX_PROMPT") ||
                        notice.text.startsWith(unreadStart))
                << notice.text.toStdString();
        }
    });
}

// A keyboard that answers nothing is present but unread: the window says so once and leaves the
// working profile file as it was.
TEST_F(MainWindowTest, ASilentKeyboardIsReportedOnceAndItsFileKept) {
    timings_.transport.answerTimeout = std::chrono::milliseconds(100);
    timings_.transport.retryPause = std::chrono::milliseconds(1);
    timings_.arrivalRetryPause = std::chrono::milliseconds(10);
    PlugKeyboard();
    RunProgram({"/Start"}, [&](MainWindow& window) {
        const auto present = [&] {
            return window.Tray().CurrentPicture() == device::tray::kKeyboard;
        };
        ASSERT_TRUE(ProcessEventsUntil(present));
        const std::filesystem::path working = window.Store().WorkingProfileFile();
        const std::string before = ReadText(working);
        ASSERT_FALSE(before.empty());

        Keyboard().Unplug();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !present(); }));
        Keyboard().DropAnswers(-1);
        ASSERT_TRUE(Keyboard().Plug());
        ASSERT_TRUE(ProcessEventsUntil([&] { return present(); }));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !desktop_->notices.empty(); }));

        EXPECT_EQ(desktop_->notices.size(), 1u);
        EXPECT_EQ(desktop_->notices[0].text,
                  LanguageText("MAIN_KEYBOARD_UNREAD")
                      .replace("%s", LanguageText("DEVICE_ERROR_NO_ANSWER")));
        EXPECT_FALSE(window.Session().State().keyboardRead);
        EXPECT_EQ(ReadText(working), before);
    });
}

struct FirmwareCase {
    std::uint16_t version;
    bool asked;
};

void PrintTo(const FirmwareCase& firmware, std::ostream* out) {
    *out << "firmware " << std::hex << firmware.version;
}

class FirmwareCheck : public MainWindowFixture,
                      public ::testing::WithParamInterface<FirmwareCase> {};

// Each OPEN reads the information block once, in order, on one worker: after the second read
// the first check has posted whatever it found.
TEST_P(FirmwareCheck, OnlyOldFirmwareLeadsToTheUpdatePrompt) {
    PlugKeyboard().WithFirmware(
        [&](vkbd::Firmware& firmware) { firmware.SetFirmwareVersion(GetParam().version); });
    RunProgram({"/Start"}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Tray().CurrentPicture() == device::tray::kKeyboard; }));
        desktop_->answers = {true, true};
        Keyboard().ClearReceived();
        window.TakeLaterStart(LaterStart::Open);
        window.TakeLaterStart(LaterStart::Open);
        ASSERT_TRUE(ProcessEventsUntil([&] { return Keyboard().ReceivedCount() >= 2; }));
        QCoreApplication::processEvents();
        const std::vector<QString> expected(GetParam().asked ? 2 : 0,
                                            LanguageText("UPDATE_VISION"));
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return desktop_->questions.size() >= expected.size(); }));
        EXPECT_EQ(desktop_->questions, expected);
        // Yes keeps the program running; without the updater in the Help folder nothing starts.
        EXPECT_FALSE(window.Exiting());
    });
}

INSTANTIATE_TEST_SUITE_P(
    Versions, FirmwareCheck,
    ::testing::Values(FirmwareCase{0x0000, false}, FirmwareCase{0x0001, true},
                      FirmwareCase{0x0100, true}, FirmwareCase{0x0101, false}),
    [](const auto& info) {
        return "Version" +
               QString::number(info.param.version, 16).rightJustified(4, '0').toStdString();
    });

TEST_F(MainWindowTest, RefusingTheFirmwareUpdateEndsTheProgramNormally) {
    PlugKeyboard().WithFirmware(
        [](vkbd::Firmware& firmware) { firmware.SetFirmwareVersion(0x0100); });
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Exiting(); }));
        EXPECT_EQ(desktop_->questions, std::vector<QString>{LanguageText("UPDATE_VISION")});
        EXPECT_FALSE(tray_->shown);
        EXPECT_FALSE(window.Tray().Created());
        EXPECT_EQ(window.Tray().CurrentPicture(), 0);
        // The lock is free: a start now would be the first copy.
        EXPECT_EQ(app::InstanceLock::Acquire(app::InstanceLockFile(RuntimeFolder())).state(),
                  app::InstanceLock::State::Owned);
    });
}

TEST_F(MainWindowTest, FirstStartSeedsTheUserFolderWithTheThreeSchemes) {
    const std::filesystem::path userFolder = DataHome() / paths::kUserFolderName;
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        for (int n = 0; n < 3; ++n) {
            const auto scheme = userFolder / ("UserDengColor_" + std::to_string(n) + ".userd");
            EXPECT_EQ(ReadText(scheme), ReadText(window.Paths().TemplateSchemeFile())) << scheme;
        }
    });
}

TEST_F(MainWindowTest, TakesItsShapeFromTheSkinMask) {
    RunProgram({}, [&](MainWindow& window) {
        const skin::SkinLayout& layout = window.Layout();
        const QImage mask(QString::fromStdString(
            skin::SkinPicturePath(window.SkinFolder(), layout.ScreenValue(skin::kMaskKey))
                .string()));
        ASSERT_FALSE(mask.isNull());
        const QRegion shape = skin::RegionFromMask(mask);
        EXPECT_FALSE(shape.isEmpty());
        EXPECT_TRUE(window.mask().xored(shape).isEmpty());
        EXPECT_EQ(window.size(), mask.size());
    });
}

TEST_F(MainWindowTest, EnterAndEscapeNeverReachTheWindowAndF1OpensTheHelp) {
    PlugKeyboard();
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return ShownWithKeyboard(window); }));
        for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &press);
        }
        EXPECT_TRUE(window.isVisible());

        QKeyEvent help(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(window.Picture()->Button(id::kOk), &help);
        ASSERT_EQ(desktop_->urls.size(), 1u);
        EXPECT_EQ(desktop_->urls[0].toLocalFile().toStdString(),
                  (window.Paths().helpFolder / "index.html").string());
    });
}

TEST_F(MainWindowTest, CancelHidesAndCloseEndsTheProgram) {
    PlugKeyboard();
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return ShownWithKeyboard(window); }));
        window.Picture()->Button(id::kCancel)->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.Exiting());
        window.Picture()->Button(id::kClose)->click();
        EXPECT_TRUE(window.Exiting());
    });
}

// "/Kill" while a box waits for the user ends the program: the box closes with it.
TEST_F(MainWindowTest, KillWhileABoxWaitsEndsTheProgram) {
    desktop_->informsWait = true;
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        // A later start's KILL arrives, on its own thread, while the no-keyboard box is open.
        std::thread later([&] { window.TakeLaterStart(LaterStart::Kill); });
        // It waits for the window, which handles it only once the box runs its own loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandOpen);
        later.join();

        EXPECT_EQ(desktop_->informs.size(), 1u);
        EXPECT_TRUE(desktop_->waiting.empty());
        EXPECT_TRUE(window.Exiting());
        EXPECT_EQ(desktop_->closeAllCalls, 1);
    });
}

TEST_F(MainWindowTest, ProgressPictureTurnsUntilStopped) {
    RunProgram({}, [&](MainWindow& window) {
        ui::ProgressPicture& progress = *window.Progress();
        window.Progress()->Start();
        ASSERT_TRUE(ProcessEventsUntil([&] { return progress.Frame() == 2; }));
        ASSERT_TRUE(ProcessEventsUntil([&] { return progress.Frame() == 0; }));
        window.Progress()->Stop();
        EXPECT_FALSE(progress.Running());
    });
}

struct BrokenInstallation {
    const char* what;
    const char* missingSkinFile;
    bool libraryMissing;
};

void PrintTo(const BrokenInstallation& installation, std::ostream* out) {
    *out << installation.what;
}

class BrokenStart : public MainWindowFixture,
                    public ::testing::WithParamInterface<BrokenInstallation> {};

TEST_P(BrokenStart, EndsSilentlyWithExitCodeZero) {
    const std::filesystem::path install = dir_ / "install";
    std::filesystem::create_directories(install / "Skins");
    for (const auto& entry : std::filesystem::directory_iterator(ORVANTIX_BIN_DIR "/Skins")) {
        if (entry.path().filename() != GetParam().missingSkinFile) {
            std::filesystem::copy(entry.path(), install / "Skins" / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
        }
    }
    const std::filesystem::path library =
        GetParam().libraryMissing ? install / "libTarnvel.so" : ORVANTIX_BIN_DIR "/libTarnvel.so";
    bool ran = false;
    const int exitCode = RunProgram(
        {}, [&](MainWindow&) { ran = true; }, install / "orvantix", library);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(tray_->shown);
    EXPECT_TRUE(desktop_->informs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Installations, BrokenStart,
    ::testing::Values(BrokenInstallation{"NoLibrary", "", true},
                      BrokenInstallation{"NoHoverPicture", "main_over.jpg", false},
                      BrokenInstallation{"NoArrowPicture", "Arrow.jpg", false},
                      BrokenInstallation{"NoColourPicture", "main_color1.jpg", false}),
    [](const auto& info) { return std::string(info.param.what); });

// A program that lives in the tray holds no pictures: they are decoded when the window shows and
// let go when it hides, and the window looks the same each time it comes back.
TEST_F(MainWindowTest, PicturesAreHeldOnlyWhileTheWindowShows) {
    PlugKeyboard();
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return ShownWithKeyboard(window); }));
        const QImage first = window.grab().toImage();
        ASSERT_TRUE(window.PicturesLoaded());
        const skin::ImageButton& key = *window.Picture()->Button(kG1);
        // Each button keeps only the piece of a face that lies under it.
        const QImage face(ORVANTIX_BIN_DIR "/Skins/main_normal.jpg");
        EXPECT_EQ(
            key.Pictures().normal.toImage().convertToFormat(QImage::Format_RGB32),
            face.copy(key.geometry().translated(-1, -1)).convertToFormat(QImage::Format_RGB32));

        window.Picture()->Button(id::kCancel)->click();
        ASSERT_FALSE(window.isVisible());
        EXPECT_FALSE(window.PicturesLoaded());
        EXPECT_TRUE(window.Background().isNull());
        EXPECT_TRUE(key.Pictures().normal.isNull());
        EXPECT_TRUE(key.Pictures().hover.isNull());

        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandOpen);
        ASSERT_TRUE(window.isVisible());
        EXPECT_EQ(window.grab().toImage(), first);
        EXPECT_FALSE(key.Pictures().hover.isNull());
    });
}

// The window as a user first sees it: every key and control drawn whole where the skin puts it,
// an unassigned key in the skin's own face.
TEST_F(MainWindowTest, Screenshot) {
    PlugKeyboard();
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return ShownWithKeyboard(window); }));
        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::filesystem::path folder =
            std::filesystem::path(ORVANTIX_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(shot.save(QString::fromStdString((folder / "main.png").string())));

        const auto shown = [&](const QWidget& control) {
            return shot.copy(QRect(control.mapTo(&window, QPoint(0, 0)), control.size()));
        };
        for (const int control : {kKeyA, kG1, id::kApply, id::kProfiles, id::kFirstProfile}) {
            skin::ImageButton& button = *window.Picture()->Button(control);
            EXPECT_EQ(shown(button), button.grab().toImage().convertToFormat(QImage::Format_RGB32))
                << control;
        }
        const skin::ImageButton& key = *window.Picture()->Button(kKeyA);
        EXPECT_EQ(shown(key),
                  key.Pictures().normal.toImage().convertToFormat(QImage::Format_RGB32));
    });
}

}  // namespace
}  // namespace orvantix::test
