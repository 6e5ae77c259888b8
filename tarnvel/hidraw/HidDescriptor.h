#pragma once
// What a HID report descriptor declares, as far as routing reports needs it: the application
// collections and the report ids used inside each.

#include <cstdint>
#include <span>
#include <vector>

#include "tarnvel/VirtualWire.h"

namespace tarnvel::hidraw {

using vwire::Usage;

struct HidCollection {
    Usage usage{};
    // Ids in order of first declaration; all empty when the reports carry no id byte.
    std::vector<std::uint8_t> inputIds;
    std::vector<std::uint8_t> outputIds;
    std::vector<std::uint8_t> featureIds;

    bool Numbered() const;
    friend bool operator==(const HidCollection&, const HidCollection&) = default;
};

// The application collections of `descriptor`, outermost only, in order. Never reads outside
// the bytes given; stops at an item that runs past the end and returns what came before it.
std::vector<HidCollection> ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace tarnvel::hidraw
