#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvantix::device {

// The keyboard's 44-byte information block. Kept as the bytes read, so that writing it back
// (to select the active profile) keeps what the program does not interpret.
class DeviceInfoBlock {
public:
    static constexpr std::size_t kSize = 44;
    static constexpr std::size_t kEffectSlots = 32;
    // Units of the macro capacity byte.
    static constexpr std::uint32_t kMacroUnit = 128;

    DeviceInfoBlock() = default;
    explicit DeviceInfoBlock(std::span<const std::uint8_t, kSize> bytes);

    std::uint16_t FirmwareVersion() const;
    std::uint8_t ActiveProfile() const { return bytes_[kActiveProfile]; }
    std::uint32_t MacroCapacityBytes() const { return bytes_[kMacroUnits] * kMacroUnit; }
    // Effect codes the keyboard offers, 0 = empty place.
    std::span<const std::uint8_t, kEffectSlots> EffectList() const {
        return std::span<const std::uint8_t, kEffectSlots>(bytes_.data() + kEffects, kEffectSlots);
    }

    void SetActiveProfile(std::uint8_t profile) { bytes_[kActiveProfile] = profile; }

    const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }

private:
    static constexpr std::size_t kFirmwareVersion = 8;  // u16 LE
    static constexpr std::size_t kActiveProfile = 10;
    static constexpr std::size_t kMacroUnits = 11;
    static constexpr std::size_t kEffects = 12;

    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace orvantix::device
