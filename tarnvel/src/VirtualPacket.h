#pragma once
// One packet on a virtual keyboard's socket: the collection number, then one report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tarnvel/VirtualWire.h"

namespace tarnvel::vwire {

inline constexpr std::size_t kMaxReport = kMaxPacket - 1;

// Report lengths a collection carries, the same in both directions.
struct ReportLimits {
    std::size_t minLength;
    std::size_t maxLength;
};

std::optional<ReportLimits> LimitsOf(Collection collection);

struct Packet {
    Collection collection;
    std::span<const std::uint8_t> report;  // points into the decoded bytes
};

// Nothing for an unknown collection number or a report length the collection does not carry.
std::optional<Packet> DecodePacket(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> EncodePacket(Collection collection,
                                                      std::span<const std::uint8_t> report);

}  // namespace tarnvel::vwire
