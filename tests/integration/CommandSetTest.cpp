/*
 * Drives the device command layer through LinkHarness against one virtual keyboard and checks the
 * exact reports that reach it. Each test either compares the received reports with hand-encoded
 * ones or with golden trace files, or reads the firmware's memory back to see where the data
 * landed. The fixture starts the link with the keyboard present, and the start-up clears
 * everything the arrival sent, so Sent() holds only the test's own reports. A parameterised suite
 * injects transport faults and counts the attempts, and a last test runs every command with no
 * keyboard plugged in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "device/KeyboardReport.h"
#include "tests/integration/support/LinkHarness.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::device {
namespace {

using test::LinkHarness;
using vkbd::Collection;
using vkbd::Firmware;

// Reads an expected trace from the source tree, not from the build tree.
std::string Golden(const std::string& name) {
    return test::ReadText(std::filesystem::path(ORVANTIX_SOURCE_DIR) / "tests/integration/traces" /
                          name);
}

// Byte i is seed + 7·i, wrapping at 256; with seed 3 it starts 3, 10, 17, so misplaced or shifted
// chunks show up.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

class CommandSetTest : public ::testing::Test {
protected:
    // StartWithKeyboard waits for the arrival's three events, then clears the keyboard's received
    // reports and the recorded events.
    void SetUp() override { device_ = &harness_.StartWithKeyboard(keyboard_).Device(); }

    std::vector<vkbd::ReceivedReport> Sent() const { return keyboard_.Received(); }

    LinkHarness harness_;
    // harness_ is declared first, so it is built before this initialiser plugs the keyboard into
    // it.
    vkbd::VirtualKeyboard& keyboard_ = harness_.Plug();
    Commands* device_ = nullptr;
};

TEST_F(CommandSetTest, ReportsGoOutFramedAndSummed) {
    DeviceInfoBlock info;
    ASSERT_EQ(device_->ReadDeviceInfo(info), result::kOk);
    EXPECT_EQ(info.FirmwareVersion(), 0x0101);
    // 128 units of 128 bytes, 16384 in all, is the capacity the virtual firmware reports by
    // default.
    EXPECT_EQ(info.MacroCapacityBytes(), 128u * 128u);

    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].collection, Collection::Control);
    // The one report must be exactly the encoded read-info command with a length of 44.
    const KeyboardReport expected{.command = command::kReadInfo, .length = 44};
    const ReportBytes bytes = EncodeReport(expected);
    EXPECT_EQ(sent[0].bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(CommandSetTest, ShortRequestsAreZeroFilledAndLongOnesCut) {
    // Begin update: command 1 and its sum, nothing else.
    const std::vector<std::uint8_t> shortRequest{4, 1, 0, 1, 0, 0, 0, 0};
    // 70 bytes, longer than a report, that begin with the same 8 as the short request.
    std::vector<std::uint8_t> longRequest(70, 0);
    std::copy(shortRequest.begin(), shortRequest.end(), longRequest.begin());
    longRequest[64] = 0xAA;  // past the report: must not reach the keyboard
    Transport& transport = harness_.Link().Transfers();
    ReportBytes answer{};
    for (const auto& request : {shortRequest, longRequest}) {
        std::size_t received = 0;
        ASSERT_EQ(transport.SendAndWait(request, answer, received), result::kOk);
        // Each answer is a full report, whatever length the request had.
        EXPECT_EQ(received, kReportSize);
        EXPECT_EQ(answer[report_byte::kCommand], 1);
    }
    const ReportBytes expected = EncodeReport({.command = command::kBeginUpdate});
    const std::vector<std::uint8_t> sent(expected.begin(), expected.end());
    // Both requests reach the keyboard as the same encoded report: the short one padded with zeros
    // and the long one cut at the report size, so byte 64 is dropped.
    EXPECT_EQ(Sent(), (std::vector<vkbd::ReceivedReport>{{Collection::Control, sent},
                                                         {Collection::Control, sent}}));
}

TEST_F(CommandSetTest, KeyTableMovesAsEightChunksOf56AndOneOf32) {
    const auto table = Pattern(kKeyTableSize, 3);
    ASSERT_EQ(device_->WriteKeyTable(2, ConstKeyTableBytes(table.data(), kKeyTableSize)),
              result::kOk);
    EXPECT_EQ(vkbd::FormatTrace(Sent()), Golden("write_key_table_block2.trace"));
    keyboard_.WithFirmware([&](const Firmware& firmware) {
        const auto& stored = firmware.KeyTableOf(2);
        // The firmware holds all of block 2's table, byte for byte.
        EXPECT_TRUE(std::equal(table.begin(), table.end(), stored.begin()));
    });

    keyboard_.ClearReceived();
    std::array<std::uint8_t, kKeyTableSize> back{};
    ASSERT_EQ(device_->ReadKeyTable(2, back), result::kOk);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), back.begin()));
    const auto sent = Sent();
    // Reading back also takes 9 reports: 8 of 56 bytes and a last one of 32.
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent.back().bytes[report_byte::kLength], 32);
    // The offset is the low byte plus byte 6 shifted up 8 bits; the last chunk sits 448 (8 × 56)
    // into block 2's table, which begins at 1024.
    EXPECT_EQ(sent.back().bytes[report_byte::kOffsetLow] | sent.back().bytes[6] << 8, 1024 + 448);
}

TEST_F(CommandSetTest, KeyTableBlock3IsRefusedBeforeAnythingIsSent) {
    std::array<std::uint8_t, kKeyTableSize> table{};
    // Block 3 is rejected by the command layer itself, so neither call sends anything.
    EXPECT_EQ(device_->ReadKeyTable(3, table), result::kBadBlock);
    EXPECT_EQ(device_->WriteKeyTable(3, table), result::kBadBlock);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CommandSetTest, MacroAreaOf57BytesGoesAs56AndOne) {
    const auto image = Pattern(57, 0x40);
    ASSERT_EQ(device_->WriteMacroArea(image), result::kOk);
    EXPECT_EQ(vkbd::FormatTrace(Sent()), Golden("write_macro_area_57.trace"));

    std::vector<std::uint8_t> back(57);
    ASSERT_EQ(device_->ReadMacroArea(back), result::kOk);
    EXPECT_EQ(back, image);

    keyboard_.ClearReceived();
    // An empty image succeeds without sending a single report.
    EXPECT_EQ(device_->WriteMacroArea({}), result::kOk);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CommandSetTest, DefaultKeyTableAndParametersReadBack) {
    std::array<std::uint8_t, kKeyTableSize> table{};
    ASSERT_EQ(device_->ReadDefaultKeyTable(table), result::kOk);
    keyboard_.WithFirmware([&](const Firmware& firmware) {
        EXPECT_TRUE(std::equal(table.begin(), table.end(), firmware.DefaultKeyTable().begin()));
    });

    // A 42-byte record at offset 84 still answers with 56 bytes, all copied.
    const std::array<std::uint8_t, 3> brightness{4, 1, 0xFF};
    ASSERT_EQ(device_->BeginUpdate(), result::kOk);
    // Written at 85, one past the record's start, so the brightness bytes land at record[1] to
    // record[3].
    ASSERT_EQ(device_->WriteParameters(brightness, 84 + 1), result::kOk);
    ASSERT_EQ(device_->EndUpdate(), result::kOk);
    std::array<std::uint8_t, kPayloadSize> record{};
    // The 0xEE fill would show any byte of the 56 that was not copied from the answer.
    record.fill(0xEE);
    ASSERT_EQ(device_->ReadParameters(42, 84, record), result::kOk);
    keyboard_.WithFirmware([&](const Firmware& firmware) {
        EXPECT_TRUE(std::equal(record.begin(), record.end(), firmware.Parameters().begin() + 84));
    });
    EXPECT_EQ(record[1], 4);
    EXPECT_EQ(record[3], 0xFF);
}

TEST_F(CommandSetTest, ProfileSelectAndKeyColoursReachTheirAreas) {
    DeviceInfoBlock info;
    ASSERT_EQ(device_->ReadDeviceInfo(info), result::kOk);
    info.SetActiveProfile(2);
    ASSERT_EQ(device_->WriteDeviceInfo(info), result::kOk);

    const auto colours = Pattern(54, 9);
    // The offset counts in 3-byte units: 144 lands at byte 432 of colour page 3, and the 54 bytes
    // fill 18 such units.
    ASSERT_EQ(device_->WriteKeyColours(colours, 3, 144), result::kOk);
    keyboard_.WithFirmware([&](const Firmware& firmware) {
        EXPECT_EQ(firmware.ActiveProfile(), 2);
        const auto& page = firmware.ColourPageOf(3);
        EXPECT_TRUE(std::equal(colours.begin(), colours.end(), page.begin() + 144 * 3));
    });
}

// One injected fault: how the keyboard misbehaves, the result the command must give, and how many
// reports it must have sent.
struct FaultCase {
    const char* name;
    std::function<void(vkbd::VirtualKeyboard&)> inject;
    DeviceResult expected;
    std::size_t sends;
};

// Prints only the case name, so failures name the fault, not the function object.
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class TransportFaultTest : public CommandSetTest,
                           public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TransportFaultTest, RetriesAtMostThreeTimes) {
    GetParam().inject(keyboard_);
    DeviceInfoBlock info;
    EXPECT_EQ(device_->ReadDeviceInfo(info), GetParam().expected);
    // Sets answer dropping back to 0 once the command has returned.
    keyboard_.DropAnswers(0);
    // Three sends is the most a command makes: for example, one wrong echo then a good answer
    // makes 2 sends and kOk, while three refusals make 3 sends and the refusal's result.
    EXPECT_EQ(Sent().size(), GetParam().sends);
    for (const auto& report : Sent()) {
        EXPECT_EQ(report.bytes[report_byte::kCommand], command::kReadInfo);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransportFaultTest,
    ::testing::Values(FaultCase{"Silent", [](auto& k) { k.DropAnswers(-1); }, result::kNoAnswer, 3},
                      FaultCase{"AnswersAnotherCommand", [](auto& k) { k.MisEchoAnswers(3); },
                                result::kWrongAnswer, 3},
                      FaultCase{"AnswersAnotherCommandOnce", [](auto& k) { k.MisEchoAnswers(1); },
                                result::kOk, 2},
                      FaultCase{"SilentTwice", [](auto& k) { k.DropAnswers(2); }, result::kOk, 3},
                      FaultCase{"RefusesUnknown", [](auto& k) { k.RefuseCommands(0xFF, 3); },
                                result::kRefusedFF, 3},
                      FaultCase{"RefusesBadRequest", [](auto& k) { k.RefuseCommands(0xFE, 3); },
                                result::kRefusedFE, 3},
                      FaultCase{"RefusesOnceThenAnswers",
                                [](auto& k) { k.RefuseCommands(0xFE, 1); }, result::kOk, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandSetTest, ChunkedTransferStopsAtTheFirstFailedChunk) {
    // Chunks 1 and 2 are answered; the third is refused every time.
    keyboard_.WithFirmware([](Firmware& firmware) { firmware.SetMacroCapacity(1); });
    const auto image = Pattern(200, 1);
    EXPECT_EQ(device_->WriteMacroArea(image), result::kRefusedFE);  // 128-byte area
    const auto sent = Sent();
    // Chunks at 0 and 56 go through once each; the chunk at 112 is tried three times and refused
    // each time, so nothing after it is sent.
    ASSERT_EQ(sent.size(), 2u + 3u);
    EXPECT_EQ(sent[2].bytes[report_byte::kOffsetLow], 112);
}

TEST(CommandSetWithoutKeyboardTest, EveryCommandGivesNoKeyboard) {
    // The link runs with no keyboard plugged in, so every command fails with kNoKeyboard, not with
    // a transport error.
    LinkHarness harness;
    harness.StartLink();
    Commands& device = harness.Device();
    DeviceInfoBlock info;
    std::array<std::uint8_t, kKeyTableSize> table{};
    std::array<std::uint8_t, kPayloadSize> record{};
    std::vector<std::uint8_t> macros(57);
    EXPECT_EQ(device.BeginUpdate(), result::kNoKeyboard);
    EXPECT_EQ(device.ReadDeviceInfo(info), result::kNoKeyboard);
    EXPECT_EQ(device.ReadParameters(42, 0, record), result::kNoKeyboard);
    EXPECT_EQ(device.ReadKeyTable(0, table), result::kNoKeyboard);
    EXPECT_EQ(device.ReadDefaultKeyTable(table), result::kNoKeyboard);
    EXPECT_EQ(device.WriteMacroArea(macros), result::kNoKeyboard);
    EXPECT_EQ(device.EndUpdate(), result::kNoKeyboard);
}

}  // namespace
}  // namespace orvantix::device
