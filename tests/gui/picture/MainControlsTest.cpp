// The main controls against a virtual keyboard: what each click leaves in the keyboard's memory
// and in the files, with the window answering all along.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "device/Commands.h"
#include "model/KeyButtonTable.h"
#include "model/KeyImage.h"
#include "model/Lighting.h"
#include "model/ProfileFile.h"
#include "platform/registry/Registry.h"
#include "tests/gui/picture/MainControlsFixture.h"
#include "tests/unit/support/MacroProfiles.h"
#include "ui/picture/KeyPrompt.h"
#include "ui/picture/MainControls.h"

namespace orvantix::test {
namespace {

// WriteAssignments writes four layer-0 assignments (slot A and G1 as keys, slot B disabled, and G1
// in bank B as a key), and the Default prompt is then answered No and Yes in turn, so one test
// covers both the refusal and the clearing.
TEST_F(MainControls, DefaultAnsweredNoChangesNothingAndYesClearsTheProfileAndApplies) {
    RunWithKeyboard([&](MainWindow& window) {
        WriteAssignments(window);
        // ReloadKeys refreshes the window from the keyboard, and the assertion below confirms that
        // slot A really reached block 0 before Default is tried; otherwise a clear could not be
        // told apart from a write that never happened.
        ReloadKeys(window);
        ProcessEventsUntil([] { return true; });
        ASSERT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kKey);
        // Emptied here so that CommandsSent only sees reports caused by the Default clicks.
        Keyboard().ClearReceived();

        // The desktop_ queue supplies the answer to the next question, here No.
        desktop_->answers = {false};
        Click(window, id::kDefault);
        EXPECT_EQ(desktop_->questions.back(), LanguageText("MAIN_PROMPT_DEFAULT"));
        // With No, no write should start, so WriteEnded finds Writes() idle at once and no
        // Control-collection report is sent.
        EXPECT_TRUE(WriteEnded(window));
        EXPECT_TRUE(CommandsSent().empty());
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kKey);

        desktop_->answers = {true};
        Click(window, id::kDefault);
        ASSERT_TRUE(WriteEnded(window));
        const model::KeyAssignmentTable keys = KeyboardKeys(0);
        // Block 0 is read back in layer 0: the three slots written earlier come back as kDefault
        // rather than kKey or kDisabled.
        EXPECT_EQ(keys[kSlotA].type, model::assignment::kDefault);
        EXPECT_EQ(keys[kSlotB].type, model::assignment::kDefault);
        EXPECT_EQ(keys[kSlotG1].type, model::assignment::kDefault);
        // Only the bank shown is cleared.
        EXPECT_EQ(keys[kSlotG1BankB].type, model::assignment::kKey);
        // After the clear, nothing is pending, key A no longer shows as assigned, and the first
        // report-rate button is selected again.
        EXPECT_FALSE(window.ApplyEnabled());
        EXPECT_FALSE(window.Picture()->Button(kKeyA)->IsSelected());
        EXPECT_TRUE(window.Picture()->Button(ui::controls::kReportRateIds[0])->IsSelected());
    });
}

// A report-rate button writes without Apply; the third button (index 2) must leave the value 2 in
// the keyboard's parameters.
TEST_F(MainControls, AReportRateClickWritesTheActiveProfilesRecordAtOnce) {
    RunWithKeyboard([&](MainWindow& window) {
        Click(window, ui::controls::kReportRateIds[2]);
        EXPECT_TRUE(window.Picture()->Button(ui::controls::kReportRateIds[2])->IsSelected());
        EXPECT_FALSE(window.Picture()->Button(ui::controls::kReportRateIds[0])->IsSelected());
        // The write runs in the background, so the firmware byte is polled until it reaches 2
        // instead of being checked straight after the click.
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return Keyboard().WithFirmware([](const vkbd::Firmware& f) {
                return f.Parameters()[model::lighting_byte::kReportRate] == 2;
            });
        }));
        // Nothing else in the record moved.
        Keyboard().WithFirmware([](const vkbd::Firmware& f) {
            // Parameters holds records of kLightingRecordSize bytes; this offset is the same
            // report-rate byte one record further on, which must still be 0.
            EXPECT_EQ(
                f.Parameters()[model::kLightingRecordSize + model::lighting_byte::kReportRate], 0);
        });
    });
}

