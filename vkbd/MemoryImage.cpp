/*
 * Turns a FirmwareMemory into state-file bytes, reads those bytes back, and prints the memory as a
 * hex dump. StoredAreas lists the stored areas in file order as spans, and both EncodeMemory and
 * DecodeMemory walk that same list, so the two sides agree on the order. DecodeMemory checks the
 * trailing hash before parsing anything. It starts from FactoryMemory, so the default key table,
 * which is not stored, keeps its factory bytes. It then sizes the macro area from the decoded
 * information block before it reads the remaining areas. ByteReader supplies the bounds-checked
 * little-endian reads.
 */
#include "vkbd/MemoryImage.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace orvantix::vkbd {
namespace {

constexpr std::string_view kMagic = "OVKBSTAT";
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kHashSize = 4;

constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

// 32-bit FNV-1a: each byte is XORed in and then multiplied by the prime, with unsigned overflow
// wrapping modulo 2^32. Empty input returns the offset basis unchanged.
std::uint32_t Fnv1a(std::string_view bytes) {
    std::uint32_t hash = kFnvOffset;
    for (char c : bytes) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * kFnvPrime;
    }
    return hash;
}

// The stored areas in file order, the information block first.
template <class Memory>
auto StoredAreas(Memory& memory) {
    using Byte = std::conditional_t<std::is_const_v<Memory>, const std::uint8_t, std::uint8_t>;
    // With a const FirmwareMemory this yields read-only spans for encoding; otherwise it yields
    // writable spans for decoding. The list holds 10 spans: info, parameters, the 3 key tables,
    // macros and the 4 colour pages. The spans point into `memory`, so macros must not be resized
    // while they are in use.
    std::vector<std::span<Byte>> areas{memory.info, memory.parameters};
    areas.insert(areas.end(), memory.keyTables.begin(), memory.keyTables.end());
    areas.emplace_back(memory.macros);
    areas.insert(areas.end(), memory.colourPages.begin(), memory.colourPages.end());
    return areas;
}

void PutU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Reads fields front to back; every read fails once the bytes run out.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::string_view> Take(std::size_t count) {
        // Written as a comparison with the bytes left, so `position_ + count` is never formed and
        // cannot overflow. A failed take consumes nothing; for example, with 3 bytes left, Take(4)
        // fails and the position stays where it was.
        if (count > bytes_.size() - position_) {
            return std::nullopt;
        }
        const std::string_view taken = bytes_.substr(position_, count);
        position_ += count;
        return taken;
    }
    std::optional<std::uint32_t> U32() { return Number(4); }
    // Returns a 32-bit optional so it shares Number with U32; the value always fits in 16 bits.
    std::optional<std::uint32_t> U16() { return Number(2); }
    bool AtEnd() const { return position_ == bytes_.size(); }

private:
    std::optional<std::uint32_t> Number(std::size_t size) {
        const auto taken = Take(size);
        if (!taken) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Little-endian: byte i lands at bit 8*i, so the bytes 2a 01 give 0x012a.
            value |= std::uint32_t{static_cast<std::uint8_t>((*taken)[i])} << (8 * i);
        }
        return value;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
};

// The stored size must equal the area's current size exactly. A file whose parameter area or macro
// area has another length is rejected instead of being partly copied.
bool ReadArea(ByteReader& reader, std::span<std::uint8_t> area) {
    const auto size = reader.U32();
    if (!size || *size != area.size()) {
        return false;
    }
    const auto bytes = reader.Take(area.size());
    if (!bytes) {
        return false;
    }
    std::copy(bytes->begin(), bytes->end(), area.begin());
    return true;
}

// A line equal to the last printed line collapses into a single "  *" line, however long the run.
// `previous` only changes when a line is printed, so every line of a run is compared with the same
// line. A shorter final line never matches a full one, because the four-iterator std::equal also
// compares lengths.
void AppendHexLines(std::string& out, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kPerLine = 16;
    std::span<const std::uint8_t> previous;
    bool inRun = false;
    for (std::size_t at = 0; at < bytes.size(); at += kPerLine) {
        const auto line = bytes.subspan(at, std::min(kPerLine, bytes.size() - at));
        if (!previous.empty() &&
            std::equal(line.begin(), line.end(), previous.begin(), previous.end())) {
            if (!inRun) {
                out += "  *\n";
            }
            inRun = true;
            continue;
        }
        inRun = false;
        previous = line;
        char text[24];
        // Offsets are printed with at least four hex digits; the 16384-byte factory macro area
        // ends at 3ff0.
        std::snprintf(text, sizeof text, "  %04zx:", at);
        out += text;
        for (std::uint8_t b : line) {
            std::snprintf(text, sizeof text, " %02x", b);
            out += text;
        }
        out += '\n';
    }
}

