// The button menu's restore of a backup and the window's checked writes, against a virtual
// keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "device/Commands.h"
#include "model/Backups.h"
#include "model/WriteSettings.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/Registry.h"
#include "tests/gui/picture/MainControlsFixture.h"
#include "ui/desktop/BackupListDialog.h"
#include "ui/writes/RestoreController.h"

namespace orvantix::test {
namespace {

// Adds helpers that build a history of backups and read it back in two ways: straight from the
// backups folder (Backups) or through the keyboard session (List and Rows), which also gives each
// row's shown text.
class Restore : public MainControls {
protected:
    // Three backups: the factory state the arrival read, then two more states the keyboard was
    // given elsewhere and read at arrivals.
    void KeepThreeBackups(MainWindow& window) {
        WriteAssignments(window);
        Arrive(window);
        // This edit differs from what WriteAssignments wrote, so the keyboard ends up in a third
        // state and the next arrival has something new to back up.
        Edit(window, kSlotB, {.type = model::assignment::kKey, .value = 0x1E});
        ASSERT_NO_FATAL_FAILURE(WriteEditingCopy(window));
        Arrive(window);
        ASSERT_EQ(Backups(window).size(), 3u);
    }
    // Reloading the keys plays the part of an arrival, which is when the keyboard's state is read
    // and kept as a backup.
    static void Arrive(MainWindow& window) { ReloadKeys(window); }
    // Reads the folder directly, without the session, and keeps only the backup entries of the
    // listing.
    static std::vector<model::Backup> Backups(MainWindow& window) {
        return model::ListBackups(window.Store().BackupFolder()).backups;
    }
    static model::BackupList List(MainWindow& window) {
        // Waits for the session's reply; when none comes, an empty BackupList is returned, so Rows
        // is empty too.
        const auto listed = session::Await<model::BackupList>(
            [&](auto reply) { window.Session().ListBackups(std::move(reply)); });
        return listed ? listed->value : model::BackupList{};
    }
    static std::vector<model::BackupRow> Rows(MainWindow& window) { return List(window).rows; }
    // Writes 0 to the verify-writes value in the registry file under the test's own folder; it is
    // called before RunWithKeyboard so the window reads it at start.
    void TurnVerificationOff() {
        registry::RegistryStore settings(dir_ / "config" / "registry.txt");
        ASSERT_TRUE(
            settings.WriteDword(paths::AppProfileKey() + std::string(model::kWriteSettingsSection),
                                model::kVerifyWritesValue, 0));
    }
};

TEST_F(Restore, TheChosenBackupIsWrittenLikeAnImportAfterAQuestion) {
    RunWithKeyboard([&](MainWindow& window) {
        KeepThreeBackups(window);

        // Cancelled, then answered No: nothing is written.
        window.Restore().ShowBackups();
        // Waiting for the first list keeps its round apart from the choice and answer queued next,
        // which only the second ShowBackups consumes.
        ASSERT_TRUE(ProcessEventsUntil([&] { return desktop_->backupLists.size() == 1; }));
        // Row 2 is the oldest backup, the factory state the first arrival read; row 0 is the
        // newest.
        desktop_->chosenBackups = {2};
        desktop_->answers = {false};
        window.Restore().ShowBackups();
        ASSERT_TRUE(ProcessEventsUntil([&] { return desktop_->questions.size() == 1; }));
        // The question names when the chosen backup was taken, as the session's row 2 reports it.
        EXPECT_TRUE(desktop_->questions.back().contains(ui::BackupTakenText(Rows(window)[2])));
        EXPECT_TRUE(WriteEnded(window));
        // After the No, slot A still holds the key that WriteAssignments gave it.
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kKey);

        const ui::BackupChoice& list = desktop_->backupLists.back();
        ASSERT_EQ(list.rows.size(), 3);
        // Row 0's second column says it matches the keyboard, because the newest backup was read
        // from the keyboard as it is now.
        EXPECT_EQ(list.rows[0][1], LanguageText("BACKUP_SAME"));
        EXPECT_EQ(list.rows[2][1].toStdString(), "profile 1 keys: 4");

        desktop_->chosenBackups = {2};
        desktop_->answers = {true};
        window.Restore().ShowBackups();
        ASSERT_TRUE(ProcessEventsUntil([&] { return desktop_->questions.size() == 2; }));
        ASSERT_TRUE(WriteEnded(window));
        // Both edited slots are back to the factory defaults, so the whole factory backup was
        // written.
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kDefault);
        EXPECT_EQ(KeyboardKeys(0)[kSlotB].type, model::assignment::kDefault);
        // Apply is disabled because the editing copy now matches what the keyboard holds.
        EXPECT_FALSE(window.ApplyEnabled());
        EXPECT_TRUE(desktop_->informs.empty());
        // What the keyboard held before the restore was the newest backup already.
        EXPECT_EQ(Backups(window).size(), 3u);
    });
}

