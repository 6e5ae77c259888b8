#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device/KeyboardReport.h"
#include "model/KeyCatalogue.h"
#include "model/KeyImage.h"
#include "model/ProfileFile.h"
#include "model/ProfileStore.h"
#include "tests/integration/support/LinkHarness.h"
#include "tests/unit/model/StoreTestSupport.h"

namespace orvantix::model {
namespace {

namespace stdfs = std::filesystem;
using orvantix::test::LinkHarness;
using orvantix::test::TempDir;
using test::Bytes;

constexpr std::u16string_view kMacroPrefix = u"Macro ";

// The slots the keyboard has a key position for, ordinary keys first, then the G keys.
std::vector<std::uint16_t> MappedSlots(
    std::span<const std::uint8_t, device::kKeyTableSize> defaults) {
    std::vector<std::uint16_t> slots;
    for (std::size_t position = 0; position < kKeyTablePositions; ++position) {
        const KeyCode code = KeyCodeFromDescriptor(DescriptorAt(defaults, position));
        if (code != 0) {
            slots.push_back(KeyIndexFromCode(code));
        }
    }
    return slots;
}

// Key codes the profile assigns; the keys picked to carry them are other keys, since a key
// given its own code is its default.
constexpr std::array<KeyCode, 3> kAssignedKeys{0x1E, 0x1D, 0x30};

// Every assignment type on the first layer, some on the other two and one on the fourth, with
// launch and text slots that carry texts, G keys of both banks and three named macros.
ProfileImage RichProfile(const std::vector<std::uint16_t>& mapped) {
    std::vector<std::uint16_t> keys;
    std::copy_if(mapped.begin(), mapped.end(), std::back_inserter(keys), [](std::uint16_t slot) {
        return slot < kFirstGKeySlot && std::find(kAssignedKeys.begin(), kAssignedKeys.end(),
                                                  KeyCodeFromIndex(slot)) == kAssignedKeys.end();
    });
    ProfileImage image;
    auto at = [&](std::size_t layer, std::uint16_t slot) -> KeyAssignment& {
        return image.keys[TableIndex(layer, slot)];
    };
    at(0, keys[0]) = {.type = assignment::kDisabled};
    at(0, keys[1]) = {.type = assignment::kKey, .value = 0x1E};
    at(0, keys[2]) = {.type = assignment::kKey, .value = 0x1D, .extra1 = 7};  // Left Ctrl
    at(0, keys[3]) = {.type = assignment::kKey, .value = 0x171};              // left button
    at(0, keys[4]) = {.type = assignment::kKey, .value = 0x162};              // wheel down
    at(0, keys[5]) = {.type = assignment::kLaunch};
    image.texts[TableIndex(0, keys[5])] = u"/usr/bin/xterm";
    at(0, keys[6]) = {.type = assignment::kMacro, .auxiliary = 3, .value = 2};
    at(0, keys[7]) = {.type = assignment::kStopMacro};
    at(0, keys[8]) = {.type = assignment::kText};
    image.texts[TableIndex(0, keys[8])] = u"Hello";
    at(0, keys[9]) = {.type = assignment::kMultimedia, .value = 7};
    at(0, keys[10]) = {.type = assignment::kFunction, .value = 3};
    at(0, kFirstGKeySlot).type = assignment::kMacro;  // G1 of bank A
    at(0, kFirstGKeySlot).value = 1;
    at(0, kFirstGKeySlot + 9).type = assignment::kKey;  // G1 of bank B
    at(0, kFirstGKeySlot + 9).value = 0x1E;
    at(1, keys[0]) = {.type = assignment::kKey, .value = 0x30};
    at(1, keys[1]) = {.type = assignment::kText};
    image.texts[TableIndex(1, keys[1])] = u"Second layer";
    at(2, keys[2]) = {.type = assignment::kFunction, .value = 10};
    at(2, kFirstGKeySlot + 17).type = assignment::kMacro;  // G9 of bank B
    at(2, kFirstGKeySlot + 17).value = 3;
    at(3, keys[0]) = {.type = assignment::kKey, .value = 0x1E};

    image.macros = {
        Macro{.name = u"Alpha", .id = 1, .actions = {{10, 0x1E, 0}, {20, 0x1E, 1}}},
        Macro{
            .name = u"Beta", .repeatCount = 3, .id = 2, .actions = {{1230, 0x1D, 0}, {0, 0x1D, 1}}},
        Macro{.name = u"Gamma \u03B3",
              .repeatCount = 255,
              .id = 3,
              .actions = {{0, 0x171, 0}, {40950, 0x171, 1}}},
    };
    return image;
}

// What a read-back gives for `sent`. The keyboard keeps no texts, no fourth layer, no
// auxiliary or extra words; a launch slot keeps the key's own function and reads back as
// unassigned, a text-block slot is sent as a disabled key.
ProfileImage WhatTheKeyboardKeeps(const ProfileImage& sent) {
    ProfileImage kept;
    kept.macros = sent.macros;
    for (std::size_t index = 0; index < kOnboardLayers * kSlotsPerLayer; ++index) {
        const KeyAssignment& from = sent.keys[index];
        if (from.type == assignment::kLaunch) {
            continue;
        }
        const bool text = from.type == assignment::kText;
        kept.keys[index].type = text ? assignment::kDisabled : from.type;
        kept.keys[index].value = text ? 0 : from.value;
    }
    // The keyboard has no fourth layer: it reads back all zero, G keys' ids included.
    for (std::size_t slot = 0; slot < kSlotsPerLayer; ++slot) {
        kept.keys[TableIndex(kOnboardLayers, slot)] = KeyAssignment{};
    }
    return kept;
}

// The traffic as phases: consecutive reports of one command (and key-table block) are one.
std::vector<std::string> Phases(const std::vector<vkbd::ReceivedReport>& reports) {
    std::vector<std::string> phases;
    for (const vkbd::ReceivedReport& report : reports) {
        const std::uint8_t command = report.bytes[device::report_byte::kCommand];
        std::string phase = "cmd " + std::to_string(command);
        if (command == device::command::kWriteKeyTable) {
            const int offset = report.bytes[device::report_byte::kOffsetLow] |
                               report.bytes[device::report_byte::kOffsetLow + 1] << 8;
            phase += " block " + std::to_string(offset / device::kBlockStride);
        }
        if (phases.empty() || phases.back() != phase) {
            phases.push_back(phase);
        }
    }
    return phases;
}

std::size_t CountCommand(const std::vector<vkbd::ReceivedReport>& reports, std::uint8_t command) {
    return static_cast<std::size_t>(
        std::count_if(reports.begin(), reports.end(), [&](const vkbd::ReceivedReport& report) {
            return report.bytes[device::report_byte::kCommand] == command;
        }));
}

ProfileImage DecodeFile(const stdfs::path& file) {
    const Bytes bytes = test::ReadBytes(file);
    EXPECT_EQ(CheckProfileFile(bytes), ProfileFileCheck::Valid);
    return DecodeProfileFile(bytes).value_or(ProfileImage{});
}

// The store over a link, with its keyboard operations run on the test's thread.
class StoreOverLink : public ::testing::Test {
protected:
    ImportOutcome ImportOf(const stdfs::path& file) {
        return store_.ImportProfile(file, harness_.Port(), harness_.Facts());
    }
    ImportResult Import(const stdfs::path& file) { return ImportOf(file).result; }
    bool ReadBack(const stdfs::path& file) {
        return store_.ReadBackIntoFile(harness_.Port(), harness_.Facts(), file).Ok();
    }
    TransferResult Reload() { return store_.ReloadFromKeyboard(harness_.Port(), harness_.Facts()); }
    TransferResult Write(bool allProfiles) {
        return store_.WriteFromEditingCopy(harness_.Port(), harness_.Facts(), allProfiles);
    }