TEST_F(MainControls, AProfileButtonSwitchesTheKeyboardUnlessItIsActiveAlready) {
    RunWithKeyboard([&](MainWindow& window) {
        // The count is taken before the click so that the wait below needs a new load, not one
        // finished earlier.
        const int loads = window.Lighting().LoadsDone();
        Keyboard().ClearReceived();
        Click(window, id::kFirstProfile);
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; }));
        SettleSession(window);
        for (const int command : CommandsSent()) {
            // The first profile is already active, so clicking it reloads the lighting but must
            // never send kWriteInfo.
            EXPECT_NE(command, device::command::kWriteInfo);
        }

        // kFirstProfile + 2 is the third profile button; both the firmware and the session state
        // must report profile 2 afterwards.
        Click(window, id::kFirstProfile + 2);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Picture()->Button(id::kFirstProfile + 2)->IsSelected(); }));
        EXPECT_FALSE(window.Picture()->Button(id::kFirstProfile)->IsSelected());
        EXPECT_EQ(
            Keyboard().WithFirmware([](const vkbd::Firmware& f) { return f.ActiveProfile(); }), 2);
        EXPECT_EQ(window.Session().State().activeProfile, 2);
    });
}

TEST_F(MainControls, ImportWritesTheMacrosThenBlocks0To2InOneUpdate) {
    RunWithKeyboard([&](MainWindow& window) {
        // Three macros of four steps each, so the import has macros to write before the key
        // tables.
        model::ProfileImage profile = ProfileWithMacros(3, 4);
        // A change in every profile, so that every key table is written.
        for (const std::size_t layer : {0, 1, 2}) {
            profile.keys[model::TableIndex(layer, kSlotA)] = {.type = model::assignment::kMacro,
                                                              .value = 2};
        }
        const std::filesystem::path file = dir_ / "import.fwc";
        const auto bytes = model::EncodeProfileFile(profile).value();
        ASSERT_TRUE(fs::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end())));
        // The file dialog will return this path, so Import reads the file just written.
        desktop_->chosenFiles = {file};
        Keyboard().ClearReceived();

        window.Writes().Import();
        ASSERT_TRUE(WriteEnded(window));

        // Consecutive reports of one command are one phase.
        std::vector<int> phases;
        for (const int command : CommandsSent()) {
            // Runs are collapsed: commands R,R,B,W,W,K,K,K,E become the phases R,B,W,K,E.
            if (phases.empty() || phases.back() != command) {
                phases.push_back(command);
            }
        }
        // The keyboard's contents are known from its arrival: one look at the macro area's header
        // is enough before the update.
        ASSERT_GE(phases.size(), 5u);
        // One macro read, then a single begin/end update that wraps the macro write and the
        // key-table writes, in that order.
        EXPECT_EQ(std::vector<int>(phases.begin(), phases.begin() + 5),
                  (std::vector<int>{device::command::kReadMacros, device::command::kBeginUpdate,
                                    device::command::kWriteMacros, device::command::kWriteKeyTable,
                                    device::command::kEndUpdate}));
        std::vector<int> blocks;
        for (const auto& report : Keyboard().Received()) {
            // The command byte is tested on every received report, whatever its collection.
            if (report.bytes[device::report_byte::kCommand] == device::command::kWriteKeyTable) {
                // The 16-bit offset is rebuilt from its two bytes (low | high << 8) and divided by
                // kBlockStride; an offset of two strides plus a few bytes gives block 2.
                const int block = (report.bytes[device::report_byte::kOffsetLow] |
                                   report.bytes[device::report_byte::kOffsetHigh] << 8) /
                                  device::kBlockStride;
                // Each run of writes to one block is counted once, so {0, 1, 2} means each block
                // was written in a single run, in ascending order.
                if (blocks.empty() || blocks.back() != block) {
                    blocks.push_back(block);
                }
            }
        }
        EXPECT_EQ(blocks, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(KeyboardKeys(1)[kSlotA].type, model::assignment::kMacro);
        // Apply is disabled afterwards because the imported profile is now on the keyboard.
        EXPECT_FALSE(window.ApplyEnabled());
    });
}

