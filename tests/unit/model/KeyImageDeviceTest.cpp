/*
 * Drives WriteKeysAndMacros, ReadKeyboardBlocks and ReadBackProfile against a virtual keyboard
 * behind a LinkHarness. Each test checks both the control commands the keyboard received and what
 * its firmware memory holds afterwards. A test edits the ProfileCopy snapshot through Assign and
 * Macros, calls Start (optionally preparing the firmware first), then writes or reads back. The
 * fixture's helpers decode the received reports by command byte, offset and length. The cases
 * cover the command order of a write and its verifying read, macro capacity limits, refused
 * commands and forgotten writes, partial writes from known contents, and read-back into a profile
 * with generated macro names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "device/KeyboardReport.h"
#include "model/ByteOrder.h"
#include "model/KeyImage.h"
#include "tests/integration/support/LinkHarness.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::model {
namespace {

using device::report_byte::kCommand;
using device::report_byte::kLength;
using device::report_byte::kOffsetHigh;
using device::report_byte::kOffsetLow;
using Commands = std::vector<std::uint8_t>;

// Positions of the virtual keyboard's factory table: the picture's keys from 0 (A first), the
// G-key functions from 104.
constexpr std::size_t kPositionOfA = 0;
constexpr std::size_t kPositionOfG1 = 104;
constexpr std::uint16_t kSlotOfA = 0x1E;
// Usage of the B key: a kKey assignment of code 0x30 is stored with this value.
constexpr std::uint8_t kUsageOfB = 0x05;
// Refused answers are retried; a command fails after this many.
constexpr int kRefusalsPerCommand = 3;

// Expands (command, count) runs into the flat list SentCommands returns; for example
// {{1,1},{10,2}} gives 1,10,10.
Commands Sequence(std::initializer_list<std::pair<std::uint8_t, std::size_t>> runs) {
    Commands commands;
    for (const auto& [command, count] : runs) {
        commands.insert(commands.end(), count, command);
    }
    return commands;
}

// Number of reports needed to carry `bytes`, rounded up to whole payloads; 0 bytes needs 0.
std::size_t Chunks(std::size_t bytes) {
    return (bytes + device::kPayloadSize - 1) / device::kPayloadSize;
}

MacroAction Step(std::uint32_t delayMs, KeyCode code, std::uint16_t release) {
    return {delayMs, code, release};
}

// Builds a macro of `steps` actions on code 0x1E, with delays 0, 10, 20 and so on and release
// alternating 0 and 1. Per the 134-byte example below, each step adds four bytes to the image.
Macro MakeMacro(std::u16string name, std::uint16_t id, std::size_t steps) {
    Macro macro;
    macro.name = std::move(name);
    macro.id = id;
    for (std::size_t i = 0; i < steps; ++i) {
        macro.actions.push_back(
            Step(static_cast<std::uint32_t>(10 * i), 0x1E, static_cast<std::uint16_t>(i % 2)));
    }
    return macro;
}

// Declaration order matters: keyboard_ is initialised from harness_.Plug(), so harness_ must be
// declared first.
class KeyImageDeviceTest : public ::testing::Test {
protected:
    // The snapshot starts as an empty profile, so each test sets only the keys and macros it
    // checks.
    KeyImageDeviceTest() { snapshot_.InstallEmptyProfile(); }

    // Starts the link with the keyboard as `prepare` leaves it.
    device::DeviceLink& Start(const std::function<void(vkbd::Firmware&)>& prepare = {}) {
        // Preparation runs before the link starts, so the link's first view of the keyboard
        // already reflects it.
        if (prepare) {
            keyboard_.WithFirmware([&](vkbd::Firmware& firmware) { prepare(firmware); });
        }
        // link_ is kept for tests that change the link's state or use its device after Start.
        return *(link_ = &harness_.StartWithKeyboard(keyboard_));
    }

    // `allProfiles` false writes only the keyboard's active profile, as the first test shows.
    // `checks` can ask for verification and pass known contents.
    TransferResult Write(bool allProfiles, WriteChecks checks = {}) {
        return WriteKeysAndMacros(harness_.Port(), harness_.Facts(), snapshot_, allProfiles,
                                  checks);
    }
    // `prefix` names macros that come back without a name: "Macro " gives "Macro 2" for id 2.
    ReadBackResult ReadBack(std::u16string_view prefix) {
        return ReadBackProfile(harness_.Port(), harness_.Facts(), prefix);
    }

    // Keeps the slot's auxiliary field, which the image neither writes nor reads.
    void Assign(std::size_t layer, std::size_t slot, std::int16_t type, std::uint32_t value = 0) {
        // TableIndex maps a (layer, slot) pair into the snapshot's flat key table.
        KeyAssignment& assigned = snapshot_.Image().keys[TableIndex(layer, slot)];
        assigned.type = type;
        assigned.value = value;
    }
    MacroList& Macros() { return snapshot_.Image().macros; }

    // Command byte of each report the keyboard got on the control collection, in arrival order.
    Commands SentCommands() const {
        Commands commands;
        for (const auto& report : keyboard_.Received()) {
            if (report.collection == vkbd::Collection::Control) {
                commands.push_back(report.bytes[kCommand]);
            }
        }
        return commands;
    }
    std::vector<std::uint16_t> OffsetsOf(std::uint8_t command) const {
        std::vector<std::uint16_t> offsets;
        for (const auto& report : keyboard_.Received()) {
            if (report.bytes[kCommand] == command) {
                // The offset is little-endian: the low byte comes from kOffsetLow and the high
                // byte from kOffsetHigh.
                offsets.push_back(static_cast<std::uint16_t>(report.bytes[kOffsetLow] |
                                                             report.bytes[kOffsetHigh] << 8));
            }
        }
        return offsets;
    }
    std::size_t BytesMovedBy(std::uint8_t command) const {
        std::size_t total = 0;
        for (const auto& report : keyboard_.Received()) {
            // Adds the length byte of every report carrying `command`, so the sum is the payload
            // that command moved.
            total += report.bytes[kCommand] == command ? report.bytes[kLength] : 0;
        }
        return total;
    }

    // Reads firmware memory directly rather than through the link, so the result is what the
    // keyboard kept, whatever it reported.
    KeyTableImage StoredKeyTable(std::size_t block) const {
        return keyboard_.WithFirmware([&](const vkbd::Firmware& f) { return f.KeyTableOf(block); });
    }
    std::vector<std::uint8_t> StoredMacros(std::size_t bytes) const {
        return keyboard_.WithFirmware([&](const vkbd::Firmware& f) {
            // Only the first `bytes` bytes are copied; callers pass the image size they expect.
            const auto area = f.Macros();
            return std::vector<std::uint8_t>(area.begin(),
                                             area.begin() + static_cast<std::ptrdiff_t>(bytes));
        });
    }

    static KeyTableImage Factory() { return vkbd::FactoryKeyTable(); }
    // Each table position holds a three-byte descriptor (kind, a, b), so position p starts at byte
    // 3p.
    static void Place(KeyTableImage& table, std::size_t position, KeyDescriptor d) {
        table[3 * position] = d.kind;
        table[3 * position + 1] = d.a;
        table[3 * position + 2] = d.b;
    }

    test::LinkHarness harness_;
    vkbd::VirtualKeyboard& keyboard_ = harness_.Plug();
    device::DeviceLink* link_ = nullptr;
    ProfileCopy snapshot_;
};

TEST_F(KeyImageDeviceTest, ActiveProfileIsWrittenWithTheMacrosBetweenBeginAndEnd) {
    // Profile 1 is active, so a write of one profile touches only layer 1 of the snapshot.
    Start([](vkbd::Firmware& firmware) { firmware.SetActiveProfile(1); });
    Macros() = {MakeMacro(u"first", 4, 2), MakeMacro(u"second", 9, 3)};
    Assign(1, kSlotOfA, assignment::kKey, 0x30);
    // The first G key points at macro id 9, the second macro; the expected descriptor below is
    // what the write stores for it.
    Assign(1, kFirstGKeySlot, assignment::kMacro, 9);
    Assign(0, kSlotOfA, assignment::kDisabled);  // another profile: not written

    const TransferResult written = Write(false);
    EXPECT_TRUE(written.Ok());
    EXPECT_FALSE(written.macroNamesLeftOut);

    // `true` builds the image with names; everything fits here, so this is what the keyboard must
    // hold.
    const std::vector<std::uint8_t> image = BuildMacroImage(Macros(), true);
    // After the group, the blocks written are read back to check them.
    EXPECT_EQ(SentCommands(), Sequence({{1, 1},
                                        {10, Chunks(image.size())},
                                        {8, 9},
                                        {2, 1},
                                        {9, Chunks(image.size())},
                                        {7, 9}}));
    // Only A and the first G key differ from the factory table. Profile 0 must stay factory even
    // though its snapshot layer changed.
    KeyTableImage expected = Factory();
    Place(expected, kPositionOfA, {2, 2, kUsageOfB});
    Place(expected, kPositionOfG1, {5, 1, 1});
    EXPECT_EQ(StoredKeyTable(1), expected);
    EXPECT_EQ(StoredKeyTable(0), Factory());
    EXPECT_EQ(StoredMacros(image.size()), image);
}

TEST_F(KeyImageDeviceTest, AllProfilesAreWrittenInAscendingOrder) {
    Start([](vkbd::Firmware& firmware) { firmware.SetActiveProfile(2); });
    for (std::size_t layer = 0; layer < kOnboardLayers; ++layer) {
        // The function value is the layer number, so each stored table shows which layer it came
        // from.
        Assign(layer, kSlotOfA, assignment::kFunction, layer);
    }

    EXPECT_TRUE(Write(true).Ok());

    // Three profiles make 27 key-table reports, nine per table, and the verifying reads mirror
    // them.
    EXPECT_EQ(SentCommands(), Sequence({{1, 1}, {10, 1}, {8, 27}, {2, 1}, {9, 1}, {7, 27}}));
    const auto offsets = OffsetsOf(device::command::kWriteKeyTable);
    // Nine reports per table with these offsets put table n at offset 512·n.
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[9], 512);
    EXPECT_EQ(offsets[18], 1024);
    for (std::size_t block = 0; block < kOnboardLayers; ++block) {
        KeyTableImage expected = Factory();
        Place(expected, kPositionOfA, {5, 5, static_cast<std::uint8_t>(block)});
        EXPECT_EQ(StoredKeyTable(block), expected) << block;
    }
}

TEST_F(KeyImageDeviceTest, MacrosBeyondTheCapacityWriteNothing) {
    // With capacity 1 the 134-byte image does not fit, so MacrosTooLong is reported before any
    // command, even the first one of the group, is sent.
    Start([](vkbd::Firmware& firmware) { firmware.SetMacroCapacity(1); });
    Macros() = {MakeMacro(u"", 1, 28)};  // 16 + 2 + 4 + 112 = 134 bytes
    Assign(0, kSlotOfA, assignment::kDisabled);

    EXPECT_EQ(Write(true).failedStep, TransferStep::MacrosTooLong);

    EXPECT_TRUE(SentCommands().empty());
}

TEST_F(KeyImageDeviceTest, NamesAreLeftOutWhenOnlyTheShortImageFits) {
    Start([](vkbd::Firmware& firmware) { firmware.SetMacroCapacity(3); });
    // Per the asserts, capacity 3 fits the 380-byte image without names but not the 400-byte full
    // one. The 20 bytes between them are the two five-character UTF-16 names.
    Macros() = {MakeMacro(u"abcde", 1, 44), MakeMacro(u"fghij", 2, 44)};
    const MacroImageSizes sizes = MeasureMacroImage(Macros());
    ASSERT_EQ(sizes.shortSize, 380u);
    ASSERT_EQ(sizes.fullSize, 400u);

    const TransferResult written = Write(false);
    EXPECT_TRUE(written.Ok());
    EXPECT_TRUE(written.macroNamesLeftOut);

    const std::vector<std::uint8_t> image = StoredMacros(sizes.shortSize);
    EXPECT_EQ(image, BuildMacroImage(Macros(), false));
    // In the stored short image, the 16-bit value at byte 6 is 0.
    EXPECT_EQ(LoadU16(image, 6), 0);
}

TEST_F(KeyImageDeviceTest, UnreadableActiveProfileWritesNothing) {
    Start();
    // Clearing the cached active profile makes the write ask the keyboard. Refusing all three
    // tries of that query means nothing else is sent.
    link_->State().activeProfile = -1;
    keyboard_.RefuseCommands(device::kStatusBadRequest, kRefusalsPerCommand);

    EXPECT_EQ(Write(false).failedStep, TransferStep::ActiveProfileUnknown);

    EXPECT_EQ(SentCommands(), Sequence({{3, kRefusalsPerCommand}}));
}

TEST_F(KeyImageDeviceTest, FailedCommandsDoNotStopTheSequence) {
    Start();
    // Three refusals use up only the first command's retries, so the begin step fails while the
    // rest of the group is accepted.
    keyboard_.RefuseCommands(device::kStatusBadRequest, kRefusalsPerCommand);
    const TransferResult written = Write(false);
    // The first failure is the one reported, though the keyboard took everything after it.
    EXPECT_EQ(written.failedStep, TransferStep::BeginUpdate);
    EXPECT_EQ(written.result, device::result::kRefusedFE);
    // No verifying reads follow the failed group.
    EXPECT_EQ(SentCommands(), Sequence({{1, kRefusalsPerCommand}, {10, 1}, {8, 9}, {2, 1}}));

    keyboard_.ClearReceived();
    // With every command refused, each area's first chunk is tried three times and its later
    // chunks are not sent.
    keyboard_.RefuseCommands(device::kStatusBadRequest, 1000);
    EXPECT_FALSE(Write(false).Ok());
    // Each area stops at its first failed chunk; the sequence goes on to the end.
    EXPECT_EQ(SentCommands(), Sequence({{1, kRefusalsPerCommand},
                                        {10, kRefusalsPerCommand},
                                        {8, kRefusalsPerCommand},
                                        {2, kRefusalsPerCommand}}));
}

// A keyboard that acknowledges a write but keeps its old bytes is caught by reading back what
// was written: the first block that differs is named, and the known contents are what the
// keyboard really holds. Without verification the same write passes, as the keyboard said, and
// what the keyboard holds is no longer known (a backup must not take the bytes sent for them).
TEST_F(KeyImageDeviceTest, BlocksTheKeyboardDidNotKeepFailTheVerifiedWrite) {
    struct Case {
        const char* what;
        bool writtenBefore;  // the macros and profile 1 already hold what is written
        int forgotten;       // write reports acknowledged but not kept; -1 all
        bool verify;
        TransferStep failedStep;
        std::uint32_t keyTable;
    };
    // In the second case, the first write already put the macros and table 0 on the keyboard. So
    // when every write is forgotten, block 1, changed after that write, is the first mismatch.
    const Case cases[] = {
        {"the macro area's first chunk", false, 1, true, TransferStep::MacroAreaNotKept, 0},
        {"every write: profile 2 is the first that changed", true, -1, true,
         TransferStep::KeyTableNotKept, 1},
        {"every write, not verified", false, -1, false, TransferStep::None, 0},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh firmware and a fresh empty snapshot, because the previous
        // case changed both.
        keyboard_.WithFirmware([](vkbd::Firmware& firmware) { firmware = vkbd::Firmware(); });
        snapshot_.InstallEmptyProfile();
        Macros() = {MakeMacro(u"m", 1, 3)};
        Assign(0, kSlotOfA, assignment::kDisabled);
        if (c.writtenBefore) {
            ASSERT_TRUE(Write(true).Ok());
        }
        // Changing layer 1 after the optional first write makes block 1 differ from what the
        // keyboard holds.
        Assign(1, kSlotOfA, assignment::kDisabled);
        KeyboardContents read;
        // These contents are the known state handed to the write, so afterwards they can be
        // compared with firmware memory.
        ASSERT_TRUE(ReadKeyboardBlocks(harness_.Port(), harness_.Facts(), read).Ok());
        std::optional<KeyboardContents> contents = read;
        keyboard_.ForgetWrites(c.forgotten);

        const TransferResult written = Write(true, {.verify = c.verify, .contents = &contents});

        // Forgetting is turned off again, so later writes in the loop are kept.
        keyboard_.ForgetWrites(0);
        EXPECT_EQ(written.failedStep, c.failedStep);
        EXPECT_EQ(written.keyTable, c.keyTable);
        // A verified write keeps the known contents, matching the firmware. An unverified one
        // drops them, because what the keyboard holds is then unknown.
        ASSERT_EQ(contents.has_value(), c.verify);
        if (c.verify) {
            for (std::uint32_t block = 0; block < kOnboardLayers; ++block) {
                EXPECT_EQ(contents->keyTables[block], StoredKeyTable(block)) << block;
            }
            EXPECT_EQ(contents->macroArea, StoredMacros(contents->macroArea.size()));
        }
    }
}

// What a read-back gives for `keys`: the keyboard has no fourth layer, so it reads back all zero,
// as in a new file, G keys' ids included.
KeyAssignmentTable AsReadBack(KeyAssignmentTable keys) {
    for (std::size_t slot = 0; slot < kSlotsPerLayer; ++slot) {
        keys[TableIndex(kOnboardLayers, slot)] = KeyAssignment{};
    }
    return keys;
}

// Known contents send only the blocks that change; the keyboard must end exactly as a whole
// write leaves it, each change of the table starting from the same keyboard.
TEST_F(KeyImageDeviceTest, WritingOnlyWhatDiffersLeavesWhatAWholeWriteLeaves) {
    struct Change {
        const char* what;
        bool allProfiles;
        std::function<void(ProfileImage&)> make;
        std::size_t tablesSent;
        bool macrosSent;
    };
    const auto assign = [](ProfileImage& image, std::size_t layer, std::int16_t type) {
        image.keys[TableIndex(layer, kSlotOfA)].type = type;
    };
    // Each change states how many key tables and whether the macro area a partial write must send;
    // "nothing" must send no report at all.
    const Change changes[] = {
        {"one key", false, [&](auto& image) { assign(image, 0, assignment::kDisabled); }, 1, false},
        {"a macro edited", false, [](auto& image) { image.macros[1].actions[2].delayMs = 777; }, 0,
         true},
        {"a macro added", false,
         [](auto& image) { image.macros.push_back(MakeMacro(u"new", 3, 4)); }, 0, true},
        {"all three profiles", true,
         [&](auto& image) {
             for (std::size_t layer = 0; layer < kOnboardLayers; ++layer) {
                 assign(image, layer, assignment::kStopMacro);
             }
         },
         3, false},
        {"nothing", true, [](auto&) {}, 0, false},
    };
    Start();
    Macros() = {MakeMacro(u"one", 1, 5), MakeMacro(u"two", 2, 6)};
    Assign(1, kSlotOfA, assignment::kMacro, 2);
    // A whole write first gives the keyboard a known state, saved to a file so that each change
    // can start from it again.
    ASSERT_TRUE(Write(true).Ok());
    const ProfileImage base = snapshot_.Image();
    const test::TempDir dir;
    const std::filesystem::path before = dir / "before.state";
    ASSERT_TRUE(keyboard_.WithFirmware([&](vkbd::Firmware& f) { return f.Save(before); }));
    const auto restore = [&] {
        ASSERT_TRUE(keyboard_.WithFirmware([&](vkbd::Firmware& f) { return f.Load(before); }));
    };

    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The keyboard as it was, the copy as it was, then the change.
        restore();
        // Copying `base` rebuilds the snapshot for every change, so changes do not pile up.
        snapshot_.Install(ProfileImage(base));
        change.make(snapshot_.Image());
        KeyboardContents read;
        ASSERT_TRUE(ReadKeyboardBlocks(harness_.Port(), harness_.Facts(), read).Ok());
        std::optional<KeyboardContents> known = read;
        keyboard_.ClearReceived();
        const TransferResult partly = Write(change.allProfiles, {.contents = &known});
        ASSERT_TRUE(partly.Ok());
        // nothingSent must be set exactly when neither a table nor the macro area is sent.
        EXPECT_EQ(partly.nothingSent, change.tablesSent == 0 && !change.macrosSent);
        // Each changed table costs a full table's chunks, and unchanged tables cost none.
        EXPECT_EQ(OffsetsOf(device::command::kWriteKeyTable).size(),
                  change.tablesSent * Chunks(device::kKeyTableSize));
        EXPECT_EQ(BytesMovedBy(device::command::kWriteMacros) > 0, change.macrosSent);
        const vkbd::FirmwareMemory afterPart =
            keyboard_.WithFirmware([](const vkbd::Firmware& f) { return f.Memory(); });
        ASSERT_TRUE(known.has_value());
        // After the partial write, the known tables must match the firmware, so a later partial
        // write starts from what the keyboard really holds.
        EXPECT_EQ(known->keyTables, afterPart.keyTables);

        // The same starting state then takes a whole write, and both writes must leave identical
        // tables and macros.
        restore();
        ASSERT_TRUE(Write(change.allProfiles).Ok());
        const vkbd::FirmwareMemory afterWhole =
            keyboard_.WithFirmware([](const vkbd::Firmware& f) { return f.Memory(); });
        EXPECT_TRUE(afterPart.keyTables == afterWhole.keyTables);
        EXPECT_TRUE(afterPart.macros == afterWhole.macros);
    }
}

// A change no lock counted (a program that does not take it, a keyboard that lost a write) that
// moves the macro area's header makes the known contents untrusted: everything is written.
TEST_F(KeyImageDeviceTest, AMacroHeaderThatDiffersFromTheKnownOneGetsEverythingWritten) {
    Start();
    Macros() = {MakeMacro(u"one", 1, 5)};
    ASSERT_TRUE(Write(true).Ok());
    KeyboardContents read;
    ASSERT_TRUE(ReadKeyboardBlocks(harness_.Port(), harness_.Facts(), read).Ok());
    std::optional<KeyboardContents> known = read;
    // Behind the program's back: the keyboard now holds no macros, and another key table.
    keyboard_.WithFirmware([](vkbd::Firmware& f) {
        f.SetMacroCapacity(0);
        f.SetMacroCapacity(8);
        KeyTableImage table = f.KeyTableOf(2);
        table[0] = 0;
        f.SetKeyTable(2, table);
    });
    keyboard_.ClearReceived();
    // The known header no longer matches the keyboard's, so all three tables and the macros are
    // sent, not only the changed table.
    ASSERT_TRUE(Write(true, {.contents = &known}).Ok());
    EXPECT_EQ(OffsetsOf(device::command::kWriteKeyTable).size(),
              kOnboardLayers * Chunks(device::kKeyTableSize));
    EXPECT_GT(BytesMovedBy(device::command::kWriteMacros), 0u);
    // Every block was written and read back: known again, as the keyboard holds it.
    KeyboardContents now;
    ASSERT_TRUE(ReadKeyboardBlocks(harness_.Port(), harness_.Facts(), now).Ok());
    ASSERT_TRUE(known.has_value());
    // The verifying reads refreshed the known contents, so they equal a fresh read.
    EXPECT_EQ(*known, now);
    SCOPED_TRACE("the keyboard holds the copy again");
    const ReadBackResult back = ReadBack(u"M");
    ASSERT_TRUE(back.transfer.Ok());
    EXPECT_EQ(back.profile.keys, AsReadBack(snapshot_.Image().keys));
}

TEST_F(KeyImageDeviceTest, WrittenProfilesReadBackAsTheyWere) {
    Start();
    Macros() = {MakeMacro(u"first", 1, 5), MakeMacro(u"", 2, 1)};
    // A repeat count of 7 checks that it survives the round trip.
    Macros()[0].repeatCount = 7;
    Assign(0, kSlotOfA, assignment::kKey, keys::kMouseRight);
    Assign(0, kFirstGKeySlot + 17, assignment::kMacro, 2);
    Assign(1, 0x30, assignment::kMultimedia, 7);
    Assign(1, kSlotOfA, assignment::kStopMacro);
    Assign(2, keys::kLeftCtrl, assignment::kKey, keys::kRightAlt);
    Assign(2, kSlotOfA, assignment::kDisabled);
    ASSERT_TRUE(Write(true).Ok());
    keyboard_.ClearReceived();

    const ReadBackResult read = ReadBack(u"Macro ");

    ASSERT_TRUE(read.transfer.Ok());
    EXPECT_EQ(read.profile.keys, AsReadBack(snapshot_.Image().keys));
    EXPECT_EQ(read.profile.keys[TableIndex(kOnboardLayers, kFirstGKeySlot)].auxiliary, 0);
    MacroList expected = Macros();
    // The unnamed macro comes back named from the prefix and its id.
    expected[1].name = u"Macro 2";
    EXPECT_EQ(read.profile.macros, expected);
    EXPECT_TRUE(read.profile.texts.empty());
    const std::size_t size = MeasureMacroImage(Macros()).fullSize;
    // Read-back costs all 27 key-table reads, then one macro read more than the image's chunk
    // count.
    EXPECT_EQ(SentCommands(), Sequence({{7, 27}, {9, 1 + Chunks(size)}}));
}

TEST_F(KeyImageDeviceTest, FactoryKeyboardReadsBackAsAnEmptyProfile) {
    Start();
    const ReadBackResult read = ReadBack(u"Macro ");
    ASSERT_TRUE(read.transfer.Ok());
    ProfileImage empty;
    empty.keys = AsReadBack(empty.keys);
    EXPECT_EQ(read.profile, empty);
    // With no macros on the keyboard, a single macro read follows the key tables.
    EXPECT_EQ(SentCommands(), Sequence({{7, 27}, {9, 1}}));
}

TEST_F(KeyImageDeviceTest, MacroAreaIsReadNoFurtherThanTheCapacity) {
    Start([](vkbd::Firmware& firmware) { firmware.SetMacroCapacity(1); });
    // A 16-byte header written straight to the macro area, without BuildMacroImage.
    const std::vector<std::uint8_t> header = {0xAA, 0x55, 0xFF, 0xFF, 1, 0, 1, 0,
                                              0,    0,    0,    0,    0, 0, 0, 0};
    ASSERT_EQ(link_->Device().WriteMacroArea(header), device::result::kOk);
    keyboard_.ClearReceived();

    const ReadBackResult read = ReadBack(u"M");

    ASSERT_TRUE(read.transfer.Ok());
    // With capacity 1 the macro reads stop at 16 + 128 bytes.
    EXPECT_EQ(BytesMovedBy(device::command::kReadMacros), 16u + 128u);
    ASSERT_EQ(read.profile.macros.size(), 1u);
    // The one macro found has no name, so it gets prefix "M" plus its id 1.
    EXPECT_EQ(read.profile.macros[0].name, u"M1");
}

TEST_F(KeyImageDeviceTest, ReadBackNeedsTheActiveProfileAndEveryKeyTable) {
    Start();
    // Three refusals fail the first key-table read, and nothing more is sent.
    keyboard_.RefuseCommands(device::kStatusBadRequest, kRefusalsPerCommand);
    ReadBackResult read = ReadBack(u"M");
    EXPECT_EQ(read.transfer.failedStep, TransferStep::ReadKeyTable);
    EXPECT_EQ(read.transfer.keyTable, 0u);
    EXPECT_EQ(read.transfer.result, device::result::kRefusedFE);
    EXPECT_EQ(SentCommands(), Sequence({{7, kRefusalsPerCommand}}));

    keyboard_.ClearReceived();
    // With the cached profile cleared, the profile query comes first. Its refusal, with a
    // different status this time, ends the read-back before any table is read.
    link_->State().activeProfile = -1;
    keyboard_.RefuseCommands(device::kStatusUnknownCommand, kRefusalsPerCommand);
    read = ReadBack(u"M");
    EXPECT_EQ(read.transfer.failedStep, TransferStep::ActiveProfileUnknown);
    EXPECT_EQ(SentCommands(), Sequence({{3, kRefusalsPerCommand}}));
}

}  // namespace
}  // namespace orvantix::model
