/*
 * Builds and seals the firmware's control reports. StatusAnswer zeroes a report, copies the
 * request's command, length and offset, sets the status, and seals last so that the sum also
 * covers the status byte.
 */
#include "vkbd/Report.h"

#include <algorithm>

namespace orvantix::vkbd {

std::uint16_t ReportSum(std::span<const std::uint8_t> report) {
    std::uint16_t sum = 0;
    const std::size_t end = std::min(report.size(), kReportSize);
    for (std::size_t i = report_byte::kCommand; i < end; ++i) {
        // The cast wraps each addition modulo 65536. Bytes 0 to 2 lie outside the sum, so writing
        // the id and sum into them leaves the sum unchanged.
        sum = static_cast<std::uint16_t>(sum + report[i]);
    }
    return sum;
}

void SealReport(Report& report) {
    const std::uint16_t sum = ReportSum(report);
    report[report_byte::kId] = kReportId;
    report[report_byte::kSumLow] = static_cast<std::uint8_t>(sum & 0xFF);
    report[report_byte::kSumHigh] = static_cast<std::uint8_t>(sum >> 8);
}

Report StatusAnswer(std::span<const std::uint8_t> request, std::uint8_t status) {
    Report answer{};
    for (std::size_t i = report_byte::kCommand; i <= report_byte::kOffsetHigh && i < request.size();
         ++i) {
        answer[i] = request[i];
    }
    answer[report_byte::kStatus] = status;
    SealReport(answer);
    return answer;
}

}  // namespace orvantix::vkbd
