#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/KeyAssignment.h"
#include "model/Macro.h"
#include "model/ProfileImage.h"

// The binary profile file: a 32-byte header, a 32-byte fixed block, 2048 key slots, the macro
// records and a pool of UTF-16 texts, all numbers little-endian. Pure functions over bytes; the
// profile store does the file work.
namespace orvantix::model {

inline constexpr std::size_t kProfileHeaderSize = 32;
inline constexpr std::size_t kProfileFixedBlockSize = 32;
inline constexpr std::size_t kProfileSlotsOffset = kProfileHeaderSize + kProfileFixedBlockSize;
// Header, fixed block and slots: the part every profile file has.
inline constexpr std::size_t kProfileBlockSize =
    kProfileSlotsOffset + kSlotCount * kKeyAssignmentSize;
static_assert(kProfileBlockSize == 32832);

inline constexpr std::uint16_t kProfileMagic = 0x4446;
// Room for a text of 4095 UTF-16 units, a path as long as Linux allows, in every slot.
inline constexpr std::uint64_t kMaxTextPoolSize = kSlotCount * 8192;
// Every macro and the fullest pool: no profile file is larger, so none costs more to read.
inline constexpr std::uint64_t kMaxProfileFileSize =
    kProfileBlockSize + kMaxMacros * kMacroRecordSize + kMaxTextPoolSize;
static_assert(kMaxProfileFileSize <= 0xFFFFFFFF, "the header's size is 32-bit");

namespace profile_header {
inline constexpr std::size_t kTotalSize = 8;
inline constexpr std::size_t kMacroCount = 14;
inline constexpr std::size_t kTextPoolSize = 16;
inline constexpr std::size_t kFlag = 30;
inline constexpr std::size_t kCheckByte = 31;
}  // namespace profile_header

// Sum of header bytes 0..30, modulo 256.
std::uint8_t ProfileCheckByte(std::span<const std::uint8_t, kProfileHeaderSize> header);

// Packs the texts of the launch-program and text-block slots, in slot order, into a pool and
// stores each text's offset as its slot's value. Slots of those types without a text (or with
// an empty one) keep their value and take no space; texts of other slots are left out.
std::vector<std::uint8_t> BuildTextPool(ProfileImage& image);

// The whole file, with a fresh header (flag 0). Stores the text offsets in `image` as
// BuildTextPool does. Nothing when the image holds more than kMaxMacros macros or the file would
// be larger than kMaxProfileFileSize.
std::optional<std::vector<std::uint8_t>> EncodeProfileFile(ProfileImage& image);

enum class ProfileFileCheck {
    Valid,
    WrongSize,      // shorter than the fixed part or beyond kMaxProfileFileSize: no profile file
    FormatError,    // a header that is not ours
    SizeDisagrees,  // a header of ours that gives another size than the file has
};
// Judges a file of `fileSize` bytes by its first kProfileHeaderSize bytes alone, so that a file
// can be refused before the rest of it is read.
ProfileFileCheck CheckProfileHeader(std::span<const std::uint8_t, kProfileHeaderSize> header,
                                    std::uint64_t fileSize);
// CheckProfileHeader on a whole file's bytes.
ProfileFileCheck CheckProfileFile(std::span<const std::uint8_t> bytes);
// The size the header gives the whole file.
std::uint32_t DeclaredProfileFileSize(std::span<const std::uint8_t, kProfileHeaderSize> header);

// Trusts the header's macro count and pool size as far as the bytes hold them, and never
// reads beyond them: a text whose offset lies outside the pool or that does not end inside it
// is left out. Nothing when the bytes are shorter than the header says or the header counts
// more than kMaxMacros macros.
std::optional<ProfileImage> DecodeProfileFile(std::span<const std::uint8_t> bytes);

// What the keyboard could not be given faithfully: a key that plays a macro the profile does not
// hold (or one of two macros with the same id), a key code beyond the catalogue's rows (0x1FF), or
// a keyboard function beyond the byte it travels in. Nullopt when there is none; otherwise the
// first, in words, for the command-line tool.
std::optional<std::string> ProfileContentProblem(const ProfileImage& image);

}  // namespace orvantix::model
