/*
 * Turns recorded reports into text, one line per report, each ended by a newline. A control report
 * of exactly kReportSize bytes is split into its command, offset, length and payload fields.
 * Status and consumer reports are printed as spaced hex. Any other collection value is printed as
 * its own byte, followed by the report bytes.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "vkbd/VirtualKeyboard.h"

namespace orvantix::vkbd {
namespace {

// Writes each byte as two lowercase hex digits, with the separator only between bytes. For
// example, {0x0a, 0xff} with " " gives "0a ff", and an empty span gives "".
std::string Hex(std::span<const std::uint8_t> bytes, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char text[4];
        std::snprintf(text, sizeof text, "%02x", bytes[i]);
        out += (i == 0 ? "" : separator);
        out += text;
    }
    return out;
}

std::string ControlLine(std::span<const std::uint8_t> report) {
    // The fixed byte positions below are read only from a report of full size; any other length
    // falls back to a plain dump.
    if (report.size() != kReportSize) {
        return "control " + Hex(report, " ");
    }
    const std::size_t length = report[report_byte::kLength];
    char head[40];
    std::snprintf(head, sizeof head, "cmd %02x off %02x%02x len %02zx",
                  report[report_byte::kCommand], report[report_byte::kOffsetHigh],
                  report[report_byte::kOffsetLow], length);
    std::string line = head;
    if (length > 0) {
        // At most kMaxPayload bytes are shown, whatever the length byte claims.
        line += " payload " +
                Hex(report.subspan(report_byte::kPayload, std::min(length, kMaxPayload)), "");
    }
    return line;
}

std::string TraceLine(const ReceivedReport& report) {
    switch (report.collection) {
        case Collection::Control:
            return ControlLine(report.bytes);
        case Collection::Status:
            return "status " + Hex(report.bytes, " ");
        case Collection::Consumer:
            return "consumer " + Hex(report.bytes, " ");
    }
    // Reached only for a collection value outside the three named cases.
    const std::array<std::uint8_t, 1> collection = {static_cast<std::uint8_t>(report.collection)};
    return "collection " + Hex(collection, "") + " " + Hex(report.bytes, " ");
}

}  // namespace

std::string FormatTrace(const std::vector<ReceivedReport>& reports) {
    std::string out;
    for (const ReceivedReport& report : reports) {
        out += TraceLine(report) + "\n";
    }
    return out;
}

}  // namespace orvantix::vkbd
