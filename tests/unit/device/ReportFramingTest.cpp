/*
 * Checks the byte layout of keyboard reports: report id at byte 0, a 16-bit sum over bytes 3..63
 * with its low byte at 1 and high byte at 2, then command, length, a little-endian offset, status
 * and the payload from byte 8. It also tests the tarnvel parameter-sum table and selector
 * encoding. Finally it checks that DeviceInfoBlock reads its fields and gives back every byte it
 * was built from, with only the changed profile differing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "device/DeviceInfoBlock.h"
#include "device/KeyboardReport.h"
#include "tarnvel/Protocol.h"

namespace orvantix::device {
namespace {

TEST(KeyboardReportTest, SumCoversBytes3To63WithHighByteSecond) {
    // 0xFF + 0x2D = 300 = 0x012C, which gives low byte 0x2C and high byte 0x01.
    KeyboardReport report{.command = 0xFF, .length = 0x2D};  // 255 + 45 = 300
    const ReportBytes bytes = EncodeReport(report);
    EXPECT_EQ(bytes[0], kReportId);
    EXPECT_EQ(bytes[1], 0x2C);
    EXPECT_EQ(bytes[2], 0x01);

    // The largest possible sum still fits 16 bits.
    report = {.command = 0xFF, .length = 0xFF, .offset = 0xFFFF, .status = 0xFF};
    report.payload.fill(0xFF);
    const ReportBytes full = EncodeReport(report);
    // Reassembles the sum with the low byte first.
    EXPECT_EQ(full[1] | full[2] << 8, 61 * 255);
}

TEST(KeyboardReportTest, FieldsSitAtTheirBytesAndDecodeBack) {
    // Offset 0x05C0 must be stored low byte first, at bytes 5 and 6.
    KeyboardReport report{.command = 8, .length = 32, .offset = 0x05C0, .status = 0};
    for (std::size_t i = 0; i < kPayloadSize; ++i) {
        report.payload[i] = static_cast<std::uint8_t>(i + 1);
    }
    const ReportBytes bytes = EncodeReport(report);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[4], 32);
    EXPECT_EQ(bytes[5], 0xC0);
    EXPECT_EQ(bytes[6], 0x05);
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(bytes[8], 1);
    // The payload byte at index 55 holds 56 and lands at byte 63, the last byte.
    EXPECT_EQ(bytes[63], 56);

    const KeyboardReport back = DecodeReport(bytes);
    EXPECT_EQ(back.command, 8);
    EXPECT_EQ(back.length, 32);
    EXPECT_EQ(back.offset, 0x05C0);
    EXPECT_EQ(back.payload, report.payload);
}

TEST(KeyboardReportTest, ShortAnswerDecodesAsZeroFilled) {
    // Nine bytes: report id 4, the sum 0 0, command 3, length 44, offset 0 0, status 0xFE and one
    // payload byte 7. Everything the answer lacks must decode as zero.
    const std::array<std::uint8_t, 9> shortAnswer{4, 0, 0, 3, 44, 0, 0, 0xFE, 7};
    const KeyboardReport answer = DecodeReport(shortAnswer);
    EXPECT_EQ(answer.status, 0xFE);
    EXPECT_EQ(answer.payload[0], 7);
    EXPECT_TRUE(std::all_of(answer.payload.begin() + 1, answer.payload.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// 256 distinct values of a byte type means every byte value appears in the table. Each call below
// changes one argument away from the all-zero base, and each change must move the sum.
TEST(ParameterSumTest, TableIsAPermutationAndEveryArgumentCounts) {
    const std::set<std::uint8_t> values(tarnvel::ParameterSumTable.begin(),
                                        tarnvel::ParameterSumTable.end());
    EXPECT_EQ(values.size(), 256u);

    const auto selector = tarnvel::EncodeSelector({0x0C45, 0x672E, 0xFF1C, 0x0092});
    const std::array<std::uint8_t, 2> data{0x05, 0x02};
    const std::uint32_t base = tarnvel::ParameterSum(selector, 0, 0);
    EXPECT_NE(tarnvel::ParameterSum(selector, 0, 0x4354524C), base);
    EXPECT_NE(tarnvel::ParameterSum(selector, 0x1234, 0), base);
    EXPECT_NE(tarnvel::ParameterSum(selector, 0, 0, data), base);
}

TEST(SelectorTest, LayoutRoundTripsAndForeignBytesAreRejected) {
    const tarnvel::CollectionSelector control{0x0C45, 0x672E, 0xFF1C, 0x0092};
    const auto bytes = tarnvel::EncodeSelector(control);
    // Byte 0 holds 15 and bytes 1..3 are zero. The four 16-bit fields follow, low byte first, and
    // then four zero bytes.
    const tarnvel::SelectorBytes expected{15,   0,    0,    0,    0x45, 0x0C, 0x2E, 0x67,
                                          0x1C, 0xFF, 0x92, 0x00, 0,    0,    0,    0};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(tarnvel::DecodeSelector(bytes), control);

    // Decoding yields nothing for a different first byte, a non-zero byte at the end, or a 15-byte
    // input.
    auto wrongFormat = bytes;
    wrongFormat[0] = 14;
    auto trailing = bytes;
    trailing[15] = 1;
    EXPECT_FALSE(tarnvel::DecodeSelector(wrongFormat));
    EXPECT_FALSE(tarnvel::DecodeSelector(trailing));
    EXPECT_FALSE(tarnvel::DecodeSelector(std::span(bytes).first(15)));
}

TEST(DeviceInfoBlockTest, FieldsAndUninterpretedBytesSurvive) {
    // Bytes 8–9 hold the firmware version and byte 10 the active profile. Byte 11 is the macro
    // capacity in 128-byte units (255 × 128 = 32640). The 32-entry effect list runs from byte 12
    // to byte 43 (12 + 31).
    std::array<std::uint8_t, DeviceInfoBlock::kSize> bytes{};
    bytes[0] = 0xA5;
    bytes[8] = 0x01;
    bytes[9] = 0x01;
    bytes[10] = 2;
    bytes[11] = 255;
    bytes[12] = 5;
    bytes[43] = 32;
    DeviceInfoBlock info(bytes);
    EXPECT_EQ(info.FirmwareVersion(), 0x0101);
    EXPECT_EQ(info.ActiveProfile(), 2);
    EXPECT_EQ(info.MacroCapacityBytes(), 255u * 128u);
    EXPECT_EQ(info.EffectList()[0], 5);
    EXPECT_EQ(info.EffectList()[31], 32);

    // Only byte 10 may change; every other byte, including the ones the block does not interpret,
    // must come back as given.
    info.SetActiveProfile(1);
    bytes[10] = 1;
    EXPECT_EQ(info.Bytes(), bytes);
}

}  // namespace
}  // namespace orvantix::device
