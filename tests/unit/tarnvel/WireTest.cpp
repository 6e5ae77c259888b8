// Decoding what reaches the library from outside: socket packets and folder events.

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DirectoryEvents.h"
#include "VirtualPacket.h"

namespace tarnvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vwire::Collection;

// Returns `length` zero bytes with the first set to `first`; a length of 0 gives an empty buffer
// and `first` is dropped. Filled(64, 4) is 4 followed by 63 zeros, so the report's own leading
// byte can be chosen.
Bytes Filled(std::size_t length, std::uint8_t first) {
    Bytes bytes(length, 0);
    if (length > 0) {
        bytes[0] = first;
    }
    return bytes;
}

// Puts the collection byte in front of a report, as on the wire: Concat(2, {0xFF, 0x02}) gives {2,
// 0xFF, 0x02}.
Bytes Concat(std::uint8_t head, const Bytes& tail) {
    Bytes bytes(tail.size() + 1);
    bytes[0] = head;
    std::copy(tail.begin(), tail.end(), bytes.begin() + 1);
    return bytes;
}

struct PacketCase {
    const char* what;
    Bytes packet;
    bool accepted;
};

TEST(TarnvelWire, PacketsAreCheckedAgainstTheirCollection) {
    // The leading byte picks collection 1, 2 or 3. A control report must be exactly 64 bytes, so
    // 63 and 65 fail. A consumer report takes 2 or 64 bytes but not 1, and a status report needs
    // at least one byte. Bytes 0 and 4, and an empty packet, name no collection.
    const PacketCase cases[] = {
        {"control report", Concat(1, Filled(64, 4)), true},
        {"short control report", Concat(1, Filled(63, 4)), false},
        {"long control report", Concat(1, Filled(65, 4)), false},
        {"consumer code", Concat(2, {0xFF, 0x02}), true},
        {"consumer report of 64", Concat(2, Filled(64, 1)), true},
        {"consumer without a whole code", Concat(2, {0xFF}), false},
        {"status", Concat(3, {0x05, 0x02}), true},
        {"empty status", Bytes{3}, false},
        {"collection 0", Concat(0, {0x05, 0x02}), false},
        {"collection 4", Concat(4, {0x05, 0x02}), false},
        {"nothing", Bytes{}, false},
    };
    for (const PacketCase& c : cases) {
        const auto packet = vwire::DecodePacket(c.packet);
        ASSERT_EQ(packet.has_value(), c.accepted) << c.what;
        if (packet) {
            // An accepted packet splits into its first byte, the collection, and everything after
            // it, the report.
            EXPECT_EQ(static_cast<std::uint8_t>(packet->collection), c.packet[0]) << c.what;
            EXPECT_EQ(Bytes(packet->report.begin(), packet->report.end()),
                      Bytes(c.packet.begin() + 1, c.packet.end()))
                << c.what;
        }
    }
}

TEST(TarnvelWire, EncodingPutsTheCollectionFirst) {
    EXPECT_EQ(vwire::EncodePacket(Collection::Status, Bytes{0x05, 0x02}), (Bytes{3, 0x05, 0x02}));
    // Encoding checks the size just as decoding does: an 8-byte control report is not the required
    // 64, so no packet results.
    EXPECT_EQ(vwire::EncodePacket(Collection::Control, Bytes(8, 0)), std::nullopt);
}

// One record as the kernel lays it out, the name padded to `nameField` bytes.
Bytes DirectoryRecord(std::uint32_t mask, const std::string& name, std::uint32_t nameField) {
    // `len` is the padded field size, not the name's length. The bytes after the name stay zero,
    // so a name shorter than the field ends in NULs.
    inotify_event header{};
    header.wd = 1;
    header.mask = mask;
    header.len = nameField;
    Bytes record(sizeof header + nameField, 0);
    std::memcpy(record.data(), &header, sizeof header);
    std::memcpy(record.data() + sizeof header, name.data(), name.size());
    return record;
}

TEST(TarnvelWire, DirectoryEventsAreDecodedRecordByRecord) {
    Bytes bytes = DirectoryRecord(IN_CREATE, "a.sock", 16);
    // Its field of 6 holds "b.sock" with no terminating NUL, so the decoder must bound the name by
    // `len`. The overflow record, with `len` 0, must yield an empty name.
    const Bytes second = DirectoryRecord(IN_DELETE, "b.sock", 6);
    bytes.insert(bytes.end(), second.begin(), second.end());
    const Bytes overflow = DirectoryRecord(IN_Q_OVERFLOW, "", 0);
    bytes.insert(bytes.end(), overflow.begin(), overflow.end());

    const auto events = DecodeDirectoryEvents(bytes);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].mask, static_cast<std::uint32_t>(IN_CREATE));
    EXPECT_EQ(events[0].name, "a.sock");
    EXPECT_EQ(events[1].mask, static_cast<std::uint32_t>(IN_DELETE));
    EXPECT_EQ(events[1].name, "b.sock");
    EXPECT_EQ(events[2].name, "");
}

TEST(TarnvelWire, ADirectoryRecordCutShortIsLeftOut) {
    const Bytes whole = DirectoryRecord(IN_CREATE, "a.sock", 16);
    // The cuts fall inside the header, at exactly the 16-byte end of `inotify_event` with no name
    // yet, and one padding byte short of the whole record. None may yield an event.
    for (std::size_t cut : {std::size_t{1}, std::size_t{16}, whole.size() - 1}) {
        const Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_TRUE(DecodeDirectoryEvents(bytes).empty()) << cut;
    }
}

}  // namespace
}  // namespace tarnvel
