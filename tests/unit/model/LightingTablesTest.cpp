/*
 * Checks the lighting tables and how a raw lighting record is parsed. The effect table maps a mode
 * byte and a direction byte to an effect code and back. Zero-padded effect lists become selectable
 * positions, a record fills a LightingState, and the speed and brightness sliders and the
 * key-button colour slot table are checked too. Each test feeds literal inputs and compares them
 * with hand-worked results, so a changed table entry or parsing rule shows up as a named mismatch.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>

#include "model/ColourSlotTable.h"
#include "model/KeyButtonTable.h"
#include "model/Lighting.h"

namespace orvantix::model {
namespace {

// One expected reading of a stored mode and direction byte pair; an empty effect means the pair
// names no effect.
struct RecordCase {
    std::uint8_t mode;
    std::uint8_t direction;
    std::optional<std::uint8_t> effect;
};

TEST(EffectTableTest, ModeAndDirectionReadBackAsTheEffect) {
    // Modes 2 and 4 give different effects for direction 0 and direction 255, while the other
    // listed modes give one code for any direction tried, including 77. Direction 17 matches
    // neither variant of mode 2 or mode 4, and modes 0, 8, 19 and 255 match nothing.
    const RecordCase cases[] = {
        {2, 0, 2},  {2, 255, 6},   {4, 0, 7},   {4, 255, 4},    {6, 0, 6},   {7, 255, 7},
        {1, 77, 1}, {10, 255, 10}, {32, 0, 32}, {18, 255, 18},  {2, 17, {}}, {4, 17, {}},
        {8, 0, {}}, {0, 0, {}},    {19, 0, {}}, {255, 255, {}},
    };
    for (const RecordCase& c : cases) {
        EXPECT_EQ(EffectFromRecord(c.mode, c.direction), c.effect)
            << "mode " << int{c.mode} << " direction " << int{c.direction};
    }
}

TEST(EffectTableTest, EveryEffectReadsBackFromWhatSelectingItWrites) {
    // Effects without a fixed direction are written with kDirectionNormal, so the read-back uses
    // it too. FindEffect must return the table entry itself, compared by address.
    for (const Effect& effect : kEffectTable) {
        EXPECT_EQ(EffectFromRecord(effect.mode, effect.direction.value_or(kDirectionNormal)),
                  effect.code)
            << "effect " << int{effect.code};
        EXPECT_EQ(FindEffect(effect.code), &effect);
    }
    // Codes 8 and 0 have no table entry.
    EXPECT_EQ(FindEffect(8), nullptr);
    EXPECT_EQ(FindEffect(0), nullptr);
}

TEST(EffectListTest, PositionsCountOnlyOfferedCodes) {
    // Zero bytes are empty places that positions skip. In {0,5,0,2,2,9,…,32}, code 5 is position
    // 0, 9 is position 3 and the final 32 is position 4.
    EffectList list{};
    const std::array<std::uint8_t, 6> listed{0, 5, 0, 2, 2, 9};
    std::copy(listed.begin(), listed.end(), list.begin());
    list.back() = 32;

    EXPECT_EQ(OfferedEffects(list), (std::vector<std::uint8_t>{5, 2, 2, 9, 32}));
    EXPECT_EQ(PositionOfEffect(list, 5), 0);
    EXPECT_EQ(PositionOfEffect(list, 2), 1);  // the first place holding it
    EXPECT_EQ(PositionOfEffect(list, 9), 3);
    EXPECT_EQ(PositionOfEffect(list, 32), 4);
    EXPECT_EQ(PositionOfEffect(list, 7), -1);
    EXPECT_EQ(PositionOfEffect(list, 0), -1);
    EXPECT_EQ(EffectAtPosition(list, 3), 9);
    // With five offered codes the valid positions are 0 to 4, so 5 and -1 give nothing.
    EXPECT_EQ(EffectAtPosition(list, 5), std::nullopt);
    EXPECT_EQ(EffectAtPosition(list, -1), std::nullopt);
    EXPECT_TRUE(IsEffectOffered(list, 5));
    EXPECT_FALSE(IsEffectOffered(list, 0));
}

TEST(EffectListTest, AListOfZerosOffersNothing) {
    // A value-initialised list is all zeros, so even kPerKeyEffect counts as not offered.
    const EffectList list{};
    EXPECT_TRUE(OfferedEffects(list).empty());
    EXPECT_EQ(EffectAtPosition(list, 0), std::nullopt);
    EXPECT_FALSE(IsEffectOffered(list, kPerKeyEffect));
}

// Each byte holds its own index, so a field read from byte n shows n and reveals which byte fed
// it.
LightingRecord CountingRecord() {
    LightingRecord record{};
    for (std::size_t i = 0; i < record.size(); ++i) {
        record[i] = static_cast<std::uint8_t>(i);
    }
    return record;
}

TEST(LightingStateTest, RecordFieldsLandInTheirStateFields) {
    LightingRecord record = CountingRecord();
    // These four bytes are given in-range values in place of their counting values; the
    // third-multicolour byte is set to 0 to show that a zero byte reads as false.
    record[lighting_byte::kReportRate] = 2;
    record[lighting_byte::kColourChoice] = 3;
    record[lighting_byte::kTriggerKind] = 1;
    record[lighting_byte::kSchemeIndex] = 2;
    record[lighting_byte::kThirdMulticolour] = 0;
    LightingState state;
    // panelEnabled is set before filling and is expected to come out still true.
    state.panelEnabled = true;
    FillStateFromRecord(state, record, true);

    LightingState expected;
    expected.mode = 0;
    expected.brightness = 1;
    expected.speed = 2;
    expected.direction = 3;
    expected.multicolour = true;
    // The colour fields come from bytes 5 to 7, which lie inside the six bytes 4 to 9 read as
    // lampColours.
    expected.colour = {5, 6, 7};
    expected.lampColours = {4, 5, 6, 7, 8, 9};
    expected.paletteColour = 10;
    expected.reportRate = 2;
    expected.colourChoice = 3;
    expected.triggerKind = 1;
    expected.schemeIndex = 2;
    expected.secondColour = {25, 26, 27};
    expected.secondMulticolour = true;
    expected.thirdColour = {30, 31, 32};
    expected.thirdMulticolour = false;
    expected.panelEnabled = true;
    EXPECT_EQ(state, expected);
}

TEST(LightingStateTest, OutOfRangeBytesAreHeldOrIgnored) {
    LightingRecord record{};
    // All four bytes are out of range. The report rate 9 comes out as 3 and colour choice 4 as 0,
    // while the trigger kind and scheme index keep their earlier values.
    record[lighting_byte::kReportRate] = 9;
    record[lighting_byte::kColourChoice] = 4;
    record[lighting_byte::kTriggerKind] = 2;
    record[lighting_byte::kSchemeIndex] = 4;
    LightingState state;
    state.triggerKind = 1;
    state.schemeIndex = 3;
    state.colourChoice = 2;

    FillStateFromRecord(state, record, false);
    EXPECT_EQ(state.reportRate, 3);
    EXPECT_EQ(state.colourChoice, 0);
    EXPECT_EQ(state.triggerKind, 1);
    EXPECT_EQ(state.schemeIndex, 3);  // not taken without the full load

    // With the third argument true, the scheme byte 4 is taken and reads as 0.
    FillStateFromRecord(state, record, true);
    EXPECT_EQ(state.schemeIndex, 0);
}

// The speed position is 4 minus the speed, floored at 0, so 200 gives 0. Brightness maps straight
// through but caps at 4.
TEST(SliderTest, SpeedRunsAgainstThePosition) {
    EXPECT_EQ(SpeedSliderPosition(4), 0);
    EXPECT_EQ(SpeedSliderPosition(0), 4);
    EXPECT_EQ(SpeedSliderPosition(1), 3);
    EXPECT_EQ(SpeedSliderPosition(200), 0);
    EXPECT_EQ(BrightnessSliderPosition(3), 3);
    EXPECT_EQ(BrightnessSliderPosition(200), 4);
}

// Every key button needs a slot, and no control id may repeat in the slot table. Among slots that
// carry colour, no lamp number may repeat.
TEST(ColourSlotTableTest, EveryKeyButtonHasOneSlotAndNoTwoKeysShareALamp) {
    for (const KeyButton& key : KeyButtonTable) {
        EXPECT_TRUE(ColourSlotOf(key.controlId).has_value()) << key.controlId;
    }
    std::set<std::uint16_t> controls;
    std::set<std::uint8_t> lamps;
    for (const ColourSlot& row : ColourSlotTable) {
        EXPECT_TRUE(controls.insert(row.controlId).second) << row.controlId;
        if (CarriesColour(row.slot)) {
            EXPECT_TRUE(lamps.insert(row.slot).second) << int{row.slot};
        }
    }
    // The colour-carrying lamps number five fewer than kColourKeyButtons.
    EXPECT_EQ(lamps.size(), kColourKeyButtons - 5);
}

TEST(ColourSlotTableTest, GKeysAndRightWin) {
    // Id 1087 maps to slot 199, which carries no colour, like the slots of ids 1140 to 1143; id
    // 999 has no row.
    EXPECT_EQ(ColourSlotOf(1000), 74);
    EXPECT_EQ(ColourSlotOf(1004), 76);
    EXPECT_EQ(ColourSlotOf(1174), 105);  // Fn
    EXPECT_EQ(ColourSlotOf(1087), 199);
    for (const std::uint16_t id : {1087, 1140, 1141, 1142, 1143}) {
        EXPECT_FALSE(CarriesColour(*ColourSlotOf(id))) << id;
    }
    EXPECT_EQ(ColourSlotOf(999), std::nullopt);
}

}  // namespace
}  // namespace orvantix::model
