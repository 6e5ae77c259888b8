/*
 * Drives Firmware only through HandleControl with 64-byte request reports built by the test
 * helpers, then checks the 64-byte answers and the memory accessors. An answer repeats the
 * request's bytes 3 to 6, carries a status in byte 7 (0 accepted, 0xFE for a malformed report,
 * length or range, 0xFF for an unknown command) and data from byte 8, and keeps bytes 1 and 2 as a
 * sum over the rest. Each test starts from a fresh Firmware, so factory memory is the baseline
 * that writes are compared against, with Generation, macro capacity and the remembered status
 * bytes checked as side state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "VkbdTestSupport.h"
#include "vkbd/Firmware.h"

namespace orvantix::vkbd {
namespace {

using test::Bytes;
using test::Pattern;
using test::ReadRequest;
using test::Request;

// Passes the request as it stands, so malformed reports reach the firmware; the answer is copied
// into Bytes so it compares directly with test data.
Bytes Answer(Firmware& firmware, const Bytes& request) {
    const Report answer = firmware.HandleControl(request);
    return Bytes(answer.begin(), answer.end());
}

// Copies count bytes from position at; no bound is checked, so the caller keeps at + count within
// bytes.
Bytes Slice(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// One row of the status table: a label for SCOPED_TRACE, the full request and the status byte the
// answer must carry.
struct StatusCase {
    const char* name;
    Bytes request;
    std::uint8_t status;
};

// Sets one byte and by default recomputes the sum, so only that byte is wrong; reseal false breaks
// the sum itself, as in the sum cases where Request(1, 0) sums to 1 and byte 1 set to 2 is off by
// one, or byte 2 set to 1 makes it 257.
Bytes WithByte(Bytes report, std::size_t at, std::uint8_t value, bool reseal = true) {
    report[at] = value;
    if (reseal) {
        test::Reseal(report);
    }
    return report;
}

// Truncates or zero-pads without resealing, giving reports one byte short of or past 64.
Bytes Resized(Bytes report, std::size_t size) {
    report.resize(size);
    return report;
}

// Range cases set offset + length against each area: parameters are 256 bytes (200 + 56 = 256
// fits, 201 does not), key tables 480 bytes inside 512-byte blocks 0 to 2 (1024 + 424 is block 2
// offset 424, ending at 480; offset 480 falls in the gap), macros 16384, colour pages 512 bytes
// each in pages 0 to 3. The unknown command with length 57 still gets 0xFF, so the command is
// checked before the length.
TEST(FirmwareTest, AnswersEachRequestWithTheRightStatus) {
    const Bytes begin = Request(1, 0);
    const std::vector<StatusCase> cases = {
        {"begin", begin, 0x00},
        {"end", Request(2, 0), 0x00},
        {"report id 5", WithByte(begin, 0, 5), 0xFE},
        {"sum off by one", WithByte(begin, 1, 2, false), 0xFE},
        {"sum high byte wrong", WithByte(begin, 2, 1, false), 0xFE},
        {"63 bytes", Resized(begin, 63), 0xFE},
        {"65 bytes", Resized(begin, 65), 0xFE},
        {"empty report", Bytes{}, 0xFE},
        {"unknown command 0x33", Request(0x33, 0), 0xFF},
        {"command 0", Request(0, 0), 0xFF},
        {"command 16 between known ones", Request(16, 0), 0xFF},
        {"unknown command, even with bad length", ReadRequest(0x33, 0, 57), 0xFF},
        {"begin with a length", ReadRequest(1, 0, 1), 0xFE},
        {"info read whole", ReadRequest(3, 0, 44), 0x00},
        {"info read short", ReadRequest(3, 0, 43), 0xFE},
        {"info read at offset 1", ReadRequest(3, 1, 43), 0xFE},
        {"info write whole", Request(4, 0, Bytes(44, 0)), 0x00},
        {"parameters length 56", ReadRequest(5, 0, 56), 0x00},
        {"parameters length 57", ReadRequest(5, 0, 57), 0xFE},
        {"parameters 56 at record 2", ReadRequest(5, 84, 56), 0x00},
        {"parameters last valid offset", ReadRequest(5, 200, 56), 0x00},
        {"parameters one past", ReadRequest(5, 201, 56), 0xFE},
        {"parameters write one past", Request(6, 256, Bytes(1, 9)), 0xFE},
        {"key table block 2 last chunk", ReadRequest(7, 1024 + 424, 56), 0x00},
        {"key table block 2 one past", ReadRequest(7, 1024 + 425, 56), 0xFE},
        {"key table last byte", ReadRequest(7, 479, 1), 0x00},
        {"key table in the gap after a block", ReadRequest(7, 480, 1), 0xFE},
        {"key table block 3", ReadRequest(7, 1536, 1), 0xFE},
        {"key table write block 3", Request(8, 1536, Bytes(3, 1)), 0xFE},
        {"key table write past block end", Request(8, 512 + 478, Bytes(3, 1)), 0xFE},
        {"default table last chunk", ReadRequest(15, 448, 32), 0x00},
        {"default table last valid offset", ReadRequest(15, 424, 56), 0x00},
        {"default table one past", ReadRequest(15, 425, 56), 0xFE},
        {"default table has no second block", ReadRequest(15, 512, 1), 0xFE},
        {"macros last valid offset", ReadRequest(9, 16384 - 56, 56), 0x00},
        {"macros one past", ReadRequest(9, 16384 - 55, 56), 0xFE},
        {"macros write one past", Request(10, 16384, Bytes(1, 1)), 0xFE},
        {"colours page 3 last valid", Request(17, 3 * 512 + 456, Bytes(56, 1)), 0x00},
        {"colours page 3 one past", Request(17, 3 * 512 + 457, Bytes(56, 1)), 0xFE},
        {"colours page 4", Request(17, 4 * 512, Bytes(3, 1)), 0xFE},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh firmware per case, so an accepted write cannot change a later case.
        Firmware firmware;
        const Bytes answer = Answer(firmware, c.request);
        // Even an empty or wrong-sized request gets a full 64-byte answer with report id 4 and a
        // valid sum.
        ASSERT_EQ(answer.size(), 64u);
        EXPECT_EQ(answer[0], 4);
        EXPECT_TRUE(test::SumIsRight(answer));
        EXPECT_EQ(answer[7], c.status);
        // Bytes 3 to 6 are compared only as far as the request reaches, so the empty and short
        // reports skip this check.
        for (std::size_t i = 3; i <= 6 && i < c.request.size(); ++i) {
            EXPECT_EQ(answer[i], c.request[i]) << "byte " << i << " not repeated";
        }
        // A refusal zeroes the data area, so a refused read returns none of the memory.
        if (c.status != 0) {
            EXPECT_TRUE(std::all_of(answer.begin() + 8, answer.end(), [](auto b) {
                return b == 0;
            })) << "a refusal carries no data";
        }
    }
}

// One refused write per reason: block, page, range, length, sum and profile value. 250 + 7 ends at
// 257, one past the 256-byte parameter area, and 16380 + 5 = 16385 passes the macro area. Memory
// and Generation must both stay, so no refused write is applied even in part.
TEST(FirmwareTest, RefusedWritesChangeNothing) {
    const std::vector<Bytes> refused = {
        Request(8, 1536, Bytes(3, 1)),                        // block 3
        Request(17, 4 * 512, Bytes(3, 1)),                    // page 4
        Request(6, 250, Bytes(7, 1)),                         // past the parameter area
        Request(10, 16380, Bytes(5, 1)),                      // past the macro area
        Request(6, 0, Bytes(56, 1), 57),                      // length 57
        WithByte(Request(6, 0, Bytes(3, 1)), 1, 0, false),    // bad sum
        Request(4, 0, WithByte(Bytes(44, 0), 10, 3, false)),  // profile 3
    };
    for (const Bytes& request : refused) {
        Firmware firmware;
        const FirmwareMemory before = firmware.Memory();
        const std::uint64_t generation = firmware.Generation();
        EXPECT_NE(Answer(firmware, request)[7], 0);
        EXPECT_EQ(firmware.Memory(), before);
        EXPECT_EQ(firmware.Generation(), generation);
    }
}

// A write through one command lands exactly where the accessor shows it and nowhere else, and
// the matching read (where there is one) brings it back.
struct AreaCase {
    const char* name;
    std::uint8_t write;
    std::uint8_t read;  // 0: the area has no read command
    // Byte offset as sent in the request; for key tables and colour pages it also picks the
    // 512-byte block or page.
    std::uint16_t offset;
    // Picks the target area inside a FirmwareMemory copy, so the test can place the written bytes
    // there itself.
    std::function<std::span<std::uint8_t>(FirmwareMemory&)> area;
    std::size_t at;  // where the bytes land in that area
};

// For key table 1 the offset 512 + 100 lands at byte 100 of that table; for colour page 3, 1536 +
// 456 + 56 reaches the page's 512-byte end exactly.
TEST(FirmwareTest, WritesAndReadsMoveTheRightBytes) {
    const std::vector<AreaCase> cases = {
        {"parameters record 2", 6, 5, 84 + 3,
         [](FirmwareMemory& m) { return std::span(m.parameters); }, 87},
        {"key table 0", 8, 7, 10, [](FirmwareMemory& m) { return std::span(m.keyTables[0]); }, 10},
        {"key table 1", 8, 7, 512 + 100,
         [](FirmwareMemory& m) { return std::span(m.keyTables[1]); }, 100},
        {"key table 2 end", 8, 7, 1024 + 424,
         [](FirmwareMemory& m) { return std::span(m.keyTables[2]); }, 424},
        {"macros", 10, 9, 1000, [](FirmwareMemory& m) { return std::span(m.macros); }, 1000},
        {"colour page 0", 17, 0, 0, [](FirmwareMemory& m) { return std::span(m.colourPages[0]); },
         0},
        {"colour page 2", 17, 0, 1024 + 300,
         [](FirmwareMemory& m) { return std::span(m.colourPages[2]); }, 300},
        {"colour page 3 end", 17, 0, 1536 + 456,
         [](FirmwareMemory& m) { return std::span(m.colourPages[3]); }, 456},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        Firmware firmware;
        const Bytes data = Pattern(56, c.write);
        ASSERT_EQ(Answer(firmware, Request(c.write, c.offset, data))[7], 0);

        // The expected memory is the factory image plus the one written run, so a stray byte
        // anywhere else fails the comparison.
        FirmwareMemory expected = FactoryMemory();
        std::copy(data.begin(), data.end(), c.area(expected).begin() + c.at);
        EXPECT_EQ(firmware.Memory(), expected);

        // Colour pages have no read command, so only the accessor check applies to them.
        if (c.read != 0) {
            const Bytes answer = Answer(firmware, ReadRequest(c.read, c.offset, 56));
            EXPECT_EQ(answer[7], 0);
            EXPECT_EQ(Slice(answer, 8, 56), data);
        }
    }
}

// Asks 5 bytes at offset 3 of the default table; answer bytes 8 to 12 hold them and bytes from 13
// on must stay zero.
TEST(FirmwareTest, ReadCarriesOnlyTheAskedBytes) {
    Firmware firmware;
    const Bytes answer = Answer(firmware, ReadRequest(15, 3, 5));
    EXPECT_EQ(Slice(answer, 8, 5), Slice(FactoryKeyTable(), 3, 5));
    EXPECT_TRUE(std::all_of(answer.begin() + 13, answer.end(), [](auto b) { return b == 0; }));
}

TEST(FirmwareTest, DefaultTableReadInChunksIsTheFactoryTable) {
    Firmware firmware;
    Bytes table;
    // 480 bytes in chunks of at most 56: positions 0, 56, ..., 392 read 56 each and position 448
    // reads the last 32.
    for (std::size_t position = 0; position < 480; position += 56) {
        const auto chunk = static_cast<std::uint8_t>(std::min<std::size_t>(56, 480 - position));
        const Bytes answer =
            Answer(firmware, ReadRequest(15, static_cast<std::uint16_t>(position), chunk));
        ASSERT_EQ(answer[7], 0);
        table.insert(table.end(), answer.begin() + 8, answer.begin() + 8 + chunk);
    }
    EXPECT_EQ(table, Bytes(FactoryKeyTable().begin(), FactoryKeyTable().end()));
}

// Info layout as checked here: bytes 8 and 9 the firmware version, 10 the active profile, 11 the
// macro capacity in 128-byte units (128 gives 16384), 12 to 43 a 32-byte effect list padded with
// zeros; the first 8 bytes are all non-zero.
TEST(FirmwareTest, InformationBlockReadsAsTheFactoryBlock) {
    Firmware firmware;
    const Bytes answer = Answer(firmware, ReadRequest(3, 0, 44));
    const Bytes info = Slice(answer, 8, 44);
    EXPECT_EQ(info, Bytes(firmware.Info().begin(), firmware.Info().end()));
    EXPECT_TRUE(std::none_of(info.begin(), info.begin() + 8, [](auto b) { return b == 0; }));
    EXPECT_EQ(info[8], 0x01);
    EXPECT_EQ(info[9], 0x01);
    EXPECT_EQ(info[10], 0);
    EXPECT_EQ(info[11], 128);
    const Bytes effects = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 32};
    EXPECT_EQ(Slice(info, 12, effects.size()), effects);
    EXPECT_EQ(Slice(info, 12 + effects.size(), 32 - effects.size()), Bytes(32 - effects.size(), 0));
}

// Every byte of the written block is 0x99 except the profile, yet only byte 10 is taken; the
// capacity byte keeps its value, so MacroCapacity stays 16384.
TEST(FirmwareTest, InformationWriteTakesOnlyTheActiveProfile) {
    Firmware firmware;
    Bytes block(44, 0x99);
    block[10] = 2;
    EXPECT_EQ(Answer(firmware, Request(4, 0, block))[7], 0);
    // A second, untouched Firmware supplies the factory block to compare against.
    InfoBlock expected = Firmware().Info();
    expected[10] = 2;
    EXPECT_EQ(firmware.Info(), expected);
    EXPECT_EQ(firmware.MacroCapacity(), 16384u);
}

// Factory parameters are three 42-byte records with the same ten leading bytes and zeros after;
// each colour page holds 162 three-byte slots of 255, 0, 0 (486 bytes) and 26 zero bytes up to
// 512.
TEST(FirmwareTest, FactoryMemory) {
    const Firmware firmware;
    for (std::size_t p = 0; p < 3; ++p) {
        const Bytes record = Slice(firmware.Parameters(), p * 42, 42);
        Bytes expected(42, 0);
        const Bytes start = {2, 4, 2, 0, 7, 7, 7, 7, 7, 7};
        std::copy(start.begin(), start.end(), expected.begin());
        EXPECT_EQ(record, expected) << "record " << p;
        EXPECT_EQ(firmware.KeyTableOf(p), FactoryKeyTable());
    }
    EXPECT_EQ(firmware.Macros().size(), 16384u);
    EXPECT_TRUE(std::all_of(firmware.Macros().begin(), firmware.Macros().end(),
                            [](auto b) { return b == 0; }));
    for (std::size_t page = 0; page < 4; ++page) {
        const ColourPage& colours = firmware.ColourPageOf(page);
        for (std::size_t slot = 0; slot < 162; ++slot) {
            EXPECT_EQ(Slice(colours, slot * 3, 3), (Bytes{255, 0, 0})) << page << "/" << slot;
        }
        EXPECT_EQ(Slice(colours, 486, 26), Bytes(26, 0));
    }
    // Valid indexes are 0 to 2 for key tables and 0 to 3 for colour pages; one past throws
    // std::out_of_range.
    EXPECT_THROW(static_cast<void>(firmware.KeyTableOf(3)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(firmware.ColourPageOf(4)), std::out_of_range);
}

// Capacity 2 means 2 * 128 = 256 macro bytes; bytes written below the new size survive, and 200 +
// 56 = 256 is the last full read.
TEST(FirmwareTest, MacroCapacityResizesTheArea) {
    Firmware firmware;
    ASSERT_EQ(Answer(firmware, Request(10, 0, Bytes{0xAA, 0x55, 1, 2}))[7], 0);
    firmware.SetMacroCapacity(2);
    EXPECT_EQ(firmware.Info()[11], 2);
    EXPECT_EQ(firmware.MacroCapacity(), 256u);
    EXPECT_EQ(Slice(firmware.Macros(), 0, 4), (Bytes{0xAA, 0x55, 1, 2}));
    EXPECT_EQ(Answer(firmware, ReadRequest(9, 200, 56))[7], 0);
    EXPECT_EQ(Answer(firmware, ReadRequest(9, 201, 56))[7], 0xFE);

    // With capacity 0 only an empty read at offset 0 still passes the range check.
    firmware.SetMacroCapacity(0);
    EXPECT_EQ(Answer(firmware, ReadRequest(9, 0, 1))[7], 0xFE);
    EXPECT_EQ(Answer(firmware, ReadRequest(9, 0, 0))[7], 0);
}

TEST(FirmwareTest, Setters) {
    Firmware firmware;
    // 0x0100 is stored low byte first: info[8] = 0x00, info[9] = 0x01.
    firmware.SetFirmwareVersion(0x0100);
    EXPECT_EQ(firmware.Info()[8], 0x00);
    EXPECT_EQ(firmware.Info()[9], 0x01);
    EXPECT_EQ(firmware.FirmwareVersion(), 0x0100);

    // Profiles 0 to 2 are valid; a refused set leaves the previous profile in place.
    EXPECT_TRUE(firmware.SetActiveProfile(2));
    EXPECT_FALSE(firmware.SetActiveProfile(3));
    EXPECT_EQ(firmware.ActiveProfile(), 2);

    const Bytes effects = {5, 2};
    // A shorter list is zero-padded to 32 bytes; a 33-byte list is refused and leaves the stored
    // list unchanged.
    EXPECT_TRUE(firmware.SetEffectList(effects));
    Bytes list(32, 0);
    list[0] = 5;
    list[1] = 2;
    EXPECT_EQ(Slice(firmware.Info(), 12, 32), list);
    EXPECT_FALSE(firmware.SetEffectList(Bytes(33, 1)));
    EXPECT_EQ(Slice(firmware.Info(), 12, 2), effects);
}

// Brightness is byte 1 of the active profile's 42-byte record, so profile 1 uses parameter byte
// 43; from the factory 4 it returns 0, 1, 2, 3, 4 and wraps to 0, each time the new value.
TEST(FirmwareTest, SettingChangedOnTheKeyboardCyclesTheActiveBrightness) {
    Firmware firmware;
    ASSERT_TRUE(firmware.SetActiveProfile(1));
    const std::vector<std::uint8_t> expected = {0, 1, 2, 3, 4, 0};
    for (std::uint8_t brightness : expected) {
        EXPECT_EQ(firmware.ChangeSettingOnKeyboard(), brightness);
        EXPECT_EQ(firmware.Parameters()[42 + 1], brightness);
    }
    EXPECT_EQ(firmware.Parameters()[1], 4) << "another profile's record changed";
    EXPECT_EQ(firmware.Parameters()[84 + 1], 4) << "another profile's record changed";
}

// A read, a begin and a write of the factory byte 2 to parameter 0 leave Generation alone; writing
// 3 there changes a byte and raises it.
TEST(FirmwareTest, GenerationCountsChangesOnly) {
    Firmware firmware;
    const std::uint64_t start = firmware.Generation();
    Answer(firmware, ReadRequest(5, 0, 56));
    Answer(firmware, Request(1, 0));
    Answer(firmware, Request(6, 0, Bytes{2}));  // the factory value again
    EXPECT_EQ(firmware.Generation(), start);
    Answer(firmware, Request(6, 0, Bytes{3}));
    EXPECT_GT(firmware.Generation(), start);
}

// Only the bytes of the latest HandleStatus call are kept, and nothing before the first call.
TEST(FirmwareTest, RemembersTheLastStatusBytes) {
    Firmware firmware;
    EXPECT_TRUE(firmware.LastStatus().empty());
    firmware.HandleStatus(Bytes{0x05, 0x02});
    firmware.HandleStatus(Bytes{0x05, 0x03});
    EXPECT_EQ(firmware.LastStatus(), (Bytes{0x05, 0x03}));
}

TEST(FirmwareTest, SumUsesBothBytes) {
    // Bytes 3..63 summing to 300 (6 + 2 + 255 + 37) carry 0x2C, 0x01.
    const Bytes request = Request(6, 0, Bytes{255, 37});
    ASSERT_EQ(request[1], 0x2C);
    ASSERT_EQ(request[2], 0x01);
    Firmware firmware;
    EXPECT_EQ(Answer(firmware, request)[7], 0);
    // Answers are sealed with the same two-byte sum as requests.
    const Bytes answer = Answer(firmware, ReadRequest(5, 0, 56));
    EXPECT_TRUE(test::SumIsRight(answer));
}

}  // namespace
}  // namespace orvantix::vkbd
