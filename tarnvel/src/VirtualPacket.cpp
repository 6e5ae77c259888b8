/*
 * Converts between a report and its socket packet, which is one collection-number byte followed by
 * the report. Both directions reject a collection missing from kRules and a report length outside
 * that collection's limits, so a packet that decodes would also encode.
 */
#include "VirtualPacket.h"

#include <array>

namespace tarnvel::vwire {
namespace {

struct CollectionRule {
    Collection collection;
    ReportLimits limits;
};

// Control reports are whole 64-byte command reports; a consumer report holds at least its
// 16-bit code.
constexpr std::array<CollectionRule, 3> kRules{{
    {Collection::Control, {64, kMaxReport}},
    {Collection::Consumer, {2, kMaxReport}},
    {Collection::Status, {1, kMaxReport}},
}};

// An unknown collection fails as surely as a bad length; for example, a 63-byte Control report is
// refused because Control needs at least 64.
bool Fits(Collection collection, std::size_t length) {
    const auto limits = LimitsOf(collection);
    return limits && length >= limits->minLength && length <= limits->maxLength;
}

}  // namespace

std::optional<ReportLimits> LimitsOf(Collection collection) {
    for (const CollectionRule& rule : kRules) {
        if (rule.collection == collection) {
            return rule.limits;
        }
    }
    return std::nullopt;
}

std::optional<Packet> DecodePacket(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    // Any byte is cast, and an unknown number simply matches no rule in Fits.
    const auto collection = static_cast<Collection>(bytes[0]);
    // The report aliases the caller's bytes, so the returned packet is valid only while they are.
    const auto report = bytes.subspan(1);
    if (!Fits(collection, report.size())) {
        return std::nullopt;
    }
    return Packet{collection, report};
}

std::optional<std::vector<std::uint8_t>> EncodePacket(Collection collection,
                                                      std::span<const std::uint8_t> report) {
    if (!Fits(collection, report.size())) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> packet;
    packet.reserve(report.size() + 1);
    packet.push_back(static_cast<std::uint8_t>(collection));
    packet.insert(packet.end(), report.begin(), report.end());
    return packet;
}

}  // namespace tarnvel::vwire