TEST_F(MainControls, ExportWritesTheEditingCopyToTheChosenFile) {
    RunWithKeyboard([&](MainWindow& window) {
        // Edit changes only the editing copy and enables Apply; Export must save this unapplied
        // state.
        Edit(window, kSlotA, {.type = model::assignment::kKey, .value = 0x30});
        const std::filesystem::path file = dir_ / "export.fwc";
        desktop_->chosenFiles = {file};
        window.Writes().Export();
        SettleSession(window);
        // The exported bytes are decoded with the same codec used for import, and slot A must
        // carry the edited code 0x30.
        const std::string bytes = ReadText(file);
        const auto exported =
            model::DecodeProfileFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(exported);
        EXPECT_EQ(exported->keys[model::TableIndex(0, kSlotA)].value, 0x30u);

        // A target that is no file is refused with its reason, in one box.
        desktop_->chosenFiles = {dir_.path()};
        window.Writes().Export();
        // The box appears asynchronously, so the test waits for it before reading its text.
        ASSERT_TRUE(ProcessEventsUntil([&] { return !desktop_->informs.empty(); }));
        EXPECT_TRUE(desktop_->informs.back().text.contains("not a regular file"));
    });
}

TEST_F(MainControls, ApplyWithoutChangesSendsNothing) {
    RunWithKeyboard([&](MainWindow& window) {
        Keyboard().ClearReceived();
        ASSERT_FALSE(window.ApplyEnabled());
        bool done = false;
        // The slot records the flag carried by Applied; with nothing to apply, Applied(true) has
        // already arrived by the time Apply() returns, before any event processing.
        QObject::connect(&window.Writes(), &ui::WritesController::Applied,
                         [&](bool applied) { done = applied; });
        window.Writes().Apply();
        EXPECT_TRUE(done);
        SettleSession(window);
        // No command reaches the keyboard when Apply has nothing to write.
        EXPECT_TRUE(CommandsSent().empty());
    });
}

// Users click Apply after every small change: with the macro area full, one changed key costs the
// key table and its check, not the macros, from the click until the keyboard is quiet.
TEST_F(MainControls, ApplyOfOneKeyWithAFullMacroAreaTakesAtMost40Reports) {
    RunWithKeyboard([&](MainWindow& window) {
        // 50 macros of 75 steps each fill the macro area; the first Apply writes all of them so
        // that the second starts from a keyboard that already matches.
        GiveMacros(window, 50, 75);
        Click(window, id::kApply);
        ASSERT_TRUE(WriteEnded(window));
        ASSERT_FALSE(window.ApplyEnabled());
        // Settling before the edit and the clearing keeps the traffic of the first Apply out of
        // the count below.
        SettleSession(window);

        Edit(window, kSlotA, {.type = model::assignment::kKey, .value = 0x30});
        Keyboard().ClearReceived();
        Click(window, id::kApply);
        ASSERT_TRUE(WriteEnded(window));
        SettleSession(window);
        EXPECT_FALSE(window.ApplyEnabled());
        // The bound of 40 leaves room for the key table and its check, but not for a rewrite of
        // the macros.
        EXPECT_LE(Keyboard().ReceivedCount(), 40u);
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].value, 0x30u);
    });
}

