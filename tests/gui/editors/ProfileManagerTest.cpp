// The profile manager and the profile switch in the running window, against a virtual keyboard.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "device/Commands.h"
#include "model/KeyAssignment.h"
#include "model/KeyImage.h"
#include "tests/gui/window/MainWindowFixture.h"
#include "ui/controls/ReportList.h"
#include "ui/editors/KeyAssignmentDialog.h"
#include "ui/editors/ProfileManagerDialog.h"
#include "ui/keyboard/KeyboardController.h"
#include "ui/picture/MainControls.h"
#include "vkbd/Firmware.h"

namespace orvantix::test {
namespace {

using ui::MainWindow;
using ui::editors::ProfileManagerDialog;
namespace id = ui::controls::id;
namespace profile_id = ui::editors::profile_id;

// Drives the profile manager dialog and the profile buttons of a running MainWindow against the
// fixture's virtual keyboard. Each test then checks both the window state and what the firmware
// holds or was sent. The helpers read the firmware's active profile and key tables, and count the
// control reports received since the last ClearReceived. They also edit slot kSlotA of the editing
// copy under its lock, and pump the Qt event loop either for a fixed time or until a condition
// holds. Questions and notices go to desktop_, whose answers some tests queue in advance.
constexpr std::size_t kSlotA = 0x1E;
// This is the control id of the A key's button on the main picture; clicking it opens the key
// assignment dialog.
constexpr int kKeyA = 1058;

class ProfileManager : public MainWindowFixture {
protected:
    std::uint8_t KeyboardProfile() {
        // Starts at 0xFF, a profile number no test expects, so a reading that never happened
        // cannot pass as profile 0, 1 or 2.
        std::uint8_t active = 0xFF;
        Keyboard().WithFirmware([&](const vkbd::Firmware& f) { active = f.ActiveProfile(); });
        return active;
    }

    // Layer 0 of key table `block` as the keyboard holds it.
    model::KeyAssignment KeyboardSlot(std::size_t block, std::size_t slot) {
        // A fresh table is filled by decoding the firmware's table for `block` against its default
        // table into layer 0, and the one slot is returned. The block is the profile's table, as
        // the check after editing profile 1 reads block 1.
        model::KeyAssignmentTable keys = model::FreshKeyAssignmentTable();
        Keyboard().WithFirmware([&](const vkbd::Firmware& firmware) {
            model::DecodeKeyTable(firmware.KeyTableOf(block), firmware.DefaultKeyTable(), keys, 0);
        });
        return keys[slot];
    }

    std::size_t CommandsSent(std::uint8_t command) {
        std::size_t sent = 0;
        // Received accumulates every report since the last ClearReceived, so tests clear it just
        // before the step whose commands they count.
        for (const auto& report : Keyboard().Received()) {
            if (report.collection == vkbd::Collection::Control &&
                report.bytes[device::report_byte::kCommand] == command) {
                ++sent;
            }
        }
        return sent;
    }

    static model::KeyAssignment EditingSlot(MainWindow& window, std::int32_t profile) {
        model::ProfileCopy& editing = window.Store().EditingCopy();
        // The editing copy is read only while its lock is held, and the slot read is A's slot in
        // the given profile's table.
        const auto lock = editing.Take();
        return editing.Image().keys[model::TableIndex(static_cast<std::size_t>(profile), kSlotA)];
    }

    static void EditKeyA(MainWindow& window) {
        {
            model::ProfileCopy& editing = window.Store().EditingCopy();
            const auto lock = editing.Take();
            const auto profile =
                static_cast<std::size_t>(window.Session().State().activeProfile.load());
            editing.Image().keys[model::TableIndex(profile, kSlotA)] = {
                .type = model::assignment::kKey, .value = 0x30};
        }
        window.SetApplyEnabled(true);
    }

