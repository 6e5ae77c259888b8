#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "device/DeviceResult.h"
#include "device/KeyboardFacts.h"
#include "device/MemoryLayout.h"
#include "model/KeyAssignment.h"
#include "model/KeyCatalogue.h"
#include "model/KeyboardTransfer.h"
#include "model/Macro.h"
#include "model/ProfileImage.h"

namespace orvantix::model {
class KeyboardPort;
}

// The keyboard's own formats for key tables and the macro area, and the translation between
// them and the program's model.
namespace orvantix::model {

inline constexpr std::size_t kKeyTablePositions = 160;
inline constexpr std::size_t kDescriptorSize = 3;
inline constexpr std::uint16_t kMacroImageMagic = 0x55AA;
inline constexpr std::size_t kMacroImageHeaderSize = 16;
inline constexpr std::size_t kMacroImageActionSize = 4;
// The largest macro area an information block can announce (255 units of 128 bytes); the limit
// for a keyboard whose capacity is not known.
inline constexpr std::size_t kLargestMacroArea = 255 * 128;
// The delay field of a macro action: 12 bits of 10 ms.
inline constexpr std::uint32_t kMacroDelayUnitMs = 10;
inline constexpr std::uint32_t kMaxMacroDelayUnits = 0x0FFF;

// Descriptor classes and the sub-kinds (byte a) the program writes and reads.
namespace descriptor {
inline constexpr std::uint8_t kNothing = 0;
inline constexpr std::uint8_t kMouse = 1;
inline constexpr std::uint8_t kKeyboard = 2;
inline constexpr std::uint8_t kConsumer = 3;
inline constexpr std::uint8_t kSystem = 4;
inline constexpr std::uint8_t kMacro = 5;
inline constexpr std::uint8_t kGKey = 6;

inline constexpr std::uint8_t kMouseButton = 1;
inline constexpr std::uint8_t kMouseWheel = 5;
inline constexpr std::uint8_t kModifier = 1;
inline constexpr std::uint8_t kKeyUsage = 2;
inline constexpr std::uint8_t kPlayMacro = 1;
inline constexpr std::uint8_t kStopMacro = 2;
inline constexpr std::uint8_t kKeyboardFunction = 5;
inline constexpr std::uint8_t kGKeyFunction = 0xA2;
}  // namespace descriptor

// The keyboard's 3-byte key function: class, a, b.
struct KeyDescriptor {
    std::uint8_t kind = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;

    bool operator==(const KeyDescriptor&) const = default;
};

KeyDescriptor DescriptorAt(std::span<const std::uint8_t, device::kKeyTableSize> table,
                           std::size_t position);
// 0 when the descriptor names no key.
KeyCode KeyCodeFromDescriptor(KeyDescriptor descriptor);

// The descriptor written for a slot; `defaultDescriptor` is the position's factory meaning and
// `macros` the list whose positions number the macros. Power, Sleep and Wake assigned to a key
// are written as system controls (class 4), as macro steps send them.
KeyDescriptor EncodeSlot(const KeyAssignment& slot, KeyDescriptor defaultDescriptor,
                         const MacroList& macros);

// One profile's key table from layer `layer` of `table`.
KeyTableImage EncodeKeyTable(const KeyAssignmentTable& table, std::size_t layer,
                             std::span<const std::uint8_t, device::kKeyTableSize> defaults,
                             const MacroList& macros);
// Clears layer `layer` and sets every slot whose position differs from its default; a system
// control (class 4) reads back as its key.
void DecodeKeyTable(std::span<const std::uint8_t, device::kKeyTableSize> image,
                    std::span<const std::uint8_t, device::kKeyTableSize> defaults,
                    KeyAssignmentTable& table, std::size_t layer);

// One macro step as a 4-byte action of the macro area: a word with the delay (cut to
// kMaxMacroDelayUnits), the class and the press bit, then descriptor bytes a and b.
std::array<std::uint8_t, kMacroImageActionSize> EncodeMacroStep(const MacroAction& step);
MacroAction DecodeMacroStep(std::span<const std::uint8_t, kMacroImageActionSize> action);

struct MacroImageSizes {
    std::size_t shortSize = 0;  // names left out
    std::size_t fullSize = 0;   // names included
};
MacroImageSizes MeasureMacroImage(const MacroList& macros);
// Empty when the image would not fit its 16-bit size field; callers measure first.
std::vector<std::uint8_t> BuildMacroImage(const MacroList& macros, bool withNames);
// The keyboard's macro area is untrusted: the stated size, the count, offsets, step counts and
// names are cut to what `image` holds; at most kMaxMacros macros of kMaxMacroSteps steps and
// names of kMaxMacroNameChars. Macro k gets id k + 1; one without a stored name is called
// `namePrefix` followed by k + 1; a repeat count of 0 reads as 1.
MacroList DecodeMacroImage(std::span<const std::uint8_t> image, std::u16string_view namePrefix);

// A key of an onboard profile that the keyboard cannot hold as the profile gives it.
struct UnheldKey {
    std::size_t layer = 0;
    std::uint16_t slot = 0;
    KeyAssignment assignment;
    // On the keyboard it does nothing; otherwise it keeps its factory meaning.
    bool doesNothing = false;

