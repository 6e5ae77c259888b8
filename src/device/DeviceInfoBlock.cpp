/*
 * Keeps the keyboard's information block as raw bytes and decodes its little-endian firmware
 * version.
 */
#include "device/DeviceInfoBlock.h"

#include <algorithm>

namespace orvantix::device {

DeviceInfoBlock::DeviceInfoBlock(std::span<const std::uint8_t, kSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

std::uint16_t DeviceInfoBlock::FirmwareVersion() const {
    // Bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes_[kFirmwareVersion] | bytes_[kFirmwareVersion + 1] << 8);
}

}  // namespace orvantix::device