    TempDir dir_;
    LinkHarness harness_;
    ProfileStore store_{test::PathsIn(dir_), [] { return std::u16string(kMacroPrefix); }};
};

class ProfileStoreDeviceTest : public StoreOverLink {
protected:
    void SetUp() override {
        profile_ = RichProfile(
            MappedSlots(harness_.StartWithKeyboard(keyboard_).State().DefaultKeyTable()));
    }

    // The rich profile as an exchange file.
    stdfs::path RichProfileFile() {
        const stdfs::path file = dir_ / "rich.fwc";
        ProfileImage copy = profile_;
        EXPECT_TRUE(test::WriteBytes(file, EncodeProfileFile(copy).value()));
        return file;
    }
    ProfileImage EditingImage() {
        const auto lock = store_.EditingCopy().Take();
        return store_.EditingCopy().Image();
    }

    vkbd::VirtualKeyboard& keyboard_ = harness_.Plug();
    ProfileImage profile_;
};

TEST_F(ProfileStoreDeviceTest, ImportWritesTheMacroAreaThenKeyTables0To2InOneUpdate) {
    const ImportOutcome imported = ImportOf(RichProfileFile());
    EXPECT_EQ(imported.result, ImportResult::Written);

    const auto sent = keyboard_.Received();
    // Nothing has read the keyboard yet, so it is read for the backup first; after the write
    // the blocks written are read back to check them.
    EXPECT_EQ(Phases(sent), (std::vector<std::string>{"cmd 7", "cmd 9", "cmd 1", "cmd 10",
                                                      "cmd 8 block 0", "cmd 8 block 1",
                                                      "cmd 8 block 2", "cmd 2", "cmd 9", "cmd 7"}));
    EXPECT_EQ(CountCommand(sent, device::command::kBeginUpdate), 1u);
    EXPECT_EQ(CountCommand(sent, device::command::kEndUpdate), 1u);
    EXPECT_EQ(CountCommand(sent, device::command::kWriteKeyTable), 3u * 9u);
    EXPECT_FALSE(imported.transfer.backupNotSaved);
    EXPECT_TRUE(imported.installed);
    EXPECT_EQ(imported.activeProfile, 0);
    EXPECT_TRUE(store_.EditingCopy().HasTable());
    // No keyboard has made a working file yet, so the import saved none.
    EXPECT_FALSE(stdfs::exists(store_.WorkingProfileFile()));
}

TEST_F(ProfileStoreDeviceTest, ImportedProfileSurvivesExportExceptWhatTheKeyboardCannotHold) {
    ASSERT_EQ(Import(RichProfileFile()), ImportResult::Written);
    const stdfs::path exported = dir_ / "exported.fwc";
    ASSERT_TRUE(ReadBack(exported));

    const ProfileImage back = DecodeFile(exported);
    const ProfileImage expected = WhatTheKeyboardKeeps(profile_);
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        EXPECT_EQ(back.keys[index], expected.keys[index]) << "slot " << index;
    }
    EXPECT_EQ(back.macros, expected.macros);
    EXPECT_TRUE(back.texts.empty());
}

TEST_F(ProfileStoreDeviceTest, ReloadFromKeyboardFillsTheWorkingFileAndTheEditingCopy) {
    ASSERT_EQ(Import(RichProfileFile()), ImportResult::Written);
    store_.EmptyEditingCopy();

    EXPECT_TRUE(Reload().Ok());
    const ProfileImage expected = WhatTheKeyboardKeeps(profile_);
    EXPECT_TRUE(store_.EditingCopy().HasTable());
    EXPECT_EQ(EditingImage(), expected);
    EXPECT_EQ(DecodeFile(store_.WorkingProfileFile()), expected);
    EXPECT_TRUE(stdfs::exists(test::PathsIn(dir_).UserSchemeFile(2)));  // the folder was seeded
}

TEST_F(ProfileStoreDeviceTest, ImportSavesTheWorkingFileOnceItExists) {
    ASSERT_TRUE(Reload().Ok());
    ASSERT_EQ(Import(RichProfileFile()), ImportResult::Written);
    EXPECT_EQ(DecodeFile(store_.WorkingProfileFile()).macros, profile_.macros);
    EXPECT_EQ(DecodeFile(store_.WorkingProfileFile()).texts, profile_.texts);
}

TEST_F(ProfileStoreDeviceTest, ApplyWritesTheMacrosAndOnlyTheActiveKeyTable) {
    {
        const auto lock = store_.EditingCopy().Take();
        store_.EditingCopy().Install(profile_);
    }
    EXPECT_TRUE(Write(false).Ok());
    EXPECT_EQ(
        Phases(keyboard_.Received()),
        (std::vector<std::string>{"cmd 1", "cmd 10", "cmd 8 block 0", "cmd 2", "cmd 9", "cmd 7"}));

    // The snapshot is the editing copy with the texts' offsets settled as a file has them.
    const ProfileImage editing = EditingImage();
    const std::uint16_t launch = editing.texts.begin()->first;
    EXPECT_EQ(editing.keys[launch].value, 0u);
    const auto lock = store_.Snapshot().Take();
    EXPECT_EQ(store_.Snapshot().Image(), editing);
}

TEST_F(ProfileStoreDeviceTest, EditingCopyWithoutATableSendsNothing) {
    store_.EmptyEditingCopy();
    EXPECT_FALSE(Write(true).Ok());
    EXPECT_EQ(keyboard_.ReceivedCount(), 0u);
}

TEST_F(ProfileStoreDeviceTest, RefusedImportsSayWhyAndChangeNothing) {
    const stdfs::path broken = RichProfileFile();
    Bytes bytes = test::ReadBytes(broken);
    ++bytes[31];
    ASSERT_TRUE(test::WriteBytes(broken, bytes));
    const stdfs::path shortFile = dir_ / "short.fwc";
    ASSERT_TRUE(test::WriteBytes(shortFile, Bytes(32831, 0)));

    const auto refusal = [&](const stdfs::path& file) {
        const ImportOutcome imported = ImportOf(file);
        EXPECT_EQ(imported.result, ImportResult::Refused);
        EXPECT_FALSE(imported.installed);
        EXPECT_FALSE(imported.reason.empty());
        return imported.refusal;
    };
    EXPECT_EQ(refusal(broken), FileRefusal::NotOurFormat);
    EXPECT_EQ(refusal(dir_ / "missing.fwc"), FileRefusal::Unreadable);
    EXPECT_EQ(refusal(shortFile), FileRefusal::NotAProfileFile);
    EXPECT_EQ(keyboard_.ReceivedCount(), 0u);
    EXPECT_EQ(EditingImage(), ProfileImage{});
    EXPECT_TRUE(store_.EditingCopy().HasTable());
}

// The file is checked whole before anything changes: a file that passes the header's checks but
// is shorter than it says never empties the user's editing copy.
TEST_F(ProfileStoreDeviceTest, ImportOfAFileShorterThanItsHeaderChangesNothing) {
    {
        const auto lock = store_.EditingCopy().Take();
        store_.EditingCopy().Install(profile_);
    }
    const stdfs::path file = RichProfileFile();
    Bytes bytes = test::ReadBytes(file);
    bytes.pop_back();
    ASSERT_TRUE(test::WriteBytes(file, bytes));

    const ImportOutcome imported = ImportOf(file);
    EXPECT_EQ(imported.result, ImportResult::Refused);
    EXPECT_EQ(imported.refusal, FileRefusal::NotAProfileFile);
    EXPECT_EQ(EditingImage(), profile_);
    EXPECT_EQ(keyboard_.ReceivedCount(), 0u);
}

// A key must never play another macro than the one it names, nor a key the keyboard does not
// know: such a file is refused whole.
TEST_F(ProfileStoreDeviceTest, ImportRefusesKeysThatTheFileCannotBack) {
    struct Case {
        const char* what;
        std::function<void(ProfileImage&)> spoil;
    };
    const Case cases[] = {
        {"unknown macro id",
         [](ProfileImage& image) {
             image.keys[TableIndex(1, 0x10)] = {.type = assignment::kMacro, .value = 77};
         }},
        {"two macros with one id", [](ProfileImage& image) { image.macros[1].id = 1; }},
        {"key code beyond the catalogue's rows",
         [](ProfileImage& image) {
             image.keys[TableIndex(0, 0x10)] = {.type = assignment::kKey, .value = 0x200};
         }},
        // It would reach the keyboard as function 0.
        {"keyboard function beyond a byte",
         [](ProfileImage& image) {
             image.keys[TableIndex(2, 0x10)] = {.type = assignment::kFunction, .value = 256};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileImage spoilt = profile_;
        c.spoil(spoilt);
        const stdfs::path file = dir_ / "spoilt.fwc";
        ASSERT_TRUE(test::WriteBytes(file, EncodeProfileFile(spoilt).value()));

        const ImportOutcome imported = ImportOf(file);
        EXPECT_EQ(imported.result, ImportResult::Refused);
        EXPECT_EQ(imported.refusal, FileRefusal::Content);
        EXPECT_FALSE(imported.reason.empty());
        EXPECT_EQ(keyboard_.ReceivedCount(), 0u);
        EXPECT_EQ(EditingImage(), ProfileImage{});
    }
}

// Keys the keyboard cannot hold as the file gives them are imported as the keyboard can hold
// them, and named so the user can be told; the fourth layer, never sent, names none.
TEST_F(ProfileStoreDeviceTest, ImportNamesTheKeysTheKeyboardCannotHold) {
    ASSERT_TRUE(Reload().Ok());
    ProfileImage profile = profile_;
    profile.keys = FreshKeyAssignmentTable();
    profile.texts.clear();
    profile.keys[TableIndex(0, 0x1E)] = {.type = assignment::kLaunch};
    profile.keys[TableIndex(1, 0x30)] = {.type = assignment::kText};
    profile.keys[TableIndex(2, 0x1E)] = {.type = 9};
    profile.keys[TableIndex(3, 0x1E)] = {.type = 100};
    profile.keys[TableIndex(2, 0x10)] = {.type = assignment::kFunction, .value = 255};
    const stdfs::path file = dir_ / "unheld.fwc";
    ASSERT_TRUE(test::WriteBytes(file, EncodeProfileFile(profile).value()));

    const ImportOutcome imported = ImportOf(file);
    EXPECT_EQ(imported.result, ImportResult::Written);
    EXPECT_EQ(imported.unheldKeys,
              (std::vector<UnheldKey>{{0, 0x1E, profile.keys[TableIndex(0, 0x1E)], false},
                                      {1, 0x30, profile.keys[TableIndex(1, 0x30)], true},
                                      {2, 0x1E, profile.keys[TableIndex(2, 0x1E)], false}}));
}

// A keyboard whose arrival reads failed holds what it holds; nothing is written to it on
// assumptions, nothing read back against a default table that was never read, and the working
// file stays as it was.
TEST_F(ProfileStoreDeviceTest, AnUnreadKeyboardGetsNothingWrittenAndNothingReadBack) {
    ASSERT_TRUE(Reload().Ok());
    const Bytes working = test::ReadBytes(store_.WorkingProfileFile());
    harness_.Link().State().keyboardRead = false;
    keyboard_.ClearReceived();

    EXPECT_EQ(ImportOf(RichProfileFile()).transfer.failedStep, TransferStep::KeyboardUnread);
    EXPECT_EQ(EditingImage(), WhatTheKeyboardKeeps(ProfileImage{}));
    EXPECT_EQ(Write(true).failedStep, TransferStep::KeyboardUnread);
    EXPECT_FALSE(ReadBack(dir_ / "out.fwc"));
    EXPECT_FALSE(stdfs::exists(dir_ / "out.fwc"));
    EXPECT_EQ(Reload().failedStep, TransferStep::KeyboardUnread);
    EXPECT_EQ(keyboard_.ReceivedCount(), 0u);
    EXPECT_EQ(test::ReadBytes(store_.WorkingProfileFile()), working);
}

// The keyboard's history: an arrival keeps what it read when it differs from the newest backup,
// and a write that replaces much keeps what the keyboard held before it.
TEST_F(ProfileStoreDeviceTest, ArrivalsKeepABackupOnlyWhenTheKeyboardChanged) {
    const auto backups = [&] { return ListBackups(store_.BackupFolder()).backups; };
    ASSERT_TRUE(Reload().Ok());
    ASSERT_EQ(backups().size(), 1u);
    const stdfs::path factory = backups().front().file;
    EXPECT_EQ(test::ReadBytes(factory), test::ReadBytes(store_.WorkingProfileFile()));
    ASSERT_TRUE(Reload().Ok());
    EXPECT_EQ(backups().size(), 1u);

    // Another computer writes to the keyboard; its next arrival here is a change.
    TempDir elsewhere;
    ProfileStore other{test::PathsIn(elsewhere), [] { return std::u16string(); }};
    {
        const auto lock = other.EditingCopy().Take();
        other.EditingCopy().Install(profile_);
    }
    ASSERT_TRUE(other.WriteFromEditingCopy(harness_.Port(), harness_.Facts(), true).Ok());
    ASSERT_TRUE(Reload().Ok());
    ASSERT_EQ(backups().size(), 2u);
    EXPECT_EQ(DecodeFile(backups().front().file), WhatTheKeyboardKeeps(profile_));
    ASSERT_TRUE(Reload().Ok());
    EXPECT_EQ(backups().size(), 2u);

    // Restoring the first backup is an import: what the keyboard held is kept first, and the
    // keyboard then holds the backup.
    EXPECT_EQ(Import(factory), ImportResult::Written);
    ASSERT_EQ(backups().size(), 2u);  // the newest held it already
    ASSERT_TRUE(ReadBack(dir_ / "now.fwc"));
    EXPECT_EQ(test::ReadBytes(dir_ / "now.fwc"), test::ReadBytes(factory));
    // The next import keeps the restored state, known from the write's own check.
    keyboard_.ClearReceived();
    const ImportOutcome imported = ImportOf(RichProfileFile());
    EXPECT_EQ(imported.result, ImportResult::Written);
    EXPECT_FALSE(imported.transfer.backupNotSaved);
    EXPECT_EQ(CountCommand(keyboard_.Received(), device::command::kReadKeyTable), 3u * 9u);
    ASSERT_EQ(backups().size(), 3u);
    EXPECT_EQ(test::ReadBytes(backups().front().file), test::ReadBytes(factory));
}

TEST_F(ProfileStoreDeviceTest, BackupRowsSayWhatRestoringWouldChange) {
    ASSERT_TRUE(Reload().Ok());
    ASSERT_EQ(Import(RichProfileFile()), ImportResult::Written);
    ASSERT_TRUE(test::WriteBytes(store_.BackupFolder() / BackupFileName(BackupTime{}), Bytes(9)));

    const std::vector<BackupRow> rows = store_.BackupRows(harness_.Facts()).rows;
    ASSERT_EQ(rows.size(), 2u);
    // The factory state: every assigned key of the rich profile back to its default, and its
    // three macros gone.
    ASSERT_TRUE(rows[0].difference.has_value());
    EXPECT_EQ(rows[0].difference->macrosAdded, 0u);
    EXPECT_EQ(rows[0].difference->macrosRemoved, 3u);
    EXPECT_GT(rows[0].difference->keysChanged[0], 0u);
    EXPECT_TRUE(rows[0].problem.empty());
    EXPECT_FALSE(rows[1].difference.has_value());
    EXPECT_FALSE(rows[1].problem.empty());

    // A keyboard that cannot be read holds what it holds: nothing is said of what would change.
    keyboard_.RefuseCommands(device::kStatusBadRequest, 1000);
    EXPECT_FALSE(ReadBack(dir_ / "failed.fwc"));
    keyboard_.RefuseCommands(device::kStatusBadRequest, 0);
    EXPECT_FALSE(store_.BackupRows(harness_.Facts()).rows[0].difference.has_value());
}

// A keyboard that acknowledges a write but keeps its old bytes: the checked write fails with the
// block named and the changes stay unapplied; unchecked, the same write passes as before.
TEST_F(ProfileStoreDeviceTest, WritesTheKeyboardDidNotKeepFailUnlessNotVerified) {
    ASSERT_TRUE(Reload().Ok());
    keyboard_.ForgetWrites(-1);
    const ImportOutcome imported = ImportOf(RichProfileFile());
    EXPECT_EQ(imported.result, ImportResult::NotWritten);
    EXPECT_EQ(imported.transfer.failedStep, TransferStep::MacroAreaNotKept);
    // Taken into the editing copy all the same: an unapplied change the user can apply again.
    EXPECT_TRUE(imported.installed);

    const TransferResult applied = Write(false);
    EXPECT_EQ(applied.failedStep, TransferStep::MacroAreaNotKept);

    store_.SetVerifyWrites(false);
    keyboard_.ClearReceived();
    EXPECT_EQ(Import(RichProfileFile()), ImportResult::Written);
    EXPECT_EQ(CountCommand(keyboard_.Received(), device::command::kReadKeyTable), 0u);
    // Only the look at the macro area's header that known contents need before they are trusted.
    EXPECT_EQ(CountCommand(keyboard_.Received(), device::command::kReadMacros), 1u);
}

class ProfileStoreWithoutKeyboardTest : public StoreOverLink {
protected:
    void SetUp() override { harness_.StartLink(); }
};

TEST_F(ProfileStoreWithoutKeyboardTest, ReloadGivesAnEmptyProfileAndNoWorkingFile) {
    {
        const auto lock = store_.EditingCopy().Take();
        store_.EditingCopy().Image().macros.push_back(
            Macro{.name = u"Old", .id = 1, .actions = {}});
    }
    EXPECT_EQ(Reload().failedStep, TransferStep::KeyboardUnread);
    EXPECT_TRUE(store_.EditingCopy().HasTable());
    {
        const auto lock = store_.EditingCopy().Take();
        EXPECT_EQ(store_.EditingCopy().Image(), ProfileImage{});
    }
    EXPECT_FALSE(stdfs::exists(store_.WorkingProfileFile()));
    EXPECT_TRUE(stdfs::is_directory(test::PathsIn(dir_).userDataFolder));
}

TEST_F(ProfileStoreWithoutKeyboardTest, ReadBackAndWriteFail) {
    EXPECT_FALSE(ReadBack(dir_ / "out.fwc"));
    EXPECT_FALSE(stdfs::exists(dir_ / "out.fwc"));
    EXPECT_FALSE(Write(true).Ok());
}

}  // namespace
}  // namespace orvantix::model