void AppendArea(std::string& out, const std::string& title, std::span<const std::uint8_t> bytes) {
    out += title + " (" + std::to_string(bytes.size()) + " bytes)\n";
    AppendHexLines(out, bytes);
}

}  // namespace

std::string EncodeMemory(const FirmwareMemory& memory) {
    std::string out(kMagic);
    PutU16(out, kFormatVersion);
    for (std::span<const std::uint8_t> area : StoredAreas(memory)) {
        PutU32(out, static_cast<std::uint32_t>(area.size()));
        out.append(area.begin(), area.end());
    }
    // The hash covers the magic, the version and every size and area byte, and is appended last.
    PutU32(out, Fnv1a(out));
    return out;
}

std::optional<FirmwareMemory> DecodeMemory(std::string_view bytes) {
    // Anything shorter than the magic plus the hash cannot be a state file. The body is everything
    // before the final 4 bytes.
    if (bytes.size() < kMagic.size() + kHashSize) {
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - kHashSize);
    ByteReader hashReader(bytes.substr(body.size()));
    // An empty optional compares unequal to any value, so a missing hash also fails this check.
    // The same applies to the magic and version checks below.
    if (hashReader.U32() != Fnv1a(body)) {
        return std::nullopt;
    }
    ByteReader reader(body);
    if (reader.Take(kMagic.size()) != kMagic || reader.U16() != kFormatVersion) {
        return std::nullopt;
    }
    // Starting from the factory state supplies the default key table, which the file does not
    // carry.
    FirmwareMemory memory = FactoryMemory();
    if (!ReadArea(reader, memory.info)) {
        return std::nullopt;
    }
    // The macro area is resized from the decoded byte 11 before StoredAreas builds its spans, so
    // ReadArea expects units × 128 bytes. For example, 128 units expect 16384 bytes, and 0 units
    // expect an empty area.
    memory.macros.assign(std::size_t{memory.info[info_byte::kMacroUnits]} * kMacroUnit, 0);
    const auto areas = StoredAreas(memory);
    // subspan(1) skips the information block, which is already read.
    for (std::span<std::uint8_t> area : std::span(areas).subspan(1)) {
        if (!ReadArea(reader, area)) {
            return std::nullopt;
        }
    }
    // Trailing bytes after the last colour page, or an active profile of 3 or more, reject the
    // whole file.
    if (!reader.AtEnd() || memory.info[info_byte::kActiveProfile] >= kProfiles) {
        return std::nullopt;
    }
    return memory;
}

// Unlike the state file, the dump includes the default key table. The status bytes go on one line,
// or "none" when there are none.
std::string DumpMemory(const FirmwareMemory& memory, std::span<const std::uint8_t> lastStatus) {
    std::string out;
    AppendArea(out, "information block", memory.info);
    AppendArea(out, "parameters", memory.parameters);
    for (std::size_t block = 0; block < memory.keyTables.size(); ++block) {
        AppendArea(out, "key table " + std::to_string(block), memory.keyTables[block]);
    }
    AppendArea(out, "default key table", memory.defaultKeyTable);
    AppendArea(out, "macros", memory.macros);
    for (std::size_t page = 0; page < memory.colourPages.size(); ++page) {
        AppendArea(out, "colour page " + std::to_string(page), memory.colourPages[page]);
    }
    out += "status bytes:";
    for (std::uint8_t b : lastStatus) {
        // Four bytes hold " xx" plus the terminating NUL.
        char text[4];
        std::snprintf(text, sizeof text, " %02x", b);
        out += text;
    }
    out += lastStatus.empty() ? " none\n" : "\n";
    return out;
}

}  // namespace orvantix::vkbd