    // Lets whatever was posted run its course.
    static void Settle() {
        QElapsedTimer timer;
        timer.start();
        // Runs events for 200 ms in slices of up to 20 ms. It is used where a test must show that
        // nothing more happens, since there is no condition to wait for.
        while (timer.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    static ProfileManagerDialog& Open(MainWindow& window) {
        // The Profiles button opens the dialog, which must then report being open exactly once.
        window.Picture()->Button(id::kProfiles)->click();
        ProfileManagerDialog* dialog = window.ProfileDialog();
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->OpenCount(), 1);
        return *dialog;
    }

    static bool SwitchTo(MainWindow& window, int profile) {
        window.SelectOnboardProfile(profile);
        // Returns true once the session reports the new active profile, and false if
        // ProcessEventsUntil gives up first.
        return ProcessEventsUntil(
            [&] { return window.Session().State().activeProfile == profile; });
    }
};

TEST_F(ProfileManager, OpensOnTheActiveProfileAndCancelLeavesTheKeyboardAlone) {
    RunWithKeyboard([&](MainWindow& window) {
        ASSERT_TRUE(SwitchTo(window, 1));
        // The switch to profile 1 happens before clearing, so the WriteInfo count at the end
        // covers only what the dialog did.
        Keyboard().ClearReceived();
        ProfileManagerDialog& dialog = Open(window);
        // The dialog shows three rows with the active one checked. Apply stays off until another
        // row is checked.
        EXPECT_EQ(dialog.List().rowCount(), 3);
        EXPECT_EQ(dialog.CheckedRow(), 1);
        EXPECT_EQ(dialog.List().item(0, 1)->text().toStdString(),
                  window.Store().WorkingProfileFile().stem().string());
        EXPECT_FALSE(dialog.Button(profile_id::kApply)->isEnabled());

        // Checking row 2 only marks a pending change. Cancel must drop it, leaving the keyboard on
        // profile 1 with no WriteInfo sent.
        dialog.CheckRow(2);
        EXPECT_EQ(dialog.CheckedRow(), 2);
        EXPECT_TRUE(dialog.PendingChange());
        dialog.Button(profile_id::kCancel)->click();
        Settle();
        EXPECT_EQ(dialog.OpenCount(), 0);
        EXPECT_EQ(KeyboardProfile(), 1);
        EXPECT_EQ(CommandsSent(device::command::kWriteInfo), 0u);
    });
}

// The skin's pressed picture doubles as the disabled one: a disabled Apply must not look pressed
// (nor chosen), and it turns to its normal face when there is something to apply.
TEST_F(ProfileManager, ADisabledApplyLooksDimmedNotPressed) {
    RunWithKeyboard([&](MainWindow& window) {
        ProfileManagerDialog& dialog = Open(window);
        dialog.grab();  // its pictures come with its first paint
        skin::ImageButton& apply = *dialog.Button(profile_id::kApply);
        ASSERT_FALSE(apply.isEnabled());
        // The button's faces are grabbed disabled, enabled and held down, and each pair must
        // differ.
        const QImage disabled = apply.grab().toImage();
        dialog.CheckRow(2);
        ASSERT_TRUE(apply.isEnabled());
        const QImage enabled = apply.grab().toImage();
        apply.setDown(true);
        const QImage pressed = apply.grab().toImage();
        apply.setDown(false);
        EXPECT_NE(disabled, pressed);
        EXPECT_NE(enabled, pressed);
        EXPECT_NE(disabled, enabled);
        dialog.Button(profile_id::kCancel)->click();
        Settle();
    });
}

TEST_F(ProfileManager, ApplyMakesTheCheckedProfileActiveAndReloadsTheEditingCopy) {
    RunWithKeyboard([&](MainWindow& window) {
        EditKeyA(window);
        ProfileManagerDialog& dialog = Open(window);
        // The window starts on profile 0, where EditKeyA wrote. Apply switches to row 2, and the
        // wait ends when the dialog's switch is over.
        EXPECT_EQ(dialog.CheckedRow(), 0);
        dialog.CheckRow(2);
        dialog.Button(profile_id::kApply)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.Switching(); }));
        EXPECT_EQ(KeyboardProfile(), 2);
        EXPECT_EQ(window.Session().State().activeProfile, 2);
        // The edit of profile 0 is gone: the editing copy is what the keyboard holds.
        EXPECT_EQ(EditingSlot(window, 0).type, model::assignment::kDefault);
        EXPECT_FALSE(window.ApplyEnabled());
        EXPECT_FALSE(dialog.PendingChange());
        // The Profiles button's tooltip is the PROFILE_TIP text followed by the working profile
        // file's stem.
        EXPECT_EQ(window.Picture()->Button(id::kProfiles)->toolTip(),
                  LanguageText("PROFILE_TIP") +
                      QString::fromStdString(window.Store().WorkingProfileFile().stem().string()));
        dialog.Button(profile_id::kOk)->click();
        EXPECT_EQ(dialog.OpenCount(), 0);
    });
}