// While Apply runs the profile buttons are disabled; the active one must still look chosen and
// the other two must not.
TEST_F(MainControls, WhileApplyRunsOnlyTheActiveProfileLooksChosen) {
    RunWithKeyboard([&](MainWindow& window) {
        GiveMacros(window, 40, 75);
        // Each answer is delayed by 1 ms so that Apply lasts long enough for the buttons to be
        // examined while it runs.
        Keyboard().SetAnswerDelay(std::chrono::milliseconds(1));
        // A pixel 4 px in from the left edge, at half height, is where the button's face shows
        // chosen or not chosen.
        const auto edgeOf = [&](int profile) {
            auto& button = *window.Picture()->Button(id::kFirstProfile + profile);
            const QImage face = button.grab().toImage();
            return face.pixelColor(4, face.height() / 2);
        };
        // Shown, the window loads its pictures at its first paint.
        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandOpen);
        // Grabbing the window forces its first paint, which loads the pictures the colour checks
        // depend on.
        window.grab();
        ASSERT_TRUE(window.PicturesLoaded());
        // The colour of an unchosen, enabled button is captured before Apply disables the profile
        // buttons.
        const QColor unchosenEnabled = edgeOf(1);
        Click(window, id::kApply);
        // Asserting the disabled state proves the checks below are made while the write is still
        // running.
        ASSERT_FALSE(window.Picture()->Button(id::kFirstProfile + 1)->isEnabled());
        const QColor chosen = edgeOf(0);
        EXPECT_NE(edgeOf(1), chosen);
        EXPECT_NE(edgeOf(2), chosen);
        // The two unchosen buttons must look alike and differ from the active one, even though all
        // three are disabled.
        EXPECT_EQ(edgeOf(1), edgeOf(2));
        ASSERT_TRUE(WriteEnded(window));
        // Once the write ends, the unchosen buttons return to their enabled look.
        EXPECT_EQ(edgeOf(1), unchosenEnabled);
    });
}

// Without a keyboard the profile file is saved, Apply stays enabled and one box says why.
TEST_F(MainControls, ApplyWithoutAKeyboardKeepsTheChangesAndSaysWhy) {
    RunWithKeyboard([&](MainWindow& window) {
        Keyboard().Unplug();
        // The unplug is only complete once the session reports zero devices; Apply is clicked
        // after that.
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Session().State().deviceCount == 0; }));
        Edit(window, kSlotA, {.type = model::assignment::kKey, .value = 0x30});

        Click(window, id::kApply);
        ASSERT_TRUE(WriteEnded(window));

        // With no keyboard, the change stays pending and the Apply button stays clickable.
        EXPECT_TRUE(window.ApplyEnabled());
        EXPECT_TRUE(window.Picture()->Button(id::kApply)->isEnabled());
        const std::string saved = ReadText(window.Store().WorkingProfileFile());
        const auto file =
            model::DecodeProfileFile(std::vector<std::uint8_t>(saved.begin(), saved.end()));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->keys[model::TableIndex(0, kSlotA)].value, 0x30u);
        // A single box, whose text contains the no-keyboard message.
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_TRUE(desktop_->informs[0].text.contains(LanguageText("DEVICE_ERROR_NO_KEYBOARD")))
            << desktop_->informs[0].text.toStdString();
    });
}

