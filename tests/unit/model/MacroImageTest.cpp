/*
 * Checks how macros are packed into and read back from a byte image. Single steps are encoded into
 * four-byte actions and back, and image sizes are measured with and without names. Three sample
 * macros are built byte by byte, and the caps on steps, name length, macro count and total size
 * are exercised, as is cutting damaged images on decode. ThreeMacros supplies the macros the
 * hand-written golden images hold. Decoding renumbers ids by position and names unnamed macros
 * from kPrefix, so the expected read-back differs from the source list.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ByteOrder.h"
#include "model/KeyImage.h"

namespace orvantix::model {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Macros without a stored name read back as this prefix followed by their 1-based position, such
// as "Macro 3".
constexpr std::u16string_view kPrefix = u"Macro ";

struct StepCase {
    MacroAction step;
    std::array<std::uint8_t, 4> action;
};

// Delays are kept in whole units of 10 ms, so 1234 ms becomes 123 (0x7B). Any delay above 40950 ms
// produces the same bytes as 40950.
TEST(MacroStepTest, StepsBecomeActionsOfTheirClass) {
    const StepCase cases[] = {
        {{1234, 0x1E, 0}, {0x7B, 0xA0, 2, 0x04}},  // 123 units, keyboard, press
        {{0, keys::kLeftCtrl, 1}, {0x00, 0x20, 1, 0x01}},
        {{0, keys::kRightWin, 1}, {0x00, 0x20, 1, 0x80}},
        {{10, 0x1E, 2}, {0x01, 0xA0, 2, 0x04}},     // only 1 means release
        {{0, 0x120, 0}, {0x00, 0xA0, 2, 0xCD}},     // Mute as a media usage
        {{0, 0x15E, 0}, {0x00, 0xC0, 0x81, 0x00}},  // Power: system class
        {{0, keys::kMouseRight, 0}, {0x00, 0x90, 1, 0x02}},
        {{0, keys::kWheelDown, 1}, {0x00, 0x10, 5, 0xFF}},
        {{0, 0x176, 0}, {0x00, 0x80, 0, 0}},  // Copy has no device code
        {{40950, 0x1E, 1}, {0xFF, 0x2F, 2, 0x04}},
        {{40960, 0x1E, 1}, {0xFF, 0x2F, 2, 0x04}},  // a longer pause keeps the longest that fits
        {{0xFFFFFFFF, 0x1E, 1}, {0xFF, 0x2F, 2, 0x04}},
    };
    for (const auto& [step, action] : cases) {
        EXPECT_EQ(EncodeMacroStep(step), action) << step.delayMs << " " << step.keyCode;
    }
}

// Encoding drops the delay remainder below 10 ms, so 1234 ms reads back as 1230; every other field
// must survive unchanged.
TEST(MacroStepTest, ActionsReadBackAsStepsInWholeTenMilliseconds) {
    const MacroAction steps[] = {
        {1234, 0x1E, 0},        {0, keys::kLeftShift, 1},
        {70, 0x15F, 0},         {40950, keys::kMouseMiddle, 1},
        {0, keys::kWheelUp, 0}, {20, 0x16D, 1},
    };
    for (const MacroAction& step : steps) {
        const auto action = EncodeMacroStep(step);
        MacroAction expected = step;
        expected.delayMs -= step.delayMs % 10;
        EXPECT_EQ(DecodeMacroStep(action), expected) << step.keyCode;
    }
}

MacroAction Step(std::uint32_t delayMs, KeyCode code, std::uint16_t release) {
    return {delayMs, code, release};
}

// A macro read back without steps or a name of its own.
Macro Unread(std::u16string name, std::uint16_t id) {
    Macro macro;
    macro.name = std::move(name);
    macro.id = id;
    return macro;
}

// Names of 1, 2 and 0 characters, with 1, 2 and 0 steps.
MacroList ThreeMacros() {
    // Ids 12, 5 and 1 differ from the positions, so the renumbering on decode is visible. The
    // third macro has neither a name nor steps.
    MacroList macros(3);
    macros[0].name = u"A";
    macros[0].id = 12;
    macros[0].actions = {Step(100, 0x1E, 0)};
    macros[1].name = u"Bc";
    macros[1].id = 5;
    macros[1].repeatCount = 3;
    macros[1].actions = {Step(0, keys::kLeftShift, 0), Step(40950, keys::kLeftShift, 1)};
    macros[2].repeatCount = 255;
    macros[2].id = 1;
    return macros;
}

// clang-format off
const Bytes kThreeMacrosWithNames = {
    0xAA, 0x55, 52, 0, 3, 0, 1, 0,  0, 0, 0, 0, 0, 0, 0, 0,  // header
    22, 0, 32, 0, 48, 0,                                        // offsets
    1, 0, 1, 1,  0x0A, 0xA0, 2, 0x04,  'A', 0,                  // 22: 1 step, name "A"
    2, 0, 3, 2,  0x00, 0xA0, 1, 0x02,  0xFF, 0x2F, 1, 0x02,     // 32: 2 steps
                 'B', 0, 'c', 0,                                //     name "Bc"
    0, 0, 255, 0,                                               // 48: no steps, no name
};
// These are the same three records with empty names: without the 2-byte characters the offsets
// shrink to 22, 30 and 42 and the size to 46.
const Bytes kThreeMacrosWithoutNames = {
    0xAA, 0x55, 46, 0, 3, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,
    22, 0, 30, 0, 42, 0,
    1, 0, 1, 0,  0x0A, 0xA0, 2, 0x04,
    2, 0, 3, 0,  0x00, 0xA0, 1, 0x02,  0xFF, 0x2F, 1, 0x02,
    0, 0, 255, 0,
};
// clang-format on

TEST(MacroImageTest, SizesCountStepsAndNames) {
    // The 16-byte header plus 2 bytes per offset gives 22. Each record adds a 4-byte head and 4
    // bytes per step, so 22 + 8 + 12 + 4 = 46. Names add 2 bytes per character, 2 for "A" and 4
    // for "Bc", giving 52.
    const MacroImageSizes sizes = MeasureMacroImage(ThreeMacros());
    EXPECT_EQ(sizes.shortSize, 46u);
    EXPECT_EQ(sizes.fullSize, 52u);

    // An empty list is the header alone in both sizes.
    const MacroImageSizes empty = MeasureMacroImage({});
    EXPECT_EQ(empty.shortSize, 16u);
    EXPECT_EQ(empty.fullSize, 16u);
}

TEST(MacroImageTest, ThreeMacrosAreWrittenByteByByte) {
    EXPECT_EQ(BuildMacroImage(ThreeMacros(), true), kThreeMacrosWithNames);
    EXPECT_EQ(BuildMacroImage(ThreeMacros(), false), kThreeMacrosWithoutNames);
}

TEST(MacroImageTest, EmptyListIsAHeaderAlone) {
    const Bytes expected = {0xAA, 0x55, 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BuildMacroImage({}, true), expected);
}

TEST(MacroImageTest, RecordHoldsAtMostTheNameAndStepsAMacroCanHave) {
    MacroList macros(1);
    macros[0].name = std::u16string(300, u'x');
    macros[0].actions.assign(kMaxMacroSteps + 5, Step(10, 0x1E, 0));
    const Bytes image = BuildMacroImage(macros, true);
    // The single record is clamped: a 16-byte header, one 2-byte offset and a 4-byte head, then at
    // most kMaxMacroSteps actions and kMaxMacroNameChars characters.
    ASSERT_EQ(image.size(), 16u + 2u + 4u + 4u * kMaxMacroSteps + 2u * kMaxMacroNameChars);
    // The step count is read from the head's first two bytes at 18, and the name length from its
    // last byte at 21.
    EXPECT_EQ(LoadU16(image, 18), kMaxMacroSteps);
    EXPECT_EQ(image[21], kMaxMacroNameChars);
}

TEST(MacroImageTest, ImageTooLargeForItsSizeFieldIsNotBuilt) {
    // kMaxMacros macros of kMaxMacroSteps steps each overflow the 16-bit size even without names,
    // and the builder then returns an empty image.
    MacroList macros(kMaxMacros);
    for (Macro& macro : macros) {
        macro.actions.assign(kMaxMacroSteps, Step(0, 0x1E, 0));
    }
    EXPECT_GT(MeasureMacroImage(macros).shortSize, 0xFFFFu);
    EXPECT_TRUE(BuildMacroImage(macros, false).empty());
}

// On decode, ids become 1 to 3 by position and the nameless third macro gets its generated name.
MacroList ThreeMacrosReadBack() {
    MacroList macros = ThreeMacros();
    for (std::size_t k = 0; k < macros.size(); ++k) {
        macros[k].id = static_cast<std::uint16_t>(k + 1);
    }
    macros[2].name = u"Macro 3";
    return macros;
}

TEST(MacroImageTest, ImageDecodesToItsMacrosNumberedByPosition) {
    EXPECT_EQ(DecodeMacroImage(kThreeMacrosWithNames, kPrefix), ThreeMacrosReadBack());

    MacroList unnamed = ThreeMacrosReadBack();
    unnamed[0].name = u"Macro 1";
    unnamed[1].name = u"Macro 2";
    EXPECT_EQ(DecodeMacroImage(kThreeMacrosWithoutNames, kPrefix), unnamed);
}

// A change to the golden image with names, and what it reads back as.
struct DamageCase {
    // Each case overwrites bytes starting at `at` in the named golden image, then truncates the
    // image to `keep` bytes.
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    std::size_t keep;  // bytes of the image kept
    MacroList expected;
};

TEST(MacroImageTest, DamagedImagesAreCutToWhatFits) {
    const MacroList whole = ThreeMacrosReadBack();
    // Ending at byte 40 leaves record 2 with its head and first step (32 + 4 + 4) but no name, and
    // record 3 at 48 out of reach.
    MacroList cutAt40 = whole;
    cutAt40[1].actions.resize(1);
    cutAt40[1].name = u"Macro 2";
    cutAt40[2] = Unread(u"Macro 3", 3);
    MacroList lostOffset = whole;
    lostOffset[1] = Unread(u"Macro 2", 2);
    // The bytes behind record 1 read as its steps.
    MacroList longCount = whole;
    // A count of 0xFFFF at 22 makes record 1 read steps from byte 26 to the end; those 26 bytes
    // hold six whole actions.
    longCount[0].actions = {Step(100, 0x1E, 0), Step(650, 0, 1),  Step(5150, 0, 1),
                            Step(5130, 0, 1),   Step(5130, 0, 1), Step(990, 0, 1)};
    longCount[0].name = u"Macro 1";
    // Ending at 46 keeps both steps of record 2 but only the first of the two name characters at
    // 44 to 47.
    MacroList nameCut = cutAt40;
    nameCut[1] = whole[1];
    nameCut[1].name = u"B";
    // A stored repeat count of 0 reads back as 1.
    MacroList zeroRepeat = whole;
    zeroRepeat[1].repeatCount = 1;
    MacroList nulInName = whole;
    nulInName[1].name = u"B";
    // A stated size of 20 leaves room after the header for only two offsets, and both records they
    // point at lie beyond it, so two unread macros result.
    const MacroList twoEmpty = {Unread(u"Macro 1", 1), Unread(u"Macro 2", 2)};

    // A stated size above the real length is bounded by the bytes present, so 0xFFFF still decodes
    // everything. A missing magic, or a stated or actual size below 16, gives nothing.
    const DamageCase cases[] = {
        {"no magic", 0, {0x55, 0xAA}, 52, {}},
        {"shorter than a header", 0, {}, 15, {}},
        {"stated size below a header", 2, {15, 0}, 52, {}},
        {"stated size beyond the bytes", 2, {0xFF, 0xFF}, 52, whole},
        {"stated size cuts record 2", 2, {40, 0}, 52, cutAt40},
        {"bytes end inside record 2", 0, {}, 40, cutAt40},
        {"count beyond the offsets that fit", 2, {20, 0, 5, 0}, 52, twoEmpty},
        {"offset past the end", 18, {0xFF, 0xFF}, 52, lostOffset},
        {"action count past the end", 22, {0xFF, 0xFF}, 52, longCount},
        {"name runs past the end", 0, {}, 46, nameCut},
        {"repeat count 0", 34, {0}, 52, zeroRepeat},
        {"NUL inside a name", 46, {0, 0}, 52, nulInName},
    };
    for (const DamageCase& c : cases) {
        Bytes image = kThreeMacrosWithNames;
        std::copy(c.bytes.begin(), c.bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(c.at));
        image.resize(c.keep);
        EXPECT_EQ(DecodeMacroImage(image, kPrefix), c.expected) << c.what;
    }
}

TEST(MacroImageTest, AtMost100MacrosOf2000StepsAreTaken) {
    // Count and size are both 0xFFFF. The decoder stops at kMaxMacros macros and clamps each step
    // count to kMaxMacroSteps.
    Bytes image(kLargestMacroArea, 0);
    StoreU16(image, 0, kMacroImageMagic);
    StoreU16(image, 2, 0xFFFF);
    StoreU16(image, 4, 0xFFFF);
    // Every offset 0 points at the header, whose first record head claims 0x55AA steps.
    const MacroList macros = DecodeMacroImage(image, kPrefix);
    ASSERT_EQ(macros.size(), kMaxMacros);
    // The hundredth macro is numbered and named by its position, like the rest.
    EXPECT_EQ(macros[99].id, 100);
    EXPECT_EQ(macros[99].name, u"Macro 100");
    EXPECT_EQ(macros[99].actions.size(), kMaxMacroSteps);
}

}  // namespace
}  // namespace orvantix::model