TEST_F(ProfileManager, AProfileButtonSettlesUnappliedChangesFirst) {
    RunWithKeyboard([&](MainWindow& window) {
        // No: the changes are dropped and the working file's assignments come back.
        EditKeyA(window);
        window.Picture()->Button(id::kFirstProfile + 1)->click();
        // Exactly one question is asked, with the PROFILE_SELECT_PROMPT text, and no answer is
        // queued for it.
        ASSERT_EQ(desktop_->questions.size(), 1u);
        EXPECT_EQ(desktop_->questions[0], LanguageText("PROFILE_SELECT_PROMPT"));
        ASSERT_TRUE(ProcessEventsUntil([&] { return KeyboardProfile() == 1; }));
        EXPECT_FALSE(window.ApplyEnabled());
        EXPECT_EQ(EditingSlot(window, 0).type, model::assignment::kDefault);
        EXPECT_EQ(KeyboardSlot(0, kSlotA).type, model::assignment::kDefault);

        // Yes: they are written to the profile active until now, then the keyboard switches.
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return window.Session().State().activeProfile == 1; }));
        EditKeyA(window);
        desktop_->answers.push_back(true);
        window.Picture()->Button(id::kFirstProfile + 2)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return KeyboardProfile() == 2; }));
        // The edit reached profile 1's table on the keyboard before the switch to profile 2.
        EXPECT_EQ(KeyboardSlot(1, kSlotA),
                  (model::KeyAssignment{.type = model::assignment::kKey, .value = 0x30}));
        EXPECT_FALSE(window.ApplyEnabled());
    });
}

// The active profile's button only loads its lighting: nothing is asked, and the edits stay.
TEST_F(ProfileManager, TheActiveProfilesButtonKeepsUnappliedChanges) {
    RunWithKeyboard([&](MainWindow& window) {
        EditKeyA(window);
        // Loads are counted before the click, so the wait sees this load and not an earlier one.
        const int loads = window.Lighting().LoadsDone();
        window.Picture()->Button(id::kFirstProfile)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; }));
        EXPECT_TRUE(desktop_->questions.empty());
        EXPECT_TRUE(window.ApplyEnabled());
        EXPECT_NE(EditingSlot(window, 0).type, model::assignment::kDefault);
        EXPECT_EQ(KeyboardProfile(), 0);
    });
}

TEST_F(ProfileManager, TheSwitchIsRefusedWhileAKeyIsBeingAssigned) {
    RunWithKeyboard([&](MainWindow& window) {
        // Clicking key A opens the key assignment dialog. While it is open, the switch returns
        // false and shows one notice, and the keyboard stays on profile 0.
        window.Picture()->Button(kKeyA)->click();
        ASSERT_NE(window.KeyAssignment(), nullptr);
        EXPECT_FALSE(window.SelectOnboardProfile(2));
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_EQ(desktop_->informs[0].text, LanguageText("PROFILE_SEELCT_PROMPT2"));
        window.KeyAssignment()->CloseKeyAssignmentIfOpen();
        EXPECT_EQ(KeyboardProfile(), 0);
    });
}

