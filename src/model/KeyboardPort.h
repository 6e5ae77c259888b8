#pragma once

#include <cstdint>
#include <span>

#include "device/DeviceInfoBlock.h"
#include "device/DeviceResult.h"
#include "device/KeyboardFacts.h"
#include "device/KeyboardReport.h"
#include "device/MemoryLayout.h"

// What the model asks of the keyboard: the memory areas it reads and writes, nothing of how
// reports travel. Only the keyboard session builds one (over the device link's command set), so
// the model never holds the link itself.
namespace orvantix::model {

using device::DeviceResult;

class KeyboardPort {
public:
    virtual DeviceResult BeginUpdate() = 0;
    virtual DeviceResult EndUpdate() = 0;
    virtual DeviceResult ReadDeviceInfo(device::DeviceInfoBlock& info) = 0;
    // Asks for `length` bytes at `offset`; always copies the answer's 56 payload bytes.
    virtual DeviceResult ReadParameters(std::uint8_t length, std::uint16_t offset,
                                        std::span<std::uint8_t, device::kPayloadSize> out) = 0;
    virtual DeviceResult WriteParameters(std::span<const std::uint8_t> bytes,
                                         std::uint16_t offset) = 0;
    virtual DeviceResult ReadKeyTable(std::uint32_t block, device::KeyTableBytes out) = 0;
    virtual DeviceResult WriteKeyTable(std::uint32_t block, device::ConstKeyTableBytes table) = 0;
    // The whole span is the area's total; an empty span sends nothing and succeeds.
    virtual DeviceResult ReadMacroArea(std::span<std::uint8_t> out) = 0;
    virtual DeviceResult WriteMacroArea(std::span<const std::uint8_t> image) = 0;
    // Colours of consecutive slots (3 bytes each) from `slot` on colour page `page`.
    virtual DeviceResult WriteKeyColours(std::span<const std::uint8_t> bytes, std::uint8_t page,
                                         std::uint16_t slot) = 0;

protected:
    ~KeyboardPort() = default;
};

// The facts' active profile; while it is unread, reads the information block and takes it into
// `facts`. -1 when the keyboard cannot tell; `read` then says why.
std::int32_t ActiveProfile(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                           DeviceResult* read = nullptr);

}  // namespace orvantix::model
