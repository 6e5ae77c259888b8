/*
 * Implements the model's keyboard port by handing each call straight to the device command set
 * held by reference. Arguments go through and the DeviceResult comes back unchanged. It adds no
 * state, checks or ordering of its own. Pairing BeginUpdate with EndUpdate and sizing the spans
 * are left to the command set and to the callers.
 */
#include "session/CommandsPort.h"

#include "device/Commands.h"

namespace orvantix::session {

DeviceResult CommandsPort::BeginUpdate() {
    return commands_.BeginUpdate();
}

DeviceResult CommandsPort::EndUpdate() {
    return commands_.EndUpdate();
}

DeviceResult CommandsPort::ReadDeviceInfo(device::DeviceInfoBlock& info) {
    return commands_.ReadDeviceInfo(info);
}

// `out` has the fixed extent device::kPayloadSize, so the caller passes a whole payload buffer
// whatever `length` asks for.
DeviceResult CommandsPort::ReadParameters(std::uint8_t length, std::uint16_t offset,
                                          std::span<std::uint8_t, device::kPayloadSize> out) {
    return commands_.ReadParameters(length, offset, out);
}

DeviceResult CommandsPort::WriteParameters(std::span<const std::uint8_t> bytes,
                                           std::uint16_t offset) {
    return commands_.WriteParameters(bytes, offset);
}

DeviceResult CommandsPort::ReadKeyTable(std::uint32_t block, device::KeyTableBytes out) {
    return commands_.ReadKeyTable(block, out);
}

DeviceResult CommandsPort::WriteKeyTable(std::uint32_t block, device::ConstKeyTableBytes table) {
    return commands_.WriteKeyTable(block, table);
}

DeviceResult CommandsPort::ReadMacroArea(std::span<std::uint8_t> out) {
    return commands_.ReadMacroArea(out);
}

DeviceResult CommandsPort::WriteMacroArea(std::span<const std::uint8_t> image) {
    return commands_.WriteMacroArea(image);
}

DeviceResult CommandsPort::WriteKeyColours(std::span<const std::uint8_t> bytes, std::uint8_t page,
                                           std::uint16_t slot) {
    return commands_.WriteKeyColours(bytes, page, slot);
}

}  // namespace orvantix::session
