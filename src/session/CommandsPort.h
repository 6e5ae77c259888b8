/*
 * Declares the adapter through which the model reaches the keyboard over device::Commands. It
 * overrides every KeyboardPort operation and keeps only a reference to the command set. Commands
 * is only forward-declared, so this header needs no device include.
 */
#pragma once

#include "model/KeyboardPort.h"

namespace orvantix::device {
class Commands;
}

namespace orvantix::session {

using device::DeviceResult;

// The model's way to the keyboard, over the device link's command set.
class CommandsPort final : public model::KeyboardPort {
public:
    // Only the reference is kept. The command set must outlive the port, which KeyboardSession's
    // destructor keeps by resetting the port before the link whose Device() it was built over.
    explicit CommandsPort(device::Commands& commands) : commands_(commands) {}

    DeviceResult BeginUpdate() override;
    DeviceResult EndUpdate() override;
    DeviceResult ReadDeviceInfo(device::DeviceInfoBlock& info) override;
    DeviceResult ReadParameters(std::uint8_t length, std::uint16_t offset,
                                std::span<std::uint8_t, device::kPayloadSize> out) override;
    DeviceResult WriteParameters(std::span<const std::uint8_t> bytes,
                                 std::uint16_t offset) override;
    DeviceResult ReadKeyTable(std::uint32_t block, device::KeyTableBytes out) override;
    DeviceResult WriteKeyTable(std::uint32_t block, device::ConstKeyTableBytes table) override;
    DeviceResult ReadMacroArea(std::span<std::uint8_t> out) override;
    DeviceResult WriteMacroArea(std::span<const std::uint8_t> image) override;
    DeviceResult WriteKeyColours(std::span<const std::uint8_t> bytes, std::uint8_t page,
                                 std::uint16_t slot) override;

private:
    device::Commands& commands_;
};

}  // namespace orvantix::session
