/*
 * Builds the profile file from a ProfileImage and reads it back: header, fixed block, key slot
 * table, one record per macro, then a pool of zero-terminated UTF-16 texts that launch and text
 * slots point into by offset. Encoding first renumbers text slots through BuildTextPool, sizes the
 * file from the macro count and pool size, and writes the header's check byte last. Checking
 * compares the header's constants, limits, declared size and check byte with the file; decoding
 * relies only on the counts and reads slots, macros and texts in that order. ProfileContentProblem
 * then looks in a decoded image for ids, key codes and functions the keyboard cannot take.
 */
#include "model/ProfileFile.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdio>
#include <numeric>
#include <set>
#include <string>

#include "model/ByteOrder.h"

namespace orvantix::model {
namespace {

struct HeaderField {
    std::size_t at;
    std::uint16_t value;
};

// The header fields that never change; bytes 20..29 stay zero.
constexpr std::array<HeaderField, 5> kConstantHeaderFields{{
    {0, kProfileMagic},
    {2, static_cast<std::uint16_t>(kProfileHeaderSize)},
    {4, 3},
    {6, 1},
    {12, static_cast<std::uint16_t>(kSlotCount)},
}};

// Written unchanged and never examined; bytes 16..19 are the keyboard's vendor and product id.
constexpr std::array<std::uint8_t, kProfileFixedBlockSize> kFixedBlock{
    0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x45, 0x0C, 0x2E, 0x67, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The flag byte is accepted as 0 or 1 and always written as 0.
constexpr std::uint8_t kMaxFlag = 1;
constexpr std::size_t kNoTerminator = static_cast<std::size_t>(-1);

bool HoldsText(const KeyAssignment& slot) {
    return slot.type == assignment::kLaunch || slot.type == assignment::kText;
}

// 64-bit, so that a pool size read from a header, up to 2^32 - 1, cannot wrap the sum.
std::uint64_t FileSize(std::uint64_t macroCount, std::uint64_t poolSize) {
    return kProfileBlockSize + macroCount * kMacroRecordSize + poolSize;
}

// Works on the file's bytes as they are: writable when encoding, read-only when decoding.
template <class Byte>
std::span<Byte, kKeyAssignmentSize> SlotBytes(std::span<Byte> file, std::size_t index) {
    return file.subspan(kProfileSlotsOffset + index * kKeyAssignmentSize)
        .template first<kKeyAssignmentSize>();
}

std::size_t MacroAt(std::size_t k) {
    return kProfileBlockSize + k * kMacroRecordSize;
}

// Each unit goes low byte first, and two zero bytes end the text, so every stored text is followed
// by a zero unit.
void AppendText(std::vector<std::uint8_t>& pool, const std::u16string& text) {
    for (const char16_t unit : text) {
        pool.push_back(static_cast<std::uint8_t>(unit));
        pool.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    pool.insert(pool.end(), 2, std::uint8_t{0});
}

void EncodeHeader(std::span<std::uint8_t> file, std::uint16_t macroCount, std::uint32_t poolSize,
                  std::uint32_t totalSize) {
    for (const HeaderField& field : kConstantHeaderFields) {
        StoreU16(file, field.at, field.value);
    }
    StoreU32(file, profile_header::kTotalSize, totalSize);
    StoreU16(file, profile_header::kMacroCount, macroCount);
    StoreU32(file, profile_header::kTextPoolSize, poolSize);
    file[profile_header::kFlag] = 0;
    // Written last, since the check byte sums the header bytes written before it.
    file[profile_header::kCheckByte] = ProfileCheckByte(file.first<kProfileHeaderSize>());
}

bool HeaderIsOurs(std::span<const std::uint8_t, kProfileHeaderSize> header) {
    const bool constantsMatch = std::all_of(
        kConstantHeaderFields.begin(), kConstantHeaderFields.end(),
        [&](const HeaderField& field) { return LoadU16(header, field.at) == field.value; });
    const std::uint16_t macroCount = LoadU16(header, profile_header::kMacroCount);
    // The stored total must equal the size computed from the macro count and pool size, so the
    // three size fields agree with one another.
    const std::uint64_t declared =
        FileSize(macroCount, LoadU32(header, profile_header::kTextPoolSize));
    return constantsMatch && macroCount <= kMaxMacros &&
           header[profile_header::kFlag] <= kMaxFlag &&
           LoadU32(header, profile_header::kTotalSize) == declared &&
           header[profile_header::kCheckByte] == ProfileCheckByte(header);
}

// Offset of the terminator of the text at `from`, or kNoTerminator when the pool ends first.
std::size_t FindTerminator(std::span<const std::uint8_t> pool, std::size_t from) {
    // `at + 1 < pool.size()` keeps a unit from reaching past the pool; a lone last byte is never
    // read.
    for (std::size_t at = from; at + 1 < pool.size(); at += 2) {
        if (LoadU16(pool, at) == 0) {
            return at;
        }
    }
    return kNoTerminator;
}

std::u16string TextBetween(std::span<const std::uint8_t> pool, std::size_t from, std::size_t end) {
    std::u16string text;
    // Both ends are even here, so end - from is a whole number of units.
    text.reserve((end - from) / 2);
    for (std::size_t at = from; at < end; at += 2) {
        text += static_cast<char16_t>(LoadU16(pool, at));
    }
    return text;
}

struct TextReference {
    std::size_t offset;
    std::uint16_t slot;

    auto operator<=>(const TextReference&) const = default;
};

// Visits the references in pool order so that each terminator is searched for once, however
// many slots point into the same text.
void TakeTexts(std::span<const std::uint8_t> pool, ProfileImage& image) {
    std::vector<TextReference> references;
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        if (HoldsText(image.keys[index])) {
            // Offsets count whole UTF-16 units: an odd one is rounded down.
            references.push_back(
                {image.keys[index].value & ~std::size_t{1}, static_cast<std::uint16_t>(index)});
        }
    }
    std::sort(references.begin(), references.end());
    std::size_t end = kNoTerminator;
    for (const TextReference& reference : references) {
        // A new search is needed only once an offset lies past the last terminator found: slots 3
        // and 7 at offset 10, with the terminator at 20, share one search; offset 14 reuses it too
        // and gets units 14..19; offset 22 searches again.
        if (end == kNoTerminator || end < reference.offset) {
            end = FindTerminator(pool, reference.offset);
            if (end == kNoTerminator) {
                return;  // every later offset lies further on, past the last terminator
            }
        }
        // An offset that points at the terminator itself gives an empty text, which is not stored.
        if (end > reference.offset) {
            image.texts[reference.slot] = TextBetween(pool, reference.offset, end);
        }
    }
}

}  // namespace

std::uint8_t ProfileCheckByte(std::span<const std::uint8_t, kProfileHeaderSize> header) {
    // Sums every byte before the check byte; the cast keeps the low 8 bits, so a sum of 0x1234
    // gives 0x34.
    const auto summed = header.first(profile_header::kCheckByte);
    return static_cast<std::uint8_t>(std::accumulate(summed.begin(), summed.end(), 0u));
}

std::vector<std::uint8_t> BuildTextPool(ProfileImage& image) {
    std::vector<std::uint8_t> pool;
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        KeyAssignment& slot = image.keys[index];
        const auto text = image.texts.find(static_cast<std::uint16_t>(index));
        if (!HoldsText(slot) || text == image.texts.end() || text->second.empty()) {
            continue;
        }
        // The slot's value becomes the byte offset of its text, always even; slots without text,
        // or with an empty one, keep their value. Each slot gets its own copy, even of equal
        // texts.
        slot.value = static_cast<std::uint32_t>(pool.size());
        AppendText(pool, text->second);
    }
    return pool;
}

std::optional<std::vector<std::uint8_t>> EncodeProfileFile(ProfileImage& image) {
    const std::size_t macroCount = image.macros.size();
    if (macroCount > kMaxMacros) {
        return std::nullopt;
    }
    // The image's text slots are renumbered here, before the size check, and stay so when nullopt
    // is returned.
    const std::vector<std::uint8_t> pool = BuildTextPool(image);
    const std::uint64_t totalSize = FileSize(macroCount, pool.size());
    if (totalSize > kMaxProfileFileSize) {
        return std::nullopt;
    }

    // Zero-filled, so header bytes that no field writes stay zero.
    std::vector<std::uint8_t> bytes(totalSize, 0);
    const std::span<std::uint8_t> file(bytes);
    EncodeHeader(file, static_cast<std::uint16_t>(macroCount),
                 static_cast<std::uint32_t>(pool.size()), static_cast<std::uint32_t>(totalSize));
    std::copy(kFixedBlock.begin(), kFixedBlock.end(), file.begin() + kProfileHeaderSize);
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        EncodeKeyAssignment(image.keys[index], SlotBytes(file, index));
    }
    for (std::size_t k = 0; k < macroCount; ++k) {
        // Records start at kProfileBlockSize, one after another in list order; the pool follows
        // the last.
        EncodeMacroRecord(image.macros[k], file.subspan(MacroAt(k)).first<kMacroRecordSize>());
    }
    std::copy(pool.begin(), pool.end(), file.begin() + MacroAt(macroCount));
    return bytes;
}

