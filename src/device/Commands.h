#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "device/DeviceInfoBlock.h"
#include "device/DeviceResult.h"
#include "device/DeviceTimings.h"
#include "device/KeyboardReport.h"
#include "device/MemoryLayout.h"

// The keyboard's command set: one function per command, long areas moved in 56-byte chunks.
namespace orvantix::device {

class Transport;

namespace command {
inline constexpr std::uint8_t kBeginUpdate = 1;
inline constexpr std::uint8_t kEndUpdate = 2;
inline constexpr std::uint8_t kReadInfo = 3;
inline constexpr std::uint8_t kWriteInfo = 4;
inline constexpr std::uint8_t kReadParameters = 5;
inline constexpr std::uint8_t kWriteParameters = 6;
inline constexpr std::uint8_t kReadKeyTable = 7;
inline constexpr std::uint8_t kWriteKeyTable = 8;
inline constexpr std::uint8_t kReadMacros = 9;
inline constexpr std::uint8_t kWriteMacros = 10;
inline constexpr std::uint8_t kReadDefaultKeyTable = 15;
inline constexpr std::uint8_t kWriteKeyColours = 17;
}  // namespace command

class Commands {
public:
    explicit Commands(Transport& transport, CommandTimings timings = {});

    DeviceResult BeginUpdate();
    DeviceResult EndUpdate();

    DeviceResult ReadDeviceInfo(DeviceInfoBlock& info);
    DeviceResult WriteDeviceInfo(const DeviceInfoBlock& info);

    // Asks for `length` bytes at `offset`; always copies the answer's 56 payload bytes.
    DeviceResult ReadParameters(std::uint8_t length, std::uint16_t offset,
                                std::span<std::uint8_t, kPayloadSize> out);
    DeviceResult WriteParameters(std::span<const std::uint8_t> bytes, std::uint16_t offset);

    // Block 3 or more gives kBadBlock with nothing sent.
    DeviceResult ReadKeyTable(std::uint32_t block, KeyTableBytes out);
    DeviceResult WriteKeyTable(std::uint32_t block, ConstKeyTableBytes table);
    DeviceResult ReadDefaultKeyTable(KeyTableBytes out);

    // The whole span is the area's total; an empty span sends nothing and succeeds.
    DeviceResult ReadMacroArea(std::span<std::uint8_t> out);
    DeviceResult WriteMacroArea(std::span<const std::uint8_t> image);

    // Colours of consecutive slots (3 bytes each) from `slot` on colour page `page`.
    DeviceResult WriteKeyColours(std::span<const std::uint8_t> bytes, std::uint8_t page,
                                 std::uint16_t slot);

    // Whether a command that changes what the keyboard holds was sent (or tried) since the last
    // call; the link counts such writes for the other programs that share the keyboard.
    bool TakeChangesSent() { return std::exchange(changesSent_, false); }

private:
    DeviceResult Exchange(const KeyboardReport& request, KeyboardReport* answer = nullptr);
    DeviceResult ReadArea(std::uint8_t command, std::uint32_t base, std::span<std::uint8_t> out);
    DeviceResult WriteArea(std::uint8_t command, std::uint32_t base,
                           std::span<const std::uint8_t> bytes);

    Transport& transport_;
    const CommandTimings timings_;
    bool changesSent_ = false;
};

}  // namespace orvantix::device
