/*
 * Packs a KeyboardReport into the 64-byte layout and unpacks answers back, with the sum covering
 * the command byte through the last byte.
 */
#include "device/KeyboardReport.h"

#include <algorithm>

namespace orvantix::device {

std::uint16_t ReportSum(std::span<const std::uint8_t, kReportSize> bytes) {
    std::uint16_t sum = 0;
    // Starts at the command byte, so the id and both sum bytes lie outside the sum; the cast wraps
    // at 16 bits.
    for (std::size_t i = report_byte::kCommand; i < kReportSize; ++i) {
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    }
    return sum;
}

ReportBytes EncodeReport(const KeyboardReport& report) {
    ReportBytes bytes{};
    bytes[report_byte::kId] = kReportId;
    bytes[report_byte::kCommand] = report.command;
    bytes[report_byte::kLength] = report.length;
    // The offset goes low byte first: 0x0123 puts 0x23 at byte 5 and 0x01 at byte 6.
    bytes[report_byte::kOffsetLow] = static_cast<std::uint8_t>(report.offset & 0xFF);
    bytes[report_byte::kOffsetHigh] = static_cast<std::uint8_t>(report.offset >> 8);
    bytes[report_byte::kStatus] = report.status;
    std::copy(report.payload.begin(), report.payload.end(), bytes.begin() + report_byte::kPayload);
    // Computed only after the payload is copied, since the payload lies inside the summed range.
    const std::uint16_t sum = ReportSum(bytes);
    bytes[report_byte::kSumLow] = static_cast<std::uint8_t>(sum & 0xFF);
    bytes[report_byte::kSumHigh] = static_cast<std::uint8_t>(sum >> 8);
    return bytes;
}

KeyboardReport DecodeReport(std::span<const std::uint8_t> bytes) {
    ReportBytes full{};
    // Longer input is cut at 64 bytes and shorter input leaves the rest zero; the id and sum bytes
    // are not read back.
    std::copy_n(bytes.begin(), std::min(bytes.size(), kReportSize), full.begin());
    KeyboardReport report;
    report.command = full[report_byte::kCommand];
    report.length = full[report_byte::kLength];
    report.offset = static_cast<std::uint16_t>(full[report_byte::kOffsetLow] |
                                               full[report_byte::kOffsetHigh] << 8);
    report.status = full[report_byte::kStatus];
    std::copy_n(full.begin() + report_byte::kPayload, kPayloadSize, report.payload.begin());
    return report;
}

}  // namespace orvantix::device