ProfileFileCheck CheckProfileHeader(std::span<const std::uint8_t, kProfileHeaderSize> header,
                                    std::uint64_t fileSize) {
    // A size outside the limits is reported before the header is looked at.
    if (fileSize < kProfileBlockSize || fileSize > kMaxProfileFileSize) {
        return ProfileFileCheck::WrongSize;
    }
    if (!HeaderIsOurs(header)) {
        return ProfileFileCheck::FormatError;
    }
    // HeaderIsOurs already matched the declared size against the header's counts, so a mismatch
    // here means the file's real length differs.
    return DeclaredProfileFileSize(header) == fileSize ? ProfileFileCheck::Valid
                                                       : ProfileFileCheck::SizeDisagrees;
}

ProfileFileCheck CheckProfileFile(std::span<const std::uint8_t> bytes) {
    // Too short to hold the header: reported as a wrong size, without reading it.
    if (bytes.size() < kProfileBlockSize) {
        return ProfileFileCheck::WrongSize;
    }
    return CheckProfileHeader(bytes.first<kProfileHeaderSize>(), bytes.size());
}

std::uint32_t DeclaredProfileFileSize(std::span<const std::uint8_t, kProfileHeaderSize> header) {
    return LoadU32(header, profile_header::kTotalSize);
}

