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
inline constexpr std::uint64_t kMaxProfileFileSize = 0xFFFFFFFF;  // the header's size is 32-bit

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
// BuildTextPool does. Nothing when the image holds more than kMaxMacros macros or the file
// would outgrow the header's 32-bit size.
std::optional<std::vector<std::uint8_t>> EncodeProfileFile(ProfileImage& image);

enum class ProfileFileCheck {
    Valid,
    WrongSize,    // shorter than the fixed part, or 4 GB and more: not a profile file at all
    FormatError,  // a header that is not ours
};
// Checks the header against the file's own size limits; the header's total size is not
// compared with the real size.
ProfileFileCheck CheckProfileFile(std::span<const std::uint8_t> bytes);

// Trusts the header's macro count and pool size as far as the bytes hold them, and never
// reads beyond them: a text whose offset lies outside the pool or that does not end inside it
// is left out. Nothing when the bytes are shorter than the header says or the header counts
// more than kMaxMacros macros.
std::optional<ProfileImage> DecodeProfileFile(std::span<const std::uint8_t> bytes);

// What the keyboard could not be given faithfully: a key that plays a macro the profile does not
// hold (or one of two macros with the same id), or a key code outside the catalogue. Nullopt
// when there is none; otherwise the first, in words, for the command-line tool.
std::optional<std::string> ProfileContentProblem(const ProfileImage& image);

}  // namespace orvantix::model
