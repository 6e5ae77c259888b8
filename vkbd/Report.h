#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The keyboard's side of the 64-byte control report: the same layout in both directions, and the
// answer the firmware builds from a request.
namespace orvantix::vkbd {

inline constexpr std::size_t kReportSize = 64;
inline constexpr std::size_t kMaxPayload = 56;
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

inline constexpr std::uint8_t kStatusOk = 0x00;
inline constexpr std::uint8_t kStatusUnknownCommand = 0xFF;
inline constexpr std::uint8_t kStatusBadRequest = 0xFE;

using Report = std::array<std::uint8_t, kReportSize>;

// Plain sum of bytes 3..63 of a report of any size (bytes past its end count as zero).
std::uint16_t ReportSum(std::span<const std::uint8_t> report);

// Writes the report id and the sum of bytes 3..63 into bytes 0..2.
void SealReport(Report& report);

// An answer that repeats bytes 3..6 of the request (as far as it has them), carries `status`
// and no data, and is sealed.
Report StatusAnswer(std::span<const std::uint8_t> request, std::uint8_t status);

}  // namespace orvantix::vkbd
