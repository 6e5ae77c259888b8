/*
 * Checks the profile file codec, EncodeProfileFile, DecodeProfileFile, CheckProfileFile and
 * BuildTextPool, against a file written out by hand. As the tests lay it out, headers fill the
 * first 64 bytes, 2048 sixteen-byte key slots run to byte 32832, each macro takes a 16512-byte
 * record, and a pool of zero-terminated UTF-16 texts comes last. Launch and text slots hold their
 * text's byte offset in the pool in their value word. The hostile cases tamper with the
 * hand-written file to check that decoding either refuses it or reads nothing outside the file and
 * pool.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "model/ByteOrder.h"
#include "model/ProfileFile.h"
#include "tests/unit/model/StoreTestSupport.h"

namespace orvantix::model {
namespace {

using test::Bytes;

constexpr std::size_t kSlot5 = 5;

// A launch-program slot with a two-character text and one macro with one step.
ProfileImage SmallProfile() {
    ProfileImage image;
    // Encoding replaces the value 77 with the text's pool offset, 0.
    image.keys[kSlot5] = {.type = assignment::kLaunch, .value = 77};
    image.texts[kSlot5] = u"ab";
    image.macros.push_back(
        Macro{.name = u"M", .repeatCount = 2, .id = 1, .actions = {{10, 0x1E, 0}}});
    return image;
}

// Callers make sure the values fit inside bytes at that offset.
void Put(Bytes& bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// SmallProfile's file, written out byte by byte.
Bytes SmallProfileFile() {
    // Fixed part plus one macro record plus a pool of 6 bytes: "ab" and its terminator at two
    // bytes each, 49350 bytes, which is the 0xC0C6 total in the header.
    constexpr std::size_t kTotal = 32832 + 16512 + 6;
    Bytes file(kTotal, 0);
    // magic, header size, 3, 1, total size 0xC0C6, 2048 slots, one macro, six pool bytes
    Put(file, 0, {0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0xC6, 0xC0,
                  0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00});
    // flag 0; check byte: 0x46 + 0x44 + 0x20 + 3 + 1 + 0xC6 + 0xC0 + 8 + 1 + 6 = 579 = 0x243
    Put(file, 30, {0x00, 0x43});
    Put(file, 32, {0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02,
                   0x00, 0x00, 0x00, 0x00, 0x45, 0x0C, 0x2E, 0x67, 0x4F, 0x1C, 0x0E, 0x00});
    // Each of the four layers of 512 slots has 18 slots from 0x100 on with an id in the word at
    // +2; for example layer 1, g 9 is slot 777 with 0x1301.
    for (std::size_t layer = 0; layer < 4; ++layer) {
        for (std::size_t g = 0; g < 18; ++g) {
            const std::size_t slot = layer * 512 + 0x100 + g;
            const std::uint16_t id = g < 9 ? 0x0301 + g : 0x1301 + (g - 9);
            StoreU16(file, 64 + slot * 16 + 2, id);
        }
    }
    // The launch slot's value is its text's offset, 0.
    Put(file, 64 + kSlot5 * 16, {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // The first macro record starts right after the last slot.
    constexpr std::size_t kMacro = 32832;
    Put(file, kMacro, {'M', 0x00});
    Put(file, kMacro + 500, {2});                       // repeat count
    // The id word is followed by the number of steps.
    Put(file, kMacro + 506, {0x01, 0x00, 0x01, 0x00});  // id 1, one step
    Put(file, kMacro + 512, {0x0A, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00});
    // The pool follows the only macro record.
    Put(file, kMacro + 16512, {'a', 0x00, 'b', 0x00, 0x00, 0x00});
    return file;
}

TEST(ProfileFileTest, SmallProfileMatchesItsFileByteForByte) {
    ProfileImage image = SmallProfile();
    const auto encoded = EncodeProfileFile(image);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, SmallProfileFile());
    EXPECT_EQ(CheckProfileFile(*encoded), ProfileFileCheck::Valid);

    const auto decoded = DecodeProfileFile(SmallProfileFile());
    ASSERT_TRUE(decoded.has_value());
    // EncodeProfileFile took the image by reference and rewrote slot 5's value to its pool offset,
    // so the decoded file equals it.
    EXPECT_EQ(*decoded, image);  // encoding stored the text's offset in the image
}

TEST(ProfileFileTest, EmptyProfileIsTheFixedPartAlone) {
    ProfileImage empty;
    const auto encoded = EncodeProfileFile(empty);
    ASSERT_TRUE(encoded.has_value());
    // With no macros and no texts only the fixed part remains, and the header's macro count and
    // pool size are both 0.
    ASSERT_EQ(encoded->size(), 32832u);
    EXPECT_EQ(LoadU32(*encoded, 8), 32832u);
    EXPECT_EQ(LoadU16(*encoded, 14), 0u);
    EXPECT_EQ(LoadU32(*encoded, 16), 0u);
    EXPECT_EQ(CheckProfileFile(*encoded), ProfileFileCheck::Valid);
    EXPECT_EQ(DecodeProfileFile(*encoded), empty);
}

TEST(ProfileFileTest, TextsArePackedInSlotOrderAndOffsetsStoredInTheirSlots) {
    ProfileImage image;
    image.keys[3] = {.type = assignment::kLaunch, .value = 999};
    image.texts[3] = u"0123456789";
    image.keys[700] = {.type = assignment::kText, .value = 5};
    image.texts[700] = u"xy";
    // Keeps its value and takes no space: an empty text is no text.
    image.keys[10] = {.type = assignment::kLaunch, .value = 1234};
    image.texts[10] = u"";
    // Left out: the slot no longer launches anything.
    image.keys[11] = {.type = assignment::kKey, .value = 0x1E};
    image.texts[11] = u"stale";

    const Bytes pool = BuildTextPool(image);
    // Slot 3's ten units plus terminator take 22 bytes at offset 0, slot 700's "xy" takes 6 from
    // 22; slots are visited in index order.
    EXPECT_EQ(pool.size(), 22u + 6u);
    EXPECT_EQ(image.keys[3].value, 0u);
    EXPECT_EQ(image.keys[700].value, 22u);
    EXPECT_EQ(image.keys[10].value, 1234u);
    EXPECT_EQ(image.keys[11].value, 0x1Eu);
    EXPECT_EQ(LoadU16(pool, 22), u'x');
    // The terminator is at 22 + 2 × 2 = 26.
    EXPECT_EQ(LoadU16(pool, 26), 0u);
}

TEST(ProfileFileTest, TenCharacterLaunchTextGivesPoolOf22AtOffset0) {
    ProfileImage image;
    image.keys[40] = {.type = assignment::kLaunch, .value = 0x5555};
    image.texts[40] = u"notepad.ex";
    const auto encoded = EncodeProfileFile(image);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(LoadU32(*encoded, 16), 22u);
    EXPECT_EQ(LoadU32(*encoded, 8), 32832u + 22u);
    EXPECT_EQ(LoadU32(*encoded, 64 + 40 * 16 + 4), 0u);
}

TEST(ProfileFileTest, MoreMacrosThanAFileHoldsAreNotEncoded) {
    ProfileImage image;
    image.macros.resize(kMaxMacros + 1);
    EXPECT_FALSE(EncodeProfileFile(image).has_value());
}

// No file larger than kMaxProfileFileSize is made, not even of texts alone.
TEST(ProfileFileTest, FilesBeyondTheLargestProfileAreNotEncoded) {
    // The text length is chosen so the pool fills the file to exactly `size`: at
    // kMaxProfileFileSize it encodes, two bytes more is refused.
    for (const std::uint64_t size : {kMaxProfileFileSize, kMaxProfileFileSize + 2}) {
        SCOPED_TRACE(size);
        ProfileImage image;
        image.keys[kSlot5] = {.type = assignment::kText, .value = 0};
        // The pool's bytes: the text's units and its terminator.
        image.texts[kSlot5] = std::u16string((size - 32832) / 2 - 1, u'x');
        const auto encoded = EncodeProfileFile(image);
        ASSERT_EQ(encoded.has_value(), size == kMaxProfileFileSize);
        if (encoded) {
            EXPECT_EQ(encoded->size(), size);
        }
    }
}

// Files that come from elsewhere: sizes and offsets that do not add up.
struct HostileCase {
    const char* name;
    std::function<void(Bytes&)> tamper;
    bool loads;
    std::u16string slot5Text;  // empty: no text
};

void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

class HostileFileTest : public ::testing::TestWithParam<HostileCase> {};

// Byte offset of slot 5's value word: 64 + 80 + 4 = 148.
constexpr std::size_t kSlot5Value = 64 + kSlot5 * 16 + 4;
// The pool starts after the fixed part and the single macro record.
constexpr std::size_t kPoolAt = 32832 + 16512;

TEST_P(HostileFileTest, LoadsOnlyWhatLiesInsideTheFile) {
    Bytes file = SmallProfileFile();
    // Each case either makes the file refused or loads it with slot 5 still a launch key holding
    // the text given.
    GetParam().tamper(file);
    const auto image = DecodeProfileFile(file);
    ASSERT_EQ(image.has_value(), GetParam().loads);
    if (!image) {
        return;
    }
    const auto text = image->texts.find(kSlot5);
    EXPECT_EQ(text == image->texts.end() ? u"" : text->second, GetParam().slot5Text);
    EXPECT_EQ(image->keys[kSlot5].type, assignment::kLaunch);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFileTest,
    ::testing::Values(
        HostileCase{"Untouched", [](Bytes&) {}, true, u"ab"},
        HostileCase{"OddOffsetRoundsDown", [](Bytes& f) { StoreU32(f, kSlot5Value, 3); }, true,
                    u"b"},
        HostileCase{"OffsetAtThePoolsEnd", [](Bytes& f) { StoreU32(f, kSlot5Value, 6); }, true,
                    u""},
        HostileCase{"OffsetFarOutside", [](Bytes& f) { StoreU32(f, kSlot5Value, 0xFFFFFFFF); },
                    true, u""},
        HostileCase{"TextRunsPastThePool",
                    [](Bytes& f) {
                        // With no terminator before the pool ends, slot 5 gets no text but the
                        // file still loads.
                        f[kPoolAt + 4] = 'c';  // the terminator becomes a character
                    },
                    true, u""},
        HostileCase{"HeaderPoolCutsTheTerminator",
                    [](Bytes& f) {
                        // The header now says the pool is 4 bytes, so the terminator at 4 lies
                        // outside it and no text is read.
                        StoreU32(f, 16, 4);  // "ab" without its terminator
                    },
                    true, u""},
        HostileCase{"PoolCutShort", [](Bytes& f) { f.pop_back(); }, false, u""},
        HostileCase{"HeaderPoolBeyondTheFile", [](Bytes& f) { StoreU32(f, 16, 0xFFFFFFFF); }, false,
                    u""},
        HostileCase{"MacroRecordMissing",
                    [](Bytes& f) {
                        StoreU16(f, 14, 2);  // the pool would have to be the second record
                    },
                    false, u""},
        HostileCase{"TooManyMacros",
                    [](Bytes& f) {
                        StoreU16(f, 14, 101);
                        // The records are all present, but a count of 101 is over kMaxMacros, so
                        // the file is refused.
                        f.resize(32832 + 101 * 16512 + 6);  // every record is there
                    },
                    false, u""},
        HostileCase{"ShorterThanTheSlots", [](Bytes& f) { f.resize(32831); }, false, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFileTest, SlotsSharingATextEachGetACopy) {
    Bytes file = SmallProfileFile();
    // Slots 0 and 2047 become text keys at offset 2, inside "ab", so they share its second half.
    for (const std::size_t slot : {std::size_t{0}, std::size_t{2047}}) {
        StoreU16(file, 64 + slot * 16, static_cast<std::uint16_t>(assignment::kText));
        StoreU32(file, 64 + slot * 16 + 4, 2);
    }
    const auto image = DecodeProfileFile(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->texts,
              (std::map<std::uint16_t, std::u16string>{{0, u"b"}, {kSlot5, u"ab"}, {2047, u"b"}}));
}

}  // namespace
}  // namespace orvantix::model