// A keyboard pulled out while Apply writes to it: the change stays unapplied, the working file
// stays whole, and the window went on answering meanwhile.
TEST_F(MainControls, AKeyboardUnpluggedDuringApplyLeavesTheChangesPending) {
    RunWithKeyboard([&](MainWindow& window) {
        GiveMacros(window, 40, 75);
        Keyboard().SetAnswerDelay(std::chrono::milliseconds(1));
        Keyboard().ClearReceived();

        Click(window, id::kApply);
        // Right after the click, the progress indicator runs and Default is disabled, so the click
        // returned without waiting for the write.
        EXPECT_TRUE(window.Progress()->Running());
        EXPECT_FALSE(window.Picture()->Button(id::kDefault)->isEnabled());
        // Waiting for more than 20 reports makes the unplug land in the middle of the macro write.
        ASSERT_TRUE(ProcessEventsUntil([&] { return Keyboard().ReceivedCount() > 20; }));
        Keyboard().Unplug();
        ASSERT_TRUE(WriteEnded(window));

        EXPECT_TRUE(window.ApplyEnabled());
        EXPECT_FALSE(window.Progress()->Running());
        EXPECT_TRUE(window.Picture()->Button(id::kDefault)->isEnabled());
        const std::string saved = ReadText(window.Store().WorkingProfileFile());
        const auto file =
            model::DecodeProfileFile(std::vector<std::uint8_t>(saved.begin(), saved.end()));
        ASSERT_TRUE(file);
        // The working file still decodes whole and keeps all 40 macros, even though the write to
        // the keyboard broke off.
        EXPECT_EQ(file->macros.size(), 40u);
    });
}

TEST_F(MainControls, ExitWithUnappliedChangesOffersToApplyThem) {
    RunWithKeyboard([&](MainWindow& window) {
        Edit(window, kSlotA, {.type = model::assignment::kKey, .value = 0x30});
        // Cancel on the three-way question keeps the window open and applies nothing.
        desktop_->threeWayAnswers = {ui::Desktop::Answer::Cancel};
        Click(window, id::kClose);
        EXPECT_EQ(desktop_->questions.back(), LanguageText("MAIN_PROMPT_EXIT_APPLY"));
        EXPECT_FALSE(window.Exiting());

        desktop_->threeWayAnswers = {ui::Desktop::Answer::Yes};
        Click(window, id::kClose);
        // Yes applies first and then exits, so the wait covers the write, and slot A reaches the
        // keyboard as a key.
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Exiting(); }));
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kKey);
    });
}

TEST_F(MainControls, ExitWithoutApplyingLeavesTheKeyboardAsItWas) {
    RunWithKeyboard([&](MainWindow& window) {
        Edit(window, kSlotA, {.type = model::assignment::kKey, .value = 0x30});
        desktop_->threeWayAnswers = {ui::Desktop::Answer::No};
        // The tray's Exit command, answered No, exits at once without writing: slot A is still
        // kDefault on the keyboard.
        emit window.Tray().CommandChosen(ui::TrayIcon::kCommandExit);
        EXPECT_TRUE(window.Exiting());
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kDefault);
    });
}

// Flip makes F1..F4 usable or not and is remembered; the links open the site, the help page and
// the folder of the user's files.
TEST_F(MainControls, FlipAndTheLinks) {
    RunWithKeyboard([&](MainWindow& window) {
        constexpr int kF1 = 1010;
        ASSERT_TRUE(window.Picture()->Button(kF1)->isEnabled());
        Click(window, id::kFlipRight);
        EXPECT_FALSE(window.Picture()->Button(kF1)->isEnabled());
        // Flip is read back from the registry file under dir_/config, where it must be stored as
        // "1".
        registry::RegistryStore settings(dir_ / "config" / "registry.txt");
        EXPECT_EQ(
            settings.ReadString("Software\\Orvantix_Corvale\\Orvantix\\PROFILES", "Flip").value,
            "1");
        Click(window, id::kFlipLeft);
        EXPECT_TRUE(window.Picture()->Button(kF1)->isEnabled());

        // The three links are clicked in order, so desktop_->urls holds the site, the help page
        // and the user folder in that order.
        for (const int link : {id::kLinkSite, id::kLinkHelp, id::kLinkFolder}) {
            Click(window, link);
        }
        ASSERT_EQ(desktop_->urls.size(), 3u);
        EXPECT_EQ(desktop_->urls[0].scheme(), "https");
        EXPECT_TRUE(desktop_->urls[1].toLocalFile().endsWith("index.html"));
        // The folder link must point to the user folder under DataHome().
        EXPECT_EQ(desktop_->urls[2].toLocalFile().toStdString(),
                  (DataHome() / paths::kUserFolderName).string());
    });
}

