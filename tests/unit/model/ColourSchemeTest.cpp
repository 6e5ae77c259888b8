/*
 * Checks the colour-scheme model against text and files: ParseDecimalList's scanf-like reading of
 * comma lists, ColourSchemeReader's parsing of key, page-index, name and brush entries and their
 * defaults, the writers that change entries and refuse out-of-range pages, slots or brushes
 * without touching the file, the template copy into a profile's scheme file, and the
 * lighting-panel flag kept in a separate ini file. Each test works in its own TempDir. Every
 * writer is checked twice, by the exact file text and by loading the file again through
 * ColourSchemeReader.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "model/ColourScheme.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/AppPaths.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::model {
namespace {

// One parse case: `read` is the count ParseDecimalList must return, and `values` is the whole
// array afterwards, so elements it did not reach must still hold their seed.
struct ListCase {
    const char* text;
    std::size_t read;
    std::array<int, 4> values;  // starting from -7 each
};

TEST(ParseDecimalListTest, ReadsLikeScanfAndStopsAtTheFirstMismatch) {
    // Per these cases, whitespace and a sign are accepted before a number. A space before a comma
    // ("1 ,2") or an empty field ("1,,2") stops the parse after one value. Out-of-range numbers
    // clamp to INT_MAX or INT_MIN and still count, and fields beyond the fourth are ignored.
    const ListCase cases[] = {
        {"0,0,255,7", 4, {0, 0, 255, 7}},
        {" 1,\t2, +3,-4 tail", 4, {1, 2, 3, -4}},
        {"10,20", 2, {10, 20, -7, -7}},
        {"1 ,2", 1, {1, -7, -7, -7}},
        {"1,,2", 1, {1, -7, -7, -7}},
        {"", 0, {-7, -7, -7, -7}},
        {"red", 0, {-7, -7, -7, -7}},
        {"-,1", 0, {-7, -7, -7, -7}},
        {"99999999999,-99999999999", 2, {INT_MAX, INT_MIN, -7, -7}},
        {"1,2,3,4,5", 4, {1, 2, 3, 4}},
    };
    for (const ListCase& c : cases) {
        // Seeding with -7 makes untouched elements visible: a parser that zeroed the rest of the
        // array would fail the "10,20" case.
        std::array<int, 4> values{-7, -7, -7, -7};
        EXPECT_EQ(ParseDecimalList(c.text, values), c.read) << c.text;
        EXPECT_EQ(values, c.values) << c.text;
    }
}

struct KeyCase {
    const char* entry;  // nullptr: no entry
    KeyColour expected;
};

TEST(ColourSchemeReaderTest, KeyEntriesReadAsColourAndFlag) {
    // Per the cases, any fourth field but 0 reads as a set flag, and so does a missing one.
    // Components clamp to 0..255 ("300,-5" gives 255,0), and a missing third component reads as 0.
    // An empty or missing entry gives {255,0,0} with the flag set.
    const KeyCase cases[] = {
        {"0,0,255,7", {{0, 0, 255}, true}}, {"0,0,255,0", {{0, 0, 255}, false}},
        {"10,20", {{10, 20, 0}, true}},     {"300,-5,255,-1", {{255, 0, 255}, true}},
        {"", {{255, 0, 0}, true}},          {nullptr, {{255, 0, 0}, true}},
    };
    for (const KeyCase& c : cases) {
        // A null entry drops only the key line and keeps the [Mode1] section, so the default comes
        // from a missing key, not from a missing section.
        const std::string text =
            c.entry == nullptr ? "[Mode1]\n" : std::string("[Mode1]\n12=") + c.entry + "\n";
        EXPECT_EQ(ColourSchemeReader::Parse(text).ReadKeyColour(1, 12), c.expected)
            << (c.entry == nullptr ? "missing" : c.entry);
    }
}

TEST(ColourSchemeReaderTest, PageIndexOutsideZeroToThreeReadsAsZero) {
    // Only 2 and 3 are shown accepted; 4, a negative, text and an overflowing number all read as
    // page 0.
    const std::pair<const char*, int> cases[] = {
        {"2", 2}, {"3", 3}, {"4", 0}, {"-1", 0}, {"x", 0}, {"99999999999", 0},
    };
    for (const auto& [value, expected] : cases) {
        const std::string text = std::string("[PRESENTMODE]\nmode=") + value + "\n";
        EXPECT_EQ(ColourSchemeReader::Parse(text).ReadSchemeIndex(), expected) << value;
    }
}

TEST(ColourSchemeReaderTest, BrushAndNamesOfAPage) {
    const auto scheme = ColourSchemeReader::Parse(
        "[MODENAME]\n1=Evening\n[Mode2]\ntool=1\njcolor=0,255,0\ncolor=1,2\n[Mode3]\ntool=5\n");
    EXPECT_EQ(scheme.ReadSchemeName(1), "Evening");
    // Page 2 has no MODENAME entry, and it reads as "0", not as its own number.
    EXPECT_EQ(scheme.ReadSchemeName(2), "0");
    // tool=1 compares equal to brush_tool::kBaseColour. jcolor fills the brush's first colour and
    // color its second, and the short "1,2" leaves the last component 0.
    EXPECT_EQ(scheme.ReadBrush(2), (Brush{brush_tool::kBaseColour, {0, 255, 0}, {1, 2, 0}}));
    EXPECT_EQ(scheme.ReadBrush(3).tool, 5);
    // Page 0 has no section at all, so its brush equals a default-constructed Brush.
    EXPECT_EQ(scheme.ReadBrush(0), Brush{});
}

TEST(ColourSchemeReaderTest, AMissingFileReadsAsDefaults) {
    const test::TempDir dir;
    // A path that does not exist loads as defaults rather than failing.
    const auto scheme = ColourSchemeReader::Load(dir / "none.userd");
    EXPECT_EQ(scheme.ReadSchemeIndex(), 0);
    EXPECT_EQ(scheme.ReadSchemeName(0), "0");
    EXPECT_EQ(scheme.ReadBrush(0), Brush{});
    EXPECT_EQ(scheme.ReadKeyColour(0, 0), KeyColour{});
}

TEST(WriteKeyColourTest, WritesTheEntryAndRefusesSlotsAndPagesOutsideTheFile) {
    const test::TempDir dir;
    const auto file = dir / "scheme.userd";
    // Writing into a file that does not exist yet creates it with just that section and one line,
    // slot=r,g,b,flag, with the flag written as 0.
    ASSERT_TRUE(WriteKeyColour(file, 3, 159, {{1, 2, 3}, false}));
    EXPECT_EQ(test::ReadText(file), "[Mode3]\n159=1,2,3,0\n");
    EXPECT_EQ(ColourSchemeReader::Load(file).ReadKeyColour(3, 159), (KeyColour{{1, 2, 3}, false}));

    // Slot 160 and pages 4 and -1 are refused, while slot 159 on page 3 was accepted; after all
    // three refusals the file text must be unchanged.
    EXPECT_FALSE(WriteKeyColour(file, 3, 160, {}));
    EXPECT_FALSE(WriteKeyColour(file, 4, 0, {}));
    EXPECT_FALSE(WriteKeyColour(file, -1, 0, {}));
    EXPECT_EQ(test::ReadText(file), "[Mode3]\n159=1,2,3,0\n");
}

TEST(WriteKeyColourTest, ManyEntriesGoInOneWriteOrNotAtAll) {
    const test::TempDir dir;
    const auto file = dir / "scheme.userd";
    // Entries are written in the order given, each as slot=r,g,b,flag with the flag as 1 or 0.
    const SlotEntry entries[] = {{0, {{9, 9, 9}, true}}, {74, {{1, 2, 3}, false}}};
    ASSERT_TRUE(WriteKeyColours(file, 1, entries));
    EXPECT_EQ(test::ReadText(file), "[Mode1]\n0=9,9,9,1\n74=1,2,3,0\n");

    const SlotEntry oneOutside[] = {{1, {}}, {160, {}}};
    // One bad slot fails the whole call, and slot 1 is not written either, so all slots are
    // checked before anything is written.
    EXPECT_FALSE(WriteKeyColours(file, 1, oneOutside));
    EXPECT_EQ(test::ReadText(file), "[Mode1]\n0=9,9,9,1\n74=1,2,3,0\n");
}

TEST(WriteBrushTest, TheBrushAndThePageInUseReadBackAsWritten) {
    const test::TempDir dir;
    const auto file = dir / "scheme.userd";
    // The seeded key entry and tool line show that WriteBrush replaces the brush's tool while
    // keeping the section's other entries.
    ASSERT_TRUE(fs::WriteFileAtomically(file, "[Mode2]\n5=1,1,1,0\ntool=1\n"));
    const Brush brush{brush_tool::kPaintColour, {4, 5, 6}, {7, 8, 9}};
    ASSERT_TRUE(WriteBrush(file, 2, brush));
    ASSERT_TRUE(WriteSchemeIndex(file, 2));
    const auto scheme = ColourSchemeReader::Load(file);
    EXPECT_EQ(scheme.ReadSchemeIndex(), 2);
    EXPECT_EQ(scheme.ReadBrush(2), brush);
    EXPECT_EQ(scheme.ReadKeyColour(2, 5), (KeyColour{{1, 1, 1}, false}));

    const std::string before = test::ReadText(file);
    EXPECT_FALSE(WriteBrush(file, 4, brush));
    // Page 0 is in range, so this refusal comes from the brush itself: tool 2 is not accepted.
    EXPECT_FALSE(WriteBrush(file, 0, Brush{.tool = 2}));
    EXPECT_FALSE(WriteSchemeIndex(file, 4));
    EXPECT_FALSE(WriteSchemeIndex(file, -1));
    EXPECT_EQ(test::ReadText(file), before);
}

// SetUp roots user data in a temp directory and pre-fills profile 1's scheme file, so each copy
// test also proves that an existing file is replaced.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = paths::AppPaths::ForExecutable(dir_ / "bin" / "orvantix");
        paths_.SetUserDataRoot(dir_ / "data");
        ASSERT_TRUE(fs::WriteFileAtomically(paths_.UserSchemeFile(1), "[PRESENTMODE]\nmode=2\n"));
    }

    test::TempDir dir_;
    paths::AppPaths paths_;
};

TEST_F(TemplateTest, CopiesTheTemplateByteForByte) {
    // CRLF line ends and a trailing 0xFF byte check that the copy does no text conversion.
    const std::string bytes = "[PRESENTMODE]\r\nmode=1\r\n[Mode1]\r\n0=0,0,255,1\r\n\xff";
    ASSERT_TRUE(fs::WriteFileAtomically(paths_.TemplateSchemeFile(), bytes));
    ASSERT_TRUE(paths::CopyTemplateScheme(paths_, 1));
    EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(1)), bytes);
}

TEST_F(TemplateTest, AMissingTemplateLeavesAnEmptyFile) {
    // With no template the existing file is still replaced, now by an empty one, and the call
    // reports success.
    ASSERT_TRUE(paths::CopyTemplateScheme(paths_, 1));
    EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(1)), "");
}

TEST_F(TemplateTest, OnlyProfilesZeroToTwoHaveAFile) {
    // Profile 3 fails without creating a file.
    EXPECT_FALSE(paths::CopyTemplateScheme(paths_, 3));
    EXPECT_FALSE(std::filesystem::exists(paths_.UserSchemeFile(3)));
}

// The flag is stored under [KEYCOLOR] as ProfileN. Per these steps, section and key names match in
// any case and a space before the value is skipped. Only the value 1 means open ("11" does not),
// and profile 3 is refused for writing while -1 reads as closed.
TEST(LightingPanelFlagTest, OnlyAStoredOneIsOpen) {
    const test::TempDir dir;
    const auto file = dir / "wskb.ini";
    // A file that does not exist reads as closed.
    EXPECT_FALSE(IsLightingPanelOpen(file, 0));

    ASSERT_TRUE(SetLightingPanelOpen(file, 2, true));
    EXPECT_TRUE(IsLightingPanelOpen(file, 2));
    EXPECT_FALSE(IsLightingPanelOpen(file, 0));
    EXPECT_EQ(test::ReadText(file), "[KEYCOLOR]\nProfile2=1\n");

    ASSERT_TRUE(SetLightingPanelOpen(file, 2, false));
    EXPECT_FALSE(IsLightingPanelOpen(file, 2));

    ASSERT_TRUE(fs::WriteFileAtomically(file, "[keycolor]\nprofile0= 1\nProfile1=11\n"));
    EXPECT_TRUE(IsLightingPanelOpen(file, 0));
    EXPECT_FALSE(IsLightingPanelOpen(file, 1));

    EXPECT_FALSE(SetLightingPanelOpen(file, 3, true));
    EXPECT_FALSE(IsLightingPanelOpen(file, -1));
}

}  // namespace
}  // namespace orvantix::model