TEST_F(ProfileManager, ACheckedFourthRowIsRefusedAndNothingIsWritten) {
    RunWithKeyboard([&](MainWindow& window) {
        // The chooser will return Other.fwc in the test folder. Load adds it as a fourth row
        // showing its stem and its folder with a trailing separator.
        const std::filesystem::path other = dir_ / "Other.fwc";
        desktop_->chosenFiles.push_back(other);
        ProfileManagerDialog& dialog = Open(window);
        dialog.Button(profile_id::kLoad)->click();
        ASSERT_EQ(dialog.List().rowCount(), 4);
        EXPECT_EQ(dialog.List().item(3, 1)->text(), "Other");
        EXPECT_EQ(dialog.List().item(3, 2)->text().toStdString(), dir_.path().string() + "/");
        dialog.CheckRow(3);
        EXPECT_EQ(dialog.CheckedRow(), 3);
        // A picture of the dialog with the fourth row checked is kept under the build's
        // screenshots.
        const std::filesystem::path folder =
            std::filesystem::path(ORVANTIX_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "profiles.png").string())));

        Keyboard().ClearReceived();
        // Clicking OK with a row that is not on the keyboard shows one notice and keeps the dialog
        // open with the change pending. Nothing is sent, even after Settle.
        dialog.Button(profile_id::kOk)->click();
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_EQ(desktop_->informs[0].text, LanguageText("PROFILE_ROW_NOT_ONBOARD"));
        EXPECT_EQ(dialog.OpenCount(), 1);
        EXPECT_TRUE(dialog.PendingChange());
        Settle();
        EXPECT_TRUE(Keyboard().Received().empty());
        EXPECT_EQ(KeyboardProfile(), 0);
        dialog.Button(profile_id::kCancel)->click();
    });
}

// Every file chooser starts where its file is expected: import and export with "*.fwc", Add in the
// user data folder with the new profile's name, Load there with "*.fwc".
TEST_F(ProfileManager, FileChoosersStartWithTheirNameAndFolder) {
    RunWithKeyboard([&](MainWindow& window) {
        // The four choosers open in the order import, export, Add, Load, matching the expected
        // list.
        window.Writes().Import();
        window.Writes().Export();
        ProfileManagerDialog& dialog = Open(window);
        dialog.Button(profile_id::kAdd)->click();
        dialog.Button(profile_id::kLoad)->click();
        const std::filesystem::path data = window.Paths().userDataFolder;
        EXPECT_EQ(desktop_->chooserStarts,
                  (std::vector<std::filesystem::path>{
                      "*.fwc", "*.fwc", data.string() + LanguageText("PROFILE_NEW").toStdString(),
                      data / "*.fwc"}));
        dialog.Button(profile_id::kCancel)->click();
    });
}

TEST_F(ProfileManager, DeleteRemovesTheSelectedRowOnly) {
    RunWithKeyboard([&](MainWindow& window) {
        ProfileManagerDialog& dialog = Open(window);
        // With no row selected, Delete removes nothing and marks no change.
        dialog.Button(profile_id::kDelete)->click();
        EXPECT_EQ(dialog.List().rowCount(), 3);
        EXPECT_FALSE(dialog.PendingChange());
        dialog.List().selectRow(1);
        dialog.Button(profile_id::kDelete)->click();
        EXPECT_EQ(dialog.List().rowCount(), 2);
        EXPECT_TRUE(dialog.PendingChange());
        dialog.Button(profile_id::kCancel)->click();
    });
}

TEST_F(ProfileManager, TheProfilesButtonNamesTheDefaultWhileTheProfileIsUnknown) {
    // Started without a keyboard, the Profiles button shows the default profile name. It changes
    // only once a keyboard is plugged and the working profile file is known.
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        const auto& button = *window.Picture()->Button(id::kProfiles);
        EXPECT_EQ(button.text(), LanguageText("DEFAULT_PROFILE_NAME"));
        EXPECT_EQ(button.toolTip(),
                  LanguageText("PROFILE_TIP") + LanguageText("DEFAULT_PROFILE_NAME"));

        PlugKeyboard();
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return button.text().toStdString() ==
                   window.Store().WorkingProfileFile().stem().string();
        }));
    });
}

}  // namespace
}  // namespace orvantix::test
