#pragma once
// Finding hidraw nodes and the keyboards they belong to by reading sysfs, so that enumeration
// works with or without a udev daemon.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HidDescriptor.h"

namespace tarnvel::hidraw {

struct HidId {
    std::uint16_t bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    friend bool operator==(const HidId&, const HidId&) = default;
};

// The ids in the HID_ID line of a HID device's uevent text ("HID_ID=0003:00000C45:0000672E").
std::optional<HidId> ParseHidId(std::string_view uevent);

struct NodeInfo {
    std::string name;                 // "hidraw3"
    std::filesystem::path devNode;    // <devRoot>/hidraw3
    std::filesystem::path sysfsNode;  // resolved node folder; unique per plug-in
    std::vector<HidCollection> collections;
};

struct KeyboardInfo {
    HidId id;
    // What the nodes share: the USB device's folder, or for a HID device outside USB (uhid,
    // Bluetooth) the physical path its driver gave, without the interface part, and its unique id.
    std::string physicalDevice;
    std::vector<NodeInfo> nodes;  // ordered by name
};

// True when a node with these collections may be opened: it declares one of `wanted` and nothing
// through which the user types or points. Whoever opens a node reads every report it carries, so
// a configurator must never hold the keyboard's typing interface.
bool MayOpen(std::span<const HidCollection> collections, std::span<const Usage> wanted);

// Every keyboard with this vendor and product id under <sysfsRoot>/class/hidraw, the nodes of
// one physical device grouped into one keyboard, ordered by device. Only nodes that MayOpen
// with `wanted` are kept; nodes whose uevent or report descriptor cannot be read are left out.
std::vector<KeyboardInfo> ScanKeyboards(const std::filesystem::path& sysfsRoot,
                                        const std::filesystem::path& devRoot, std::uint16_t vendor,
                                        std::uint16_t product, std::span<const Usage> wanted);

}  // namespace tarnvel::hidraw