std::optional<ProfileImage> DecodeProfileFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kProfileBlockSize) {
        return std::nullopt;
    }
    const std::uint16_t macroCount = LoadU16(bytes, profile_header::kMacroCount);
    const std::uint32_t poolSize = LoadU32(bytes, profile_header::kTextPoolSize);
    // Only the counts are checked here, not the constants or the check byte, and bytes past the
    // declared size are ignored.
    if (macroCount > kMaxMacros || bytes.size() < FileSize(macroCount, poolSize)) {
        return std::nullopt;
    }

    ProfileImage image;
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        image.keys[index] = DecodeKeyAssignment(SlotBytes(bytes, index));
    }
    image.macros.reserve(macroCount);
    for (std::size_t k = 0; k < macroCount; ++k) {
        image.macros.push_back(
            DecodeMacroRecord(bytes.subspan(MacroAt(k)).first<kMacroRecordSize>()));
    }
    // The pool span ends at the declared pool size; a text with no terminator inside it is not
    // stored, and neither is any text at a later offset.
    TakeTexts(bytes.subspan(MacroAt(macroCount), poolSize), image);
    return image;
}

}  // namespace orvantix::model

namespace orvantix::model {
namespace {

constexpr std::uint32_t kLastKeyboardFunction = 0xFF;
constexpr std::uint32_t kLastWritableKeyCode = 0x1FF;

// "key 0x01E of layer 1", by the slot's place in the table.
std::string SlotName(std::size_t index) {
    // snprintf cuts the text rather than overrunning if it is longer than the buffer.
    char name[48];
    std::snprintf(name, sizeof name, "key 0x%03zX of layer %zu", index % kSlotsPerLayer,
                  index / kSlotsPerLayer + 1);
    return name;
}

}  // namespace

std::optional<std::string> ProfileContentProblem(const ProfileImage& image) {
    // All ids are gathered before any slot is checked, so a slot may name a macro that comes later
    // in the list.
    std::set<std::uint16_t> ids;
    for (const Macro& macro : image.macros) {
        // Only the first problem found is returned, as a message naming it.
        if (!ids.insert(macro.id).second) {
            return "two macros have the id " + std::to_string(macro.id);
        }
    }
    for (std::size_t index = 0; index < image.keys.size(); ++index) {
        const KeyAssignment& slot = image.keys[index];
        // Compared by the low 16 bits of the value; id 0 counts as missing unless some macro
        // carries 0.
        if (slot.type == assignment::kMacro &&
            !ids.contains(static_cast<std::uint16_t>(slot.value & 0xFFFF))) {
            return SlotName(index) + " plays macro " + std::to_string(slot.value & 0xFFFF) +
                   ", which the file does not hold";
        }
        // Codes up to 0x1FF all have a catalogue row to be written by (0x80-0xFF and
        // 0x100-0x17F name the same keys); one that names no key is written as none and told.
        if (slot.type == assignment::kKey && slot.value > kLastWritableKeyCode) {
            return SlotName(index) + " is given key code " + std::to_string(slot.value) +
                   ", which the keyboard does not know";
        }
        // The keyboard holds a function in one byte: a larger number would reach it as another
        // function than the file names. The fourth layer is never sent.
        if (slot.type == assignment::kFunction && slot.value > kLastKeyboardFunction &&
            index < kOnboardLayers * kSlotsPerLayer) {
            return SlotName(index) + " is given keyboard function " + std::to_string(slot.value) +
                   ", which the keyboard cannot hold (at most " +
                   std::to_string(kLastKeyboardFunction) + ")";
        }
    }
    return std::nullopt;
}

}  // namespace orvantix::model