// A keyboard that acknowledges writes and keeps its old bytes: Apply and import say which block
// it did not keep and stay unapplied.
TEST_F(Restore, AWriteTheKeyboardDidNotKeepFailsAndApplyStaysEnabled) {
    RunWithKeyboard([&](MainWindow& window) {
        Edit(window, kSlotA, {.type = model::assignment::kDisabled});
        window.Writes().Apply();
        ASSERT_TRUE(WriteEnded(window));
        ASSERT_FALSE(window.ApplyEnabled());

        // From here the keyboard acknowledges each write without keeping it, so only reading the
        // table back shows the failure.
        Keyboard().ForgetWrites(-1);
        Edit(window, kSlotB, {.type = model::assignment::kDisabled});
        window.Writes().Apply();
        ASSERT_TRUE(WriteEnded(window));
        // Apply stays enabled because the edit never reached the keyboard's memory.
        EXPECT_TRUE(window.ApplyEnabled());
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_TRUE(desktop_->informs.back().text.contains(
            "the keyboard did not keep the key table of profile 1"))
            << desktop_->informs.back().text.toStdString();

        // The import dialog will return the first backup file in the folder listing.
        desktop_->chosenFiles = {Backups(window).front().file};
        Edit(window, kSlotB, {.type = model::assignment::kDisabled});
        window.Writes().Import();
        ASSERT_TRUE(WriteEnded(window));
        EXPECT_TRUE(window.ApplyEnabled());
        ASSERT_EQ(desktop_->informs.size(), 2u);
        const QString& failed = desktop_->informs.back().text;
        // section('%', 0, 0) keeps the text before the first '%', the fixed start of the
        // import-failure message ahead of its placeholder.
        EXPECT_TRUE(failed.startsWith(LanguageText("MAIN_IMPORT_FAILED").section('%', 0, 0)));
        EXPECT_TRUE(failed.contains("the keyboard did not keep the key table of profile 1"))
            << failed.toStdString();
    });
}

TEST_F(Restore, WithVerificationOffTheSameWriteSucceedsAsBefore) {
    TurnVerificationOff();
    RunWithKeyboard([&](MainWindow& window) {
        // The keyboard keeps none of its writes, and the reports cleared here leave only this
        // Apply's commands in CommandsSent.
        Keyboard().ForgetWrites(-1);
        Keyboard().ClearReceived();
        Edit(window, kSlotA, {.type = model::assignment::kDisabled});
        window.Writes().Apply();
        ASSERT_TRUE(WriteEnded(window));
        // With verification off, the acknowledged write counts as done even though the keyboard
        // did not keep it.
        EXPECT_FALSE(window.ApplyEnabled());
        EXPECT_TRUE(desktop_->informs.empty());
        // No key-table read is sent, so no read-back of the written table takes place.
        for (const int command : CommandsSent()) {
            EXPECT_NE(command, device::command::kReadKeyTable);
        }
    });
}

// A backups folder that cannot be listed is no empty history: the list says why, naming it.
TEST_F(Restore, AFolderThatCannotBeListedIsSaidSo) {
    RunWithKeyboard([&](MainWindow& window) {
        const std::filesystem::path folder = window.Store().BackupFolder();
        // Putting a file where the folder was makes listing fail with a directory error, not with
        // an empty result.
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(fs::WriteFileAtomically(folder, "not a folder"));

        window.Restore().ShowBackups();
        ASSERT_TRUE(ProcessEventsUntil([&] { return desktop_->backupLists.size() == 1; }));
        const ui::BackupChoice& list = desktop_->backupLists.back();
        EXPECT_TRUE(list.rows.isEmpty());
        EXPECT_TRUE(list.problem.contains(QString::fromStdString(folder.string())))
            << list.problem.toStdString();
        // "Not a directory" is the system's error text for listing a path that is a regular file.
        EXPECT_TRUE(list.problem.contains("Not a directory")) << list.problem.toStdString();
        ui::BackupListDialog dialog(list, &window);
        // The dialog shows the problem in its first QLabel, word for word.
        const auto* note = dialog.findChild<QLabel*>();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), list.problem);
    });
}

// The restore list with three backups taken days apart, the oldest chosen.
TEST_F(Restore, Screenshot) {
    RunWithKeyboard([&](MainWindow& window) {
        // The arrival's backup is the factory state, from two days ago.
        const std::filesystem::path first = Backups(window).front().file;
        const auto now = std::chrono::system_clock::now();
        // BackupFileName carries the time, so renaming the file dates that backup 50 hours back.
        std::filesystem::rename(
            first, first.parent_path() / model::BackupFileName(now - std::chrono::hours(50)));
        SettleSession(window);
        // The store's clock reads three hours ago, so the backup taken at the next arrival is
        // dated that way.
        window.Store().SetClock([now] { return now - std::chrono::hours(3); });
        WriteAssignments(window);
        Arrive(window);
        window.Store().SetClock([now] { return now; });
        Edit(window, kSlotB, {.type = model::assignment::kKey, .value = 0x1E});
        {
            // The lock from Take is held for this block while the macros in the editing image are
            // replaced.
            const auto lock = window.Store().EditingCopy().Take();
            // The two macros make the third backup differ from the second in content as well as in
            // slot B.
            window.Store().EditingCopy().Image().macros = {
                model::Macro{.name = u"Sprint", .id = 1, .actions = {{10, 0x2A, 0}, {0, 0x2A, 1}}},
                model::Macro{.name = u"Reload", .id = 2, .actions = {{10, 0x13, 0}, {0, 0x13, 1}}}};
        }
        ASSERT_NO_FATAL_FAILURE(WriteEditingCopy(window));
        Arrive(window);
        ASSERT_EQ(Backups(window).size(), 3u);
        ui::BackupListDialog dialog(
            ui::BackupChoiceOf(
                List(window), [](std::string_view key) { return LanguageText(key).toStdString(); }),
            &window);
        auto* list = dialog.findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        // Selecting the third row, the 50-hour-old backup, is what Chosen reports as index 2.
        list->setCurrentItem(list->topLevelItem(2));
        dialog.show();
        ProcessEventsUntil([&] { return dialog.isVisible(); });
        EXPECT_EQ(dialog.Chosen(), 2);
        // The picture goes under the build folder, outside the test's own folder.
        const std::filesystem::path folder =
            std::filesystem::path(ORVANTIX_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(
            dialog.grab().save(QString::fromStdString((folder / "restore_list.png").string())));
    });
}

}  // namespace
}  // namespace orvantix::test
