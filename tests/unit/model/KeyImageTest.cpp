/*
 * Tests for converting between key assignment slots and the keyboard's three-byte descriptors of
 * kind, a and b. KeyCodeFromDescriptor names the key that one descriptor sends. EncodeSlot turns
 * one slot into a descriptor, using a fallback and the macro list. EncodeKeyTable writes one layer
 * over a default image, and DecodeKeyTable reads an image back into one layer of the assignment
 * table. KeysTheKeyboardCannotHold lists the slots that encoding would write as the default or as
 * nothing. The fixture's default image and fresh assignment table are shared by every table test,
 * and one test checks that encoding and decoding a layer give back the same slots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/KeyImage.h"
#include "model/ProfileFile.h"

namespace orvantix::model {
namespace {

using device::kKeyTableSize;

// One row of the descriptor test: the stored descriptor and the key code expected for it, where 0
// means no key.
struct DescriptorCase {
    KeyDescriptor descriptor;
    KeyCode code;
};

// The rows cover each kind. Kind 1 is the mouse: sub-kind 1 takes one button bit and sub-kind 5
// takes the wheel direction. Kind 2 is the keyboard: sub-kind 2 carries a usage and other
// sub-kinds carry modifier bits. Kind 3 is a two-byte media usage, kind 4 a system control, and
// kind 6 with a of 0xA2 gives 0x200 + b, so b = 17 gives 0x211. Kinds 5 and 7 and unknown
// sub-kinds name no key.
TEST(KeyCodeFromDescriptorTest, NamesTheKeyOfEveryClass) {
    const DescriptorCase cases[] = {
        {{0, 0, 0}, 0},
        {{1, 1, 0x01}, keys::kMouseLeft},
        {{1, 1, 0x02}, keys::kMouseRight},
        {{1, 1, 0x04}, keys::kMouseMiddle},
        {{1, 1, 0x03}, 0},  // two buttons at once name no key
        {{1, 5, 0x01}, keys::kWheelUp},
        {{1, 5, 0xFF}, keys::kWheelDown},
        {{1, 5, 0x02}, 0},
        {{1, 2, 0x01}, 0},
        {{2, 2, 0x04}, 0x1E},          // A
        {{2, 2, 0x48}, keys::kPause},  // the first row with usage 0x48, not Break
        {{2, 2, 0x00}, 0},
        {{2, 1, 0x22}, keys::kLeftShift},
        {{2, 7, 0x80}, keys::kRightWin},  // any sub-kind but 2 reads modifier bits
        {{2, 1, 0x00}, 0},
        {{3, 0xE2, 0x00}, 0x120},  // Mute
        {{3, 0x83, 0x01}, 0x16D},  // media player, a usage above one byte
        {{3, 0x34, 0x12}, 0},
        {{4, 0x81, 0x00}, 0x15E},  // Power
        {{4, 0x84, 0x00}, 0},
        {{5, 1, 3}, 0},
        {{6, 0xA2, 0}, 0x200},
        {{6, 0xA2, 17}, 0x211},
        {{6, 0xA1, 5}, 0},
        {{7, 2, 4}, 0},
    };
    // Each field is printed as an int so that a failing row names its descriptor in numbers.
    for (const auto& [descriptor, code] : cases) {
        EXPECT_EQ(KeyCodeFromDescriptor(descriptor), code)
            << int{descriptor.kind} << "," << int{descriptor.a} << "," << int{descriptor.b};
    }
}

// One slot's type and value, with the descriptor EncodeSlot must make of it.
struct SlotCase {
    std::int16_t type;
    std::uint32_t value;
    KeyDescriptor expected;
};

// Default, launch and unknown types (9, -1) fall back. Each modifier sets one bit of kind 2
// sub-kind 1, from Left Ctrl 0x01 to Right Win 0x80. A macro is looked up by the low 16 bits of
// the value, and its position in the list is written as b. So 0x10007 matches id 7 at index 0 and
// gives {5,1,0}, and 3 matches index 1 and gives {5,1,1}. A function writes the value's low byte,
// so 0x103 gives b = 3.
TEST(EncodeSlotTest, EachTypeGivesItsDescriptor) {
    // A's descriptor is used as the fallback so that a fallen-back row is easy to see.
    const KeyDescriptor fallback{2, 2, 0x04};
    // The ids are set out of order (7, 3) so that a macro's index and its id differ.
    MacroList macros(2);
    macros[0].id = 7;
    macros[1].id = 3;
    const SlotCase cases[] = {
        {assignment::kDefault, 0x30, fallback},
        {assignment::kDisabled, 0, {0, 0, 0}},
        {assignment::kKey, keys::kLeftCtrl, {2, 1, 0x01}},
        {assignment::kKey, keys::kLeftShift, {2, 1, 0x02}},
        {assignment::kKey, keys::kLeftAlt, {2, 1, 0x04}},
        {assignment::kKey, keys::kLeftWin, {2, 1, 0x08}},
        {assignment::kKey, keys::kRightCtrl, {2, 1, 0x10}},
        {assignment::kKey, keys::kRightShift, {2, 1, 0x20}},
        {assignment::kKey, keys::kRightAlt, {2, 1, 0x40}},
        {assignment::kKey, keys::kRightWin, {2, 1, 0x80}},
        {assignment::kKey, keys::kMouseLeft, {1, 1, 0x01}},
        {assignment::kKey, keys::kMouseRight, {1, 1, 0x02}},
        {assignment::kKey, keys::kMouseMiddle, {1, 1, 0x04}},
        {assignment::kKey, keys::kWheelUp, {1, 5, 0x01}},
        {assignment::kKey, keys::kWheelDown, {1, 5, 0xFF}},
        {assignment::kKey, 0x30, {2, 2, 0x05}},   // B
        {assignment::kKey, 0x120, {2, 2, 0xCD}},  // Mute travels as a media usage
        {assignment::kKey, 0x176, {2, 2, 0x00}},  // Copy: the keyboard has no code for it
        {assignment::kKey, 0x15E, {4, 0x81, 0}},  // Power as a system control
        {assignment::kLaunch, 5, fallback},
        {assignment::kMacro, 3, {5, 1, 1}},
        {assignment::kMacro, 0x10007, {5, 1, 0}},  // the id is the value's low 16 bits
        {assignment::kMacro, 9, fallback},         // no such macro: never another one, the default
        {assignment::kStopMacro, 0, {5, 2, 0}},
        {assignment::kText, 12, {0, 0, 0}},
        {assignment::kMultimedia, 7, {3, 0xE2, 0x00}},
        {assignment::kMultimedia, 0, {3, 0x83, 0x01}},
        {assignment::kMultimedia, 18, fallback},
        {assignment::kFunction, 0x103, {5, 5, 0x03}},
        {9, 1, fallback},
        {-1, 1, fallback},
    };
    for (const SlotCase& c : cases) {
        // The slot starts default-constructed, so only its type and value vary between rows.
        KeyAssignment slot;
        slot.type = c.type;
        slot.value = c.value;
        EXPECT_EQ(EncodeSlot(slot, fallback, macros), c.expected)
            << "type " << c.type << " value " << c.value;
    }
}

// A small default table: A, Left Ctrl, the G-key function 0, a macro stop (which names no key),
// and the G-key function 17; every other position empty.
class KeyTableTest : public ::testing::Test {
protected:
    // These are positions in the image, not slot codes. Each position takes three bytes, so kG18
    // at position 159 covers bytes 477 to 479. The slot that reaches kA is 0x1E and the one that
    // reaches kCtrl is 0x1D.
    static constexpr std::size_t kA = 0;
    static constexpr std::size_t kCtrl = 1;
    static constexpr std::size_t kG1 = 2;
    static constexpr std::size_t kNoSlot = 3;
    static constexpr std::size_t kG18 = 159;

    // Five positions get descriptors and every other position stays {0,0,0}. kNoSlot holds a macro
    // stop, which names no key, so no slot maps to it.
    KeyTableTest() {
        Place(defaults_, kA, {2, 2, 0x04});
        Place(defaults_, kCtrl, {2, 1, 0x01});
        Place(defaults_, kG1, {6, 0xA2, 0});
        Place(defaults_, kNoSlot, {5, 2, 0});
        Place(defaults_, kG18, {6, 0xA2, 17});
    }

    // Writes the descriptor at bytes 3p, 3p+1 and 3p+2. For position 2 that is bytes 6, 7 and 8.
    static void Place(KeyTableImage& table, std::size_t position, KeyDescriptor d) {
        table[3 * position] = d.kind;
        table[3 * position + 1] = d.a;
        table[3 * position + 2] = d.b;
    }

    // TableIndex turns a layer and a slot code into the index of the flat assignment table.
    KeyAssignment& Slot(std::size_t layer, std::size_t slot) {
        return table_[TableIndex(layer, slot)];
    }
    // Keeps the slot's auxiliary field, which the image neither writes nor reads.
    void Assign(std::size_t layer, std::size_t slot, std::int16_t type, std::uint32_t value = 0) {
        Slot(layer, slot).type = type;
        Slot(layer, slot).value = value;
    }

    // Value-initialised, so every position starts as the empty descriptor.
    KeyTableImage defaults_{};
    // Each test starts from a fresh table, and the unheld-keys test resets it for every case.
    KeyAssignmentTable table_ = FreshKeyAssignmentTable();
    // Two macros with default ids; the tests that care set the ids themselves.
    MacroList macros_ = MacroList(2);
};

TEST_F(KeyTableTest, UntouchedLayerWritesTheDefaultTable) {
    // With no slot of layer 0 changed, every default slot writes its position's own default, so
    // the image equals the default table byte for byte.
    EXPECT_EQ(EncodeKeyTable(table_, 0, defaults_, macros_), defaults_);
}

// Macro id 9 sits at index 1, so it is written as {5,1,1}. kFirstGKeySlot + 17 reaches position
// 159. Position kNoSlot is reached by no slot and keeps its default. The change to layer 0 must
// not appear in the image of layer 1.
TEST_F(KeyTableTest, SlotsReachTheirPositionsAndPositionsWithoutASlotStay) {
    macros_[0].id = 4;
    macros_[1].id = 9;
    Assign(1, 0x1E, assignment::kKey, 0x30);
    Assign(1, 0x1D, assignment::kDisabled);
    Assign(1, kFirstGKeySlot, assignment::kMacro, 9);
    Assign(1, kFirstGKeySlot + 17, assignment::kStopMacro);
    Assign(1, 0, assignment::kDisabled);  // the slot of code 0 reaches no position
    Assign(0, 0x1E, assignment::kDisabled);

    KeyTableImage expected = defaults_;
    Place(expected, kA, {2, 2, 0x05});
    Place(expected, kCtrl, {0, 0, 0});
    Place(expected, kG1, {5, 1, 1});
    Place(expected, kG18, {5, 2, 0});
    EXPECT_EQ(EncodeKeyTable(table_, 1, defaults_, macros_), expected);
}

struct UnheldCase {
    std::int16_t type;
    std::uint32_t value;
    // Nothing when the keyboard holds it.
    std::optional<bool> doesNothing;
};

// What the keyboard cannot hold is told as what EncodeKeyTable makes of it: the factory meaning
// or nothing. Only keys with a place on the keyboard, and only in the onboard profiles, count.
TEST_F(KeyTableTest, KeysTheKeyboardCannotHoldAreNamedAsTheyWillBeWritten) {
    // A case of nullopt means the keyboard holds the slot and nothing is listed. False means the
    // slot is listed and written as the factory default, and true means it is listed and written
    // as nothing. Multimedia values up to kMultimediaKeys - 1 are held, and kMultimediaKeys and
    // above fall back.
    const UnheldCase cases[] = {
        {assignment::kLaunch, 0, false},
        {assignment::kText, 0, true},
        {assignment::kMultimedia, kMultimediaKeys - 1, std::nullopt},
        {assignment::kMultimedia, kMultimediaKeys, false},
        {assignment::kMultimedia, 25, false},
        {-1, 0, false},
        {9, 0, false},
        {100, 0, false},
        {0x7FFF, 0, false},
        {assignment::kFunction, 255, std::nullopt},
        {assignment::kKey, 0x30, std::nullopt},
        {assignment::kKey, 0xB7, std::nullopt},  // Print Screen, as 0x137 names it
        {assignment::kKey, 0x56, true},          // a row without a key to send
        {assignment::kDisabled, 0, std::nullopt},
    };
    for (const UnheldCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " value " + std::to_string(c.value));
        // The table is reset for each case so that the previous case's slot cannot be counted
        // again.
        table_ = FreshKeyAssignmentTable();
        Assign(2, 0x1E, c.type, c.value);
        // These two slots are set in every case, and the checks below require that neither is ever
        // listed.
        Assign(3, 0x1E, assignment::kLaunch);       // never sent
        Assign(0, 0x100 - 1, assignment::kLaunch);  // no place on this keyboard
        const std::vector<UnheldKey> unheld = KeysTheKeyboardCannotHold(table_, defaults_);
        if (!c.doesNothing) {
            EXPECT_TRUE(unheld.empty());
            continue;
        }
        ASSERT_EQ(unheld.size(), 1u);
        // The listed entry carries the layer, the slot code, a copy of the slot and whether it
        // does nothing.
        EXPECT_EQ(unheld[0], (UnheldKey{2, 0x1E, Slot(2, 0x1E), *c.doesNothing}));
        const KeyDescriptor written =
            DescriptorAt(EncodeKeyTable(table_, 2, defaults_, macros_), kA);
        if (*c.doesNothing) {
            // Nothing can be written either as the empty descriptor or as a keyboard usage of 0.
            EXPECT_TRUE(written == KeyDescriptor{} || written == (KeyDescriptor{2, 2, 0}));
        } else {
            EXPECT_EQ(written, DescriptorAt(defaults_, kA));
        }
    }
}

// Every code up to 0x1FF can be written, so a file holding it is taken; a code that names no key
// the keyboard can send is written as none and named. Beyond the rows, the file is refused.
TEST_F(KeyTableTest, EveryKeyCodeUpTo0x1FFIsTakenAndTheOnesThatNameNothingAreNamed) {
    ProfileImage image;
    // Each code is accepted by ProfileContentProblem. A code is listed exactly when its encoded
    // descriptor is one of the two forms of nothing.
    for (std::uint32_t code = 1; code <= 0x1FF; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        image.keys[TableIndex(0, 0x1E)] = {.type = assignment::kKey, .value = code};
        EXPECT_EQ(ProfileContentProblem(image), std::nullopt);
        table_ = image.keys;
        const KeyDescriptor written =
            DescriptorAt(EncodeKeyTable(table_, 0, defaults_, macros_), kA);
        const bool nothing = written == KeyDescriptor{} || written == KeyDescriptor{2, 2, 0};
        EXPECT_EQ(KeysTheKeyboardCannotHold(table_, defaults_).size(), nothing ? 1u : 0u);
    }
    // One past the last row, 0x200, makes the profile content a problem.
    image.keys[TableIndex(0, 0x1E)].value = 0x200;
    EXPECT_NE(ProfileContentProblem(image), std::nullopt);
}

// A descriptor stored at position A, with the slot type and value it must read back as.
struct ReadBackCase {
    KeyDescriptor stored;
    std::int16_t type;
    std::uint32_t value;
};

// A macro is read back as its index + 1, so {5,1,3} gives macro 4. A macro stop ignores b. Any
// descriptor that names nothing, or the G-key descriptor {6,0xA2,3} placed at A's position, reads
// as disabled rather than as the default.
TEST_F(KeyTableTest, StoredDescriptorsReadBackAsSlots) {
    const ReadBackCase cases[] = {
        {{2, 2, 0x04}, assignment::kDefault, 0},  // the default itself
        {{5, 1, 3}, assignment::kMacro, 4},
        {{5, 2, 9}, assignment::kStopMacro, 0},
        {{5, 5, 2}, assignment::kFunction, 2},
        {{5, 7, 2}, assignment::kDisabled, 0},
        {{3, 0xE2, 0x00}, assignment::kMultimedia, 7},
        {{3, 0x01, 0x00}, assignment::kDisabled, 0},
        {{1, 1, 0x02}, assignment::kKey, keys::kMouseRight},
        {{1, 5, 0xFF}, assignment::kKey, keys::kWheelDown},
        {{1, 1, 0x03}, assignment::kDisabled, 0},
        {{2, 2, 0x05}, assignment::kKey, 0x30},
        {{2, 2, 0x00}, assignment::kDisabled, 0},
        {{2, 1, 0x40}, assignment::kKey, keys::kRightAlt},
        {{2, 1, 0x00}, assignment::kDisabled, 0},
        {{4, 0x82, 0x00}, assignment::kKey, 0x15F},  // Sleep
        {{4, 0x90, 0x00}, assignment::kDisabled, 0},
        {{0, 0, 0}, assignment::kDisabled, 0},
        {{6, 0xA2, 3}, assignment::kDisabled, 0},
    };
    for (const ReadBackCase& c : cases) {
        // Each case starts from a copy of the defaults so that only position A differs.
        KeyTableImage image = defaults_;
        Place(image, kA, c.stored);
        DecodeKeyTable(image, defaults_, table_, 2);
        EXPECT_EQ(Slot(2, 0x1E).type, c.type)
            << int{c.stored.kind} << "," << int{c.stored.a} << "," << int{c.stored.b};
        EXPECT_EQ(Slot(2, 0x1E).value, c.value);
    }
}

// Decoding layer 2 resets that layer to the fresh state, which also restores the wiped G-key slot,
// and leaves layer 1 alone. The emptied kNoSlot position has no slot to write into. The {5,1,0}
// placed at kG18 reads as macro 1, which is index 0 + 1.
TEST_F(KeyTableTest, ReadBackClearsOnlyItsLayerAndSkipsPositionsWithoutASlot) {
    Assign(2, 0x30, assignment::kKey, 0x1E);
    Slot(2, kFirstGKeySlot) = KeyAssignment{};  // the clearing restores its id
    Assign(1, 0x30, assignment::kKey, 0x1E);
    KeyTableImage image = defaults_;
    Place(image, kNoSlot, {0, 0, 0});
    Place(image, kG18, {5, 1, 0});

    DecodeKeyTable(image, defaults_, table_, 2);

    KeyAssignmentTable expected = FreshKeyAssignmentTable();
    expected[TableIndex(1, 0x30)].type = assignment::kKey;
    expected[TableIndex(1, 0x30)].value = 0x1E;
    expected[TableIndex(2, kFirstGKeySlot + 17)].type = assignment::kMacro;
    expected[TableIndex(2, kFirstGKeySlot + 17)].value = 1;
    EXPECT_EQ(table_, expected);
}

TEST_F(KeyTableTest, EncodedLayerReadsBackAsTheSameSlots) {
    for (std::size_t k = 0; k < macros_.size(); ++k) {
        // Ids are set to index + 1 so that the macro number decoding makes equals the value that
        // was encoded.
        macros_[k].id = static_cast<std::uint16_t>(k + 1);  // as a read-back numbers them
    }
    Assign(0, 0x1E, assignment::kMultimedia, 13);
    Assign(0, 0x1D, assignment::kKey, keys::kWheelUp);
    Assign(0, kFirstGKeySlot, assignment::kMacro, 2);
    Assign(0, kFirstGKeySlot + 17, assignment::kFunction, 10);
    const KeyAssignmentTable written = table_;

    const KeyTableImage image = EncodeKeyTable(table_, 0, defaults_, macros_);
    // The layer is cleared first so that every slot compared afterwards comes from the image.
    ClearLayer(table_, 0);
    DecodeKeyTable(image, defaults_, table_, 0);
    EXPECT_EQ(table_, written);
}

TEST_F(KeyTableTest, LayerBeyondTheTableIsLeftAlone) {
    // kLayers is one past the last layer: encoding returns the defaults, and decoding changes
    // nothing.
    EXPECT_EQ(EncodeKeyTable(table_, kLayers, defaults_, macros_), defaults_);
    const KeyAssignmentTable before = table_;
    DecodeKeyTable(KeyTableImage{}, defaults_, table_, kLayers);
    EXPECT_EQ(table_, before);
    // A position one past the table reads as the empty descriptor.
    EXPECT_EQ(DescriptorAt(defaults_, kKeyTablePositions), KeyDescriptor{});
}

}  // namespace
}  // namespace orvantix::model