    bool operator==(const UnheldKey&) const = default;
};
// The keys with a place on the keyboard, in the onboard layers, that a write would not give what
// `table` says: a launched program or a text block (the keyboard has neither), a key code that
// names no key the keyboard can send, a multimedia entry beyond the list, a kind of assignment
// the program does not know.
std::vector<UnheldKey> KeysTheKeyboardCannotHold(
    const KeyAssignmentTable& table, std::span<const std::uint8_t, device::kKeyTableSize> defaults);

// The profile a read-back of `contents` gives (see ReadBackProfile).
ProfileImage DecodeKeyboardContents(const KeyboardContents& contents,
                                    std::span<const std::uint8_t, device::kKeyTableSize> defaults,
                                    std::u16string_view macroNamePrefix);

// How a write of keys and macros is made.
struct WriteChecks {
    // Reads back the blocks written and compares them byte for byte with what was sent.
    bool verify = true;
    // What the keyboard is known to hold, when it is: blocks it already holds are not sent. Updated
    // with the blocks read back when verifying; reset when the write was not checked, failed
    // before that could be known, or the macro area's header no longer reads as it says.
    std::optional<KeyboardContents>* contents = nullptr;
};

// Writes the macro area and the active profile's key table (or all three) from `snapshot`,
// whose macro list numbers the macros; takes the snapshot's lock for the whole write. Fails
// with MacrosTooLong, writing nothing, when the macros do not fit even without names; leaves the
// names out (and says so in the result) when only they do not fit. Writes nothing when the active
// profile is wanted and cannot be read, or when the keyboard was not read at its arrival. A refused
// command does not stop the sequence; one that cannot be reached ends it. The result names the
// first step that failed; a block the keyboard did not keep is KeyTableNotKept or MacroAreaNotKept.
// With `checks.contents` known, only the blocks that differ from it are sent (nothing at all, and
// nothingSent, when none does) and checked; unknown, every block is.
TransferResult WriteKeysAndMacros(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                                  const ProfileCopy& snapshot, bool allProfiles,
                                  WriteChecks checks = {});

// Writes one key table alone in its own begin/end group, checked as WriteKeysAndMacros checks;
// with `checks.contents` known and holding `table` already, nothing is sent (nothingSent).
TransferResult WriteKeyTableAlone(KeyboardPort& keyboard, std::uint32_t profile,
                                  const KeyTableImage& table, WriteChecks checks = {});

struct ReadBackResult {
    TransferResult transfer;
    // Meaningful only when transfer.Ok().
    ProfileImage profile;
    KeyboardContents contents;
};

// Reads the three key tables and the macro area back into a profile image (the fourth layer
// and every slot the keyboard does not set left fresh, no texts). The macro area is read as far
// as its header says, never beyond the keyboard's capacity (kLargestMacroArea when unknown).
// Stops at the first failed read; fails at once when the keyboard was not read at its arrival or
// the active profile is unknown.
ReadBackResult ReadBackProfile(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                               std::u16string_view macroNamePrefix);
// The three key tables and the macro area as ReadBackProfile reads them, without asking which
// profile is active: what a backup holds.
TransferResult ReadKeyboardBlocks(KeyboardPort& keyboard, const device::KeyboardFacts& facts,
                                  KeyboardContents& contents);

}  // namespace orvantix::model
