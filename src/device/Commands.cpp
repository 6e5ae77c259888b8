/*
 * Carries out keyboard operations as request/answer report exchanges over a Transport. Every
 * operation passes through Exchange, which sends one encoded report, turns the keyboard's two
 * refusal status bytes into results, decodes the answer, and marks changesSent_ when a command
 * that alters the keyboard's contents goes out. Key tables, the macro area, parameters and key
 * colours are moved by ReadArea and WriteArea in payload-sized chunks at rising 16-bit offsets.
 * These stop at the first failing chunk. EndUpdate waits the configured pause before sending.
 */
#include "device/Commands.h"

#include <algorithm>
#include <array>
#include <thread>

#include "device/Transport.h"

namespace orvantix::device {

namespace {

// Offsets travel as 16 bits; an area that would run past them cannot be addressed.
constexpr std::uint32_t kAddressable = 0x10000;

// The commands that change what the keyboard holds; Begin and End only frame them.
constexpr std::array kChangingCommands = {command::kWriteInfo, command::kWriteParameters,
                                          command::kWriteKeyTable, command::kWriteMacros,
                                          command::kWriteKeyColours};

// The end of the area may touch but not pass 0x10000. For example, base 0xFF80 with 0x80 bytes is
// accepted, while 0x81 bytes is refused before anything is sent.
bool Addressable(std::uint32_t base, std::size_t total) {
    return total <= kAddressable && base + total <= kAddressable;
}

}  // namespace

Commands::Commands(Transport& transport, CommandTimings timings)
    : transport_(transport), timings_(timings) {}

// changesSent_ is set before sending, so it stays true even when the send or the keyboard's answer
// fails. The status byte is read from the zero-filled buffer, but only the received bytes are
// decoded. On a refusal, answer is left untouched.
DeviceResult Commands::Exchange(const KeyboardReport& request, KeyboardReport* answer) {
    if (std::ranges::find(kChangingCommands, request.command) != kChangingCommands.end()) {
        changesSent_ = true;
    }
    ReportBytes answerBytes{};
    std::size_t received = 0;
    const DeviceResult sent = transport_.SendAndWait(EncodeReport(request), answerBytes, received);
    if (sent != result::kOk) {
        return sent;
    }
    const std::uint8_t status = answerBytes[report_byte::kStatus];
    if (status == kStatusUnknownCommand) {
        return result::kRefusedFF;
    }
    if (status == kStatusBadRequest) {
        return result::kRefusedFE;
    }
    if (answer != nullptr) {
        *answer = DecodeReport(std::span<const std::uint8_t>(answerBytes.data(), received));
    }
    return result::kOk;
}

DeviceResult Commands::BeginUpdate() {
    return Exchange({.command = command::kBeginUpdate});
}

DeviceResult Commands::EndUpdate() {
    // The pause comes before the End command is sent, not after it.
    std::this_thread::sleep_for(timings_.endUpdatePause);
    return Exchange({.command = command::kEndUpdate});
}

// info keeps its old contents unless the exchange succeeds.
DeviceResult Commands::ReadDeviceInfo(DeviceInfoBlock& info) {
    KeyboardReport answer;
    const DeviceResult r =
        Exchange({.command = command::kReadInfo, .length = DeviceInfoBlock::kSize}, &answer);
    if (r == result::kOk) {
        info = DeviceInfoBlock(std::span<const std::uint8_t, DeviceInfoBlock::kSize>(
            answer.payload.data(), DeviceInfoBlock::kSize));
    }
    return r;
}

DeviceResult Commands::WriteDeviceInfo(const DeviceInfoBlock& info) {
    KeyboardReport request{.command = command::kWriteInfo, .length = DeviceInfoBlock::kSize};
    std::copy(info.Bytes().begin(), info.Bytes().end(), request.payload.begin());
    return Exchange(request);
}

// A single exchange whatever the length. The whole answer payload is copied, not just length
// bytes, and out is unchanged on failure.
DeviceResult Commands::ReadParameters(std::uint8_t length, std::uint16_t offset,
                                      std::span<std::uint8_t, kPayloadSize> out) {
    KeyboardReport answer;
    const DeviceResult r = Exchange(
        {.command = command::kReadParameters, .length = length, .offset = offset}, &answer);
    if (r == result::kOk) {
        std::copy(answer.payload.begin(), answer.payload.end(), out.begin());
    }
    return r;
}

DeviceResult Commands::WriteParameters(std::span<const std::uint8_t> bytes, std::uint16_t offset) {
    return WriteArea(command::kWriteParameters, offset, bytes);
}

// An out-of-range block is refused with kBadBlock before its offset is computed or anything is
// sent.
DeviceResult Commands::ReadKeyTable(std::uint32_t block, KeyTableBytes out) {
    if (block >= kKeyTableBlocks) {
        return result::kBadBlock;
    }
    return ReadArea(command::kReadKeyTable, block * kBlockStride, out);
}

DeviceResult Commands::WriteKeyTable(std::uint32_t block, ConstKeyTableBytes table) {
    if (block >= kKeyTableBlocks) {
        return result::kBadBlock;
    }
    return WriteArea(command::kWriteKeyTable, block * kBlockStride, table);
}

// The default table has no block number and is read from offset 0.
DeviceResult Commands::ReadDefaultKeyTable(KeyTableBytes out) {
    return ReadArea(command::kReadDefaultKeyTable, 0, out);
}

DeviceResult Commands::ReadMacroArea(std::span<std::uint8_t> out) {
    return ReadArea(command::kReadMacros, 0, out);
}

DeviceResult Commands::WriteMacroArea(std::span<const std::uint8_t> image) {
    return WriteArea(command::kWriteMacros, 0, image);
}

// Each slot takes three bytes after its page's base. For example, page 1 slot 2 starts at
// kBlockStride + 6.
DeviceResult Commands::WriteKeyColours(std::span<const std::uint8_t> bytes, std::uint8_t page,
                                       std::uint16_t slot) {
    constexpr std::uint32_t kBytesPerSlot = 3;
    return WriteArea(command::kWriteKeyColours, page * kBlockStride + slot * kBytesPerSlot, bytes);
}

// Each chunk is the smaller of a full payload and what remains, so an area of two and a half
// payloads goes as two full chunks and one half chunk. An empty span sends nothing and returns
// kOk.
DeviceResult Commands::ReadArea(std::uint8_t command, std::uint32_t base,
                                std::span<std::uint8_t> out) {
    if (!Addressable(base, out.size())) {
        return result::kSendRefused;
    }
    for (std::size_t position = 0; position < out.size(); position += kPayloadSize) {
        const auto chunk = static_cast<std::uint8_t>(std::min(kPayloadSize, out.size() - position));
        KeyboardReport answer;
        const DeviceResult r = Exchange({.command = command,
                                         .length = chunk,
                                         .offset = static_cast<std::uint16_t>(base + position)},
                                        &answer);
        if (r != result::kOk) {
            return r;
        }
        // Only the chunk's bytes are copied. When a later chunk fails, out keeps the chunks
        // already read.
        std::copy_n(answer.payload.begin(), chunk, out.begin() + position);
    }
    return result::kOk;
}

// Chunks follow the same rule as ReadArea. If a chunk fails, the chunks already sent stay written
// on the keyboard, and nothing is undone.
DeviceResult Commands::WriteArea(std::uint8_t command, std::uint32_t base,
                                 std::span<const std::uint8_t> bytes) {
    if (!Addressable(base, bytes.size())) {
        return result::kSendRefused;
    }
    for (std::size_t position = 0; position < bytes.size(); position += kPayloadSize) {
        const auto chunk =
            static_cast<std::uint8_t>(std::min(kPayloadSize, bytes.size() - position));
        KeyboardReport request{.command = command,
                               .length = chunk,
                               .offset = static_cast<std::uint16_t>(base + position)};
        std::copy_n(bytes.begin() + position, chunk, request.payload.begin());
        if (const DeviceResult r = Exchange(request); r != result::kOk) {
            return r;
        }
    }
    return result::kOk;
}

}  // namespace orvantix::device
