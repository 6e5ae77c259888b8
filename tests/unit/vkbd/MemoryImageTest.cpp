/*
 * Checks the file form of the firmware memory: EncodeMemory and DecodeMemory on strings, and
 * Firmware Save and Load on files in a temporary directory. The image is read as an 8-byte magic,
 * a 2-byte version, a 4-byte info size and the 44 info bytes, then the stored areas, and ends with
 * a 4-byte hash. Damaged images are spoiled one way each and, when a later check is the target,
 * rehashed so the hash still matches. A rejected load must leave the firmware's memory as it was.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "VkbdTestSupport.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/Firmware.h"
#include "vkbd/MemoryImage.h"

namespace orvantix::vkbd {
namespace {

using test::Bytes;
using test::Pattern;
using test::Request;

// A memory unlike the factory one in every stored area.
Firmware ChangedFirmware() {
    // Capacity 3 gives a 384-byte macro area, so the macro write at 384 - 56 fills its last 56
    // bytes; the other writes hit parameter record 2, key table 0's start, table 1's end, table
    // 2's start, and the first and last colour page.
    Firmware firmware;
    firmware.SetMacroCapacity(3);
    firmware.SetFirmwareVersion(0x0203);
    EXPECT_TRUE(firmware.SetActiveProfile(2));
    const std::vector<Bytes> writes = {
        Request(6, 84, Pattern(42, 1)),          Request(8, 0, Pattern(56, 2)),
        Request(8, 512 + 424, Pattern(56, 3)),   Request(8, 1024, Pattern(56, 4)),
        Request(10, 384 - 56, Pattern(56, 5)),   Request(17, 0, Pattern(54, 6)),
        Request(17, 1536 + 456, Pattern(56, 7)),
    };
    for (const Bytes& write : writes) {
        // Byte 7 of the answer is the status; 0 means the write landed.
        EXPECT_EQ(firmware.HandleControl(write)[7], 0);
    }
    return firmware;
}

// Writes the exact bytes, zeros included, since string_view carries its own size.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's hash, recomputed so that a test can reach the checks behind it.
void Rehash(std::string& image) {
    // 32-bit FNV-1a over every byte before the last four (offset basis 2166136261, prime
    // 16777619), stored little-endian in those four bytes.
    std::uint32_t hash = 2166136261u;
    const std::size_t body = image.size() - 4;
    for (std::size_t i = 0; i < body; ++i) {
        hash = (hash ^ static_cast<std::uint8_t>(image[i])) * 16777619u;
    }
    for (int k = 0; k < 4; ++k) {
        image[body + static_cast<std::size_t>(k)] = static_cast<char>((hash >> (8 * k)) & 0xFF);
    }
}

// The directory must hold only the state file afterwards, so Save leaves no temporary file behind.
TEST(MemoryImageTest, StateFileRoundTrip) {
    const orvantix::test::TempDir dir;
    const Firmware original = ChangedFirmware();
    ASSERT_TRUE(original.Save(dir / "state.bin"));

    Firmware loaded;
    ASSERT_TRUE(loaded.Load(dir / "state.bin"));
    EXPECT_EQ(loaded.Memory(), original.Memory());
    // Capacity 3 comes back as 384 bytes, so the capacity byte survives the round trip.
    EXPECT_EQ(loaded.MacroCapacity(), 384u);
    EXPECT_EQ(loaded.ActiveProfile(), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left behind";
}

// Saving over an existing file must replace its contents, not keep the older memory.
TEST(MemoryImageTest, SaveReplacesAnOlderFile) {
    const orvantix::test::TempDir dir;
    ASSERT_TRUE(Firmware().Save(dir / "state.bin"));
    ASSERT_TRUE(ChangedFirmware().Save(dir / "state.bin"));
    Firmware loaded;
    ASSERT_TRUE(loaded.Load(dir / "state.bin"));
    EXPECT_EQ(loaded.Memory(), ChangedFirmware().Memory());
}

struct CorruptCase {
    const char* name;
    std::function<void(std::string&)> spoil;
};

TEST(MemoryImageTest, RejectsDamagedFilesAndKeepsTheMemory) {
    // Encoded once; each case spoils its own copy.
    const std::string good = EncodeMemory(ChangedFirmware().Memory());
    // Offsets into the image: magic 8, version 2, then size 4 and the 44 info bytes.
    constexpr std::size_t kInfo = 8 + 2 + 4;
    const std::vector<CorruptCase> cases = {
        {"empty", [](std::string& s) { s.clear(); }},
        {"magic only", [](std::string& s) { s.resize(8); }},
        {"last byte missing", [](std::string& s) { s.pop_back(); }},
        {"half the file", [](std::string& s) { s.resize(s.size() / 2); }},
        {"a macro byte flipped", [](std::string& s) { s[s.size() / 2] ^= 0x01; }},
        {"hash flipped", [](std::string& s) { s.back() ^= 0x80; }},
        {"other magic",
         [](std::string& s) {
             s[0] = 'X';
             // Rehashed after the change, so the magic check rather than the hash check has to
             // reject it.
             Rehash(s);
         }},
        {"version 2",
         [](std::string& s) {
             s[8] = 2;
             Rehash(s);
         }},
        {"info size 45",
         [](std::string& s) {
             s[10] = 45;
             Rehash(s);
         }},
        {"capacity byte disagrees with the macro area",
         [&](std::string& s) {
             // Capacity 4 would need a 512-byte macro area, while the image carries 384.
             s[kInfo + 11] = 4;
             Rehash(s);
         }},
        {"active profile 3",
         [&](std::string& s) {
             // Profile 3 is outside 0 to 2, the same value an information write refuses.
             s[kInfo + 10] = 3;
             Rehash(s);
         }},
        {"trailing byte",
         [](std::string& s) {
             // Inserted before the hash, so the body is one byte longer than the areas need.
             s.insert(s.size() - 4, 1, '\0');
             Rehash(s);
         }},
    };
    const orvantix::test::TempDir dir;
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string image = good;
        c.spoil(image);
        // Each damaged image is checked both by decoding and by loading it from a written file.
        EXPECT_FALSE(DecodeMemory(image).has_value());
        WriteBytes(dir / "state.bin", image);
        Firmware firmware;
        // Profile 1 is set before the snapshot, so the firmware under test is not a plain factory
        // one.
        firmware.SetActiveProfile(1);
        const FirmwareMemory before = firmware.Memory();
        EXPECT_FALSE(firmware.Load(dir / "state.bin"));
        EXPECT_EQ(firmware.Memory(), before);
    }
    EXPECT_TRUE(DecodeMemory(good).has_value()) << "the test's own image must be intact";
}

TEST(MemoryImageTest, MissingFileIsRejected) {
    const orvantix::test::TempDir dir;
    Firmware firmware;
    EXPECT_FALSE(firmware.Load(dir / "none.bin"));
    EXPECT_EQ(firmware.Memory(), FactoryMemory());
}

// The decoded default key table is the factory table whatever the encoded memory held.
TEST(MemoryImageTest, DefaultTableIsNotTakenFromTheFile) {
    FirmwareMemory memory = FactoryMemory();
    memory.defaultKeyTable.fill(0x11);
    const auto decoded = DecodeMemory(EncodeMemory(memory));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->defaultKeyTable, FactoryKeyTable());
}

// Each area prints as a header with its byte count, then lines of 16 bytes after a 4-digit hex
// offset; a line equal to the one before prints as a single *, as in the macro area after 0020.
// Only fragments are searched for, so the order of areas is not checked.
TEST(MemoryImageTest, DumpShowsEveryAreaAsHexLines) {
    Firmware firmware;
    firmware.HandleStatus(Bytes{0x05, 0x02});
    ASSERT_EQ(firmware.HandleControl(Request(10, 16, Bytes{0xAB}))[7], 0);
    const std::string dump = firmware.Dump();
    const std::vector<std::string> expected = {
        "information block (44 bytes)\n"
        "  0000: 4f 52 56 58 45 0c 2e 67 01 01 00 80 01 02 03 04\n",
        "parameters (256 bytes)\n"
        "  0000: 02 04 02 00 07 07 07 07 07 07 00 00 00 00 00 00\n",
        "key table 0 (480 bytes)\n",
        "key table 2 (480 bytes)\n",
        "default key table (480 bytes)\n",
        "macros (16384 bytes)\n"
        "  0000: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
        "  0010: ab 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
        "  0020: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
        "  *\n"
        "colour page 0 (512 bytes)\n",
        "colour page 3 (512 bytes)\n",
        "status bytes: 05 02\n",
    };
    for (const std::string& part : expected) {
        EXPECT_NE(dump.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace orvantix::vkbd
