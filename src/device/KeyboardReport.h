#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The 64-byte report exchanged with the keyboard's control collection, the same layout both ways:
// report id, 16-bit sum of bytes 3..63, command, length, offset, status, 56 payload bytes.
namespace orvantix::device {

inline constexpr std::size_t kReportSize = 64;
inline constexpr std::size_t kPayloadSize = 56;
inline constexpr std::uint8_t kReportId = 4;

namespace report_byte {
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kSumLow = 1;
inline constexpr std::size_t kSumHigh = 2;
inline constexpr std::size_t kCommand = 3;
inline constexpr std::size_t kLength = 4;
inline constexpr std::size_t kOffsetLow = 5;
inline constexpr std::size_t kOffsetHigh = 6;
inline constexpr std::size_t kStatus = 7;
inline constexpr std::size_t kPayload = 8;
}  // namespace report_byte

// Status bytes of a keyboard that refused a request.
inline constexpr std::uint8_t kStatusUnknownCommand = 0xFF;
inline constexpr std::uint8_t kStatusBadRequest = 0xFE;

using ReportBytes = std::array<std::uint8_t, kReportSize>;

struct KeyboardReport {
    std::uint8_t command = 0;
    std::uint8_t length = 0;
    std::uint16_t offset = 0;
    std::uint8_t status = 0;
    std::array<std::uint8_t, kPayloadSize> payload{};
};

// Plain sum of bytes 3..63; 61 bytes cannot exceed 15555, so 16 bits hold it.
std::uint16_t ReportSum(std::span<const std::uint8_t, kReportSize> bytes);

// Fills every field, the sum last.
ReportBytes EncodeReport(const KeyboardReport& report);

// The fields of an answer. A shorter answer reads as if zero-filled.
KeyboardReport DecodeReport(std::span<const std::uint8_t> bytes);

}  // namespace orvantix::device
