// The window and another program writing to the same keyboard: the command-line tool imports a
// profile while the window holds the keyboard's earlier contents.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/Backups.h"
#include "model/ProfileStore.h"
#include "session/Await.h"
#include "tests/gui/picture/MainControlsFixture.h"
#include "tests/unit/cli/CliProcess.h"

namespace orvantix::test {
namespace {

constexpr model::KeyAssignment kImportedOnA{.type = model::assignment::kKey, .value = 0x2C};
constexpr model::KeyAssignment kImportedOnBInProfile2{.type = model::assignment::kDisabled};
constexpr model::KeyAssignment kEditedOnB{.type = model::assignment::kKey, .value = 0x1F};

class ChangesElsewhere : public MainControls {
protected:
    // The keyboard holds the window's assignments (B); file A differs in profiles 1 and 2.
    std::filesystem::path PrepareFileA(MainWindow& window) {
        WriteAssignments(window);
        const std::filesystem::path file = dir_ / "A.fwc";
        {
            model::ProfileCopy& editing = window.Store().EditingCopy();
            const auto lock = editing.Take();
            editing.Image().keys[model::TableIndex(0, kSlotA)] = kImportedOnA;
            editing.Image().keys[model::TableIndex(1, kSlotB)] = kImportedOnBInProfile2;
        }
        const auto exported = session::Await<session::Done>([&](session::Reply<> reply) {
            window.Session().ExportEditingCopy(file, std::move(reply));
        });
        EXPECT_TRUE(exported && exported->Ok());
        ReloadKeys(window);
        window.SetApplyEnabled(false);
        return file;
    }

    // Another program: the tool, in a process of its own, sharing the keyboard and its lock.
    void ImportElsewhere(const std::filesystem::path& file) {
        const CliRun run = RunCli({"import", file.string()}, dir_.path());
        ASSERT_EQ(run.status, 0) << run.err;
    }

    bool KeyboardHoldsA() {
        return KeyboardKeys(0)[kSlotA] == kImportedOnA &&
               KeyboardKeyInProfile2(kSlotB) == kImportedOnBInProfile2;
    }
    model::KeyAssignment KeyboardKeyInProfile2(std::size_t slot) {
        model::KeyAssignmentTable keys = model::FreshKeyAssignmentTable();
        Keyboard().WithFirmware([&](const vkbd::Firmware& firmware) {
            model::DecodeKeyTable(firmware.KeyTableOf(1), firmware.DefaultKeyTable(), keys, 1);
        });
        return keys[model::TableIndex(1, slot)];
    }
    static model::KeyAssignment Shown(MainWindow& window, std::size_t layer, std::size_t slot) {
        const auto lock = window.Store().EditingCopy().Take();
        return window.Store().EditingCopy().Image().keys[model::TableIndex(layer, slot)];
    }
    // A backup holds what the tool wrote, so the user can bring it back.
    static bool BackupHoldsA(MainWindow& window) {
        for (const model::Backup& backup :
             model::ListBackups(window.Store().BackupFolder()).backups) {
            const model::ProfileFileRead read = model::ReadProfileFile(backup.file);
            if (read.image && read.image->keys[model::TableIndex(0, kSlotA)] == kImportedOnA &&
                read.image->keys[model::TableIndex(1, kSlotB)] == kImportedOnBInProfile2) {
                return true;
            }
        }
        return false;
    }
};

// Without changes of its own the window reads the keyboard again as soon as the tool has written,
// shows what it holds and keeps it as a backup; a hidden window tells nobody.
TEST_F(ChangesElsewhere, TheWindowShowsWhatAnotherProgramWroteAtOnce) {
    RunWithKeyboard([&](MainWindow& window) {
        ImportElsewhere(PrepareFileA(window));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Shown(window, 0, kSlotA) == kImportedOnA; }));
        EXPECT_EQ(Shown(window, 1, kSlotB), kImportedOnBInProfile2);
        EXPECT_TRUE(BackupHoldsA(window));
        EXPECT_FALSE(window.ApplyEnabled());
        EXPECT_TRUE(desktop_->informs.empty());
    });
}

// Default asked for before the window heard of the tool's write: nothing is written from the old
// copy, the keyboard keeps what the tool wrote, and the user is told why.
TEST_F(ChangesElsewhere, DefaultNeverWritesFromTheOldCopy) {
    RunWithKeyboard([&](MainWindow& window) {
        const std::filesystem::path file = PrepareFileA(window);
        ImportElsewhere(file);
        desktop_->answers = {true};
        window.Writes().RestoreDefaults(false);
        ASSERT_TRUE(WriteEnded(window));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !desktop_->informs.empty(); }));
        EXPECT_EQ(desktop_->informs.back().text,
                  LanguageText("MAIN_CHANGED_ELSEWHERE_NOTHING_WRITTEN"));
        EXPECT_TRUE(KeyboardHoldsA());
        EXPECT_EQ(Shown(window, 0, kSlotA), kImportedOnA);
        EXPECT_TRUE(BackupHoldsA(window));
        EXPECT_FALSE(window.ApplyEnabled());
    });
}

// Unapplied changes are kept; Apply asks before it writes them over what the tool wrote. No
// writes nothing; Yes writes the window's whole copy after keeping the tool's work as a backup.
TEST_F(ChangesElsewhere, APendingApplyAsksBeforeItWritesOverAnotherProgramsWrite) {
    RunWithKeyboard([&](MainWindow& window) {
        const std::filesystem::path file = PrepareFileA(window);
        Edit(window, kSlotB, kEditedOnB);
        ImportElsewhere(file);

        desktop_->answers = {false};
        window.Writes().Apply();
        ASSERT_TRUE(ProcessEventsUntil([&] { return desktop_->questions.size() == 1; }));
        ASSERT_TRUE(WriteEnded(window));
        EXPECT_EQ(desktop_->questions.back(), LanguageText("MAIN_CHANGED_ELSEWHERE_APPLY"));
        EXPECT_TRUE(KeyboardHoldsA());
        EXPECT_TRUE(window.ApplyEnabled());
        EXPECT_EQ(Shown(window, 0, kSlotB), kEditedOnB);

        desktop_->answers = {true};
        window.Writes().Apply();
        ASSERT_TRUE(ProcessEventsUntil([&] { return desktop_->questions.size() == 2; }));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.ApplyEnabled(); }));
        EXPECT_EQ(KeyboardKeys(0)[kSlotB], kEditedOnB);
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].value, 0x30);
        EXPECT_NE(KeyboardKeyInProfile2(kSlotB), kImportedOnBInProfile2);
        EXPECT_TRUE(BackupHoldsA(window));
        EXPECT_TRUE(desktop_->informs.empty());
    });
}

}  // namespace
}  // namespace orvantix::test
