#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "device/Commands.h"
#include "model/FrontEnd.h"
#include "model/KeyAssignment.h"
#include "model/KeyCatalogue.h"
#include "model/Macro.h"
#include "model/ProfileImage.h"

namespace orvantix::device {
class DeviceLink;
}

// The keyboard's own formats for key tables and the macro area, and the translation between
// them and the program's model.
namespace orvantix::model {

inline constexpr std::size_t kKeyTablePositions = 160;
inline constexpr std::size_t kDescriptorSize = 3;
inline constexpr std::uint16_t kMacroImageMagic = 0x55AA;
inline constexpr std::size_t kMacroImageHeaderSize = 16;

// The keyboard's 3-byte key function: class, a, b.
struct KeyDescriptor {
    std::uint8_t kind = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;

    bool operator==(const KeyDescriptor&) const = default;
};

using KeyTableImage = std::array<std::uint8_t, device::kKeyTableSize>;

KeyDescriptor DescriptorAt(std::span<const std::uint8_t, device::kKeyTableSize> table,
                           std::size_t position);
// 0 when the descriptor names no key.
KeyCode KeyCodeFromDescriptor(KeyDescriptor descriptor);

// The descriptor written for a slot; `defaultDescriptor` is the position's factory meaning and
// `macros` the list whose positions number the macros.
KeyDescriptor EncodeSlot(const KeyAssignment& slot, KeyDescriptor defaultDescriptor,
                         const MacroList& macros);

// One profile's key table from layer `layer` of `table`.
KeyTableImage EncodeKeyTable(const KeyAssignmentTable& table, std::size_t layer,
                             std::span<const std::uint8_t, device::kKeyTableSize> defaults,
                             const MacroList& macros);
// Clears layer `layer` and sets every slot whose position differs from its default.
void DecodeKeyTable(std::span<const std::uint8_t, device::kKeyTableSize> image,
                    std::span<const std::uint8_t, device::kKeyTableSize> defaults,
                    KeyAssignmentTable& table, std::size_t layer);

struct MacroImageSizes {
    std::size_t shortSize = 0;  // names left out
    std::size_t fullSize = 0;   // names included
};
MacroImageSizes MeasureMacroImage(const MacroList& macros);
std::vector<std::uint8_t> BuildMacroImage(const MacroList& macros, bool withNames);
// The keyboard's macro area is untrusted: anything that runs past `image` is cut. Macros
// without a stored name are called `namePrefix` followed by their 1-based position.
MacroList DecodeMacroImage(std::span<const std::uint8_t> image, std::u16string_view namePrefix);

// Writes the macro area and the active profile's key table (or all three) from `snapshot`,
// whose lock the caller holds; macro numbers are looked up in `editingCopy`. 1 when the last
// key-table write succeeded, else 0.
int WriteKeysAndMacros(device::DeviceLink& link, const ProfileCopy& snapshot,
                       const ProfileCopy& editingCopy, bool allProfiles, FrontEnd& frontEnd);

// Reads the three key tables and the macro area back into a profile image (the fourth layer
// and every slot the keyboard does not set left zero). Nothing when a read fails or the active
// profile is unknown.
std::optional<ProfileImage> ReadBackProfile(device::DeviceLink& link,
                                            std::u16string_view macroNamePrefix);

}  // namespace orvantix::model