TEST(KeyPrompt, NamesTheKeyAndWhatItWasGiven) {
    // The lookup returns "?" for any key not in the map, so an unexpected key shows up in a failed
    // comparison.
    const model::TextLookup text = [](std::string_view key) {
        const std::map<std::string_view, std::string> texts{{"KEY_PROMPT_SET", " → "},
                                                            {"KEY_PROMPT_SINGLE", "Key ("},
                                                            {"KEY_PROMPT_MACRO", "Macro ("},
                                                            {"KEY_PROMPT_MEDIA", "Multimedia ("},
                                                            {"KEY_PROMPT_FUNCTION", "Function ("},
                                                            {"FUNC_KEY_DESC3", "Copy"},
                                                            {"KEY_B", "B"},
                                                            {"KEY_MUTE", "Mute"}};
        const auto found = texts.find(key);
        return found == texts.end() ? std::string("?") : found->second;
    };
    model::MacroList macros(1);
    macros[0].name = u"Fire";
    macros[0].id = 4;
    namespace a = model::assignment;
    struct Case {
        model::KeyAssignment assignment;
        std::string text;
        bool assigned;
    };
    // Each case gives the expected prompt text and whether it counts as assigned; only the empty
    // assignment gives the bare name "A" and false.
    const Case cases[] = {
        {{}, "A", false},
        {{.type = a::kKey, .value = 0x30},
         "A → Key (" + model::KeyNameByCode(0x30, text) + ")",
         true},
        {{.type = a::kMacro, .value = 4}, "A → Macro (Fire)", true},
        {{.type = a::kMacro, .value = 9}, "A → Macro ()", true},
        {{.type = a::kFunction, .value = 2}, "A → Function (Copy)", true},
        {{.type = a::kDisabled}, "A → ", true},
    };
    for (const Case& c : cases) {
        const ui::KeyPrompt prompt = ui::KeyPromptText("A", c.assignment, macros, text);
        EXPECT_EQ(prompt.text, c.text);
        EXPECT_EQ(prompt.assigned, c.assigned);
    }
    // GKeyName counts from zero, so index 8 names G9.
    EXPECT_EQ(ui::GKeyName(8), "G9");
}

// The window with assigned keys, one key's tooltip and the busy indicator turning.
TEST_F(MainControls, Screenshot) {
    RunWithKeyboard(
        [&](MainWindow& window) {
            WriteAssignments(window);
            ReloadKeys(window);
            ASSERT_TRUE(
                ProcessEventsUntil([&] { return window.Picture()->Button(kKeyA)->IsSelected(); }));
            ASSERT_TRUE(window.Picture()->Button(kG1)->IsSelected());
            // The busy indicator is started, and the wait until frame 3 leaves it partway through
            // its turn in the picture.
            window.Progress()->Start();
            ProcessEventsUntil([&] { return window.Progress()->Frame() == 3; });

            skin::ImageButton& key = *window.Picture()->Button(kKeyA);
            EXPECT_TRUE(key.toolTip().contains("→")) << key.toolTip().toStdString();
            const QPoint at = key.mapToGlobal(key.rect().center());
            QToolTip::showText(at, key.toolTip(), &key);
            QImage shot = window.grab().toImage();
            // A tooltip is its own top-level widget and does not appear in window.grab(), so each
            // visible one is painted onto the shot at its position mapped into window coordinates.
            for (QWidget* tip : QApplication::topLevelWidgets()) {
                if (tip->inherits("QTipLabel") && tip->isVisible()) {
                    QPainter painter(&shot);
                    painter.drawPixmap(window.mapFromGlobal(tip->pos()), tip->grab());
                }
            }
            const std::filesystem::path folder =
                std::filesystem::path(ORVANTIX_BUILD_DIR) / "screenshots";
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(shot.save(QString::fromStdString((folder / "main_controls.png").string())));
        },
        {});
}

}  // namespace
}  // namespace orvantix::test
