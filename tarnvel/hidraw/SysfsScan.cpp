/*
 * Finds hidraw nodes by walking <sysfsRoot>/class/hidraw and groups them into keyboards. For each
 * entry, ScanNode resolves the HID device folder, reads its uevent and report descriptor with a
 * size cap, parses HID_ID, derives a key for the physical device, and parses the collections. Any
 * failure along the way skips that node silently. ScanKeyboards keeps only nodes with the given
 * vendor and product that MayOpen allows, and groups them in a map keyed by the physical-device
 * string. The result is therefore ordered by that key, with each keyboard's nodes sorted by name.
 */
#include "SysfsScan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <limits>
#include <map>
#include <system_error>

namespace tarnvel::hidraw {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHidIdKey = "HID_ID=";
constexpr std::string_view kHidPhysKey = "HID_PHYS=";
constexpr std::string_view kHidUniqKey = "HID_UNIQ=";
// Drivers end a HID device's physical path with the interface it sits on ("usb-...-1/input2").
constexpr std::string_view kInterfaceSuffix = "/input";
// Far above the largest descriptor the kernel accepts (4096 bytes); a longer file is no
// descriptor.
constexpr std::size_t kMaxSysfsFile = 64 * 1024;
// Present in a USB interface folder: a HID device on a USB keyboard sits on an interface, and
// the keyboard's collections may be spread over several interfaces of one USB device.
constexpr std::string_view kUsbInterfaceMarker = "bInterfaceNumber";

// Gives nothing when the file cannot be opened or grows past kMaxSysfsFile. An empty file gives an
// empty string.
std::optional<std::string> ReadSmallFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[4096];
    // The final partial chunk fails read() but still has gcount() > 0, so it is appended before
    // the loop ends.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxSysfsFile) {
            return std::nullopt;
        }
    }
    return bytes;
}

template <typename Value>
std::optional<Value> ParseHex(std::string_view text) {
    // Parses into unsigned long and then checks the range of Value. With uint16_t, "0000672E"
    // gives 0x672E, while "00010000" is too large and gives nothing. A "0x" prefix or any trailing
    // character fails the stop != end test.
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    if (text.empty() || error != std::errc() || stop != end ||
        value > std::numeric_limits<Value>::max()) {
        return std::nullopt;
    }
    return static_cast<Value>(value);
}

// Matches the key only at the start of a line and returns the rest of that line without its
// newline. A last line with no newline is still checked.
std::optional<std::string_view> FindLine(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        if (line.starts_with(key)) {
            return line.substr(key.size());
        }
        if (newline == std::string_view::npos) {
            break;
        }
        text.remove_prefix(newline + 1);
    }
    return std::nullopt;
}

// Only the last "/input" counts, and only when it is followed by digits alone. Example:
// "usb-x-1/input2" becomes "usb-x-1", while "usb-x-1/input2a" is returned unchanged.
std::string_view WithoutInterface(std::string_view phys) {
    const std::size_t at = phys.rfind(kInterfaceSuffix);
    if (at == std::string_view::npos) {
        return phys;
    }
    const std::string_view number = phys.substr(at + kInterfaceSuffix.size());
    const bool digits = !number.empty() && std::all_of(number.begin(), number.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    return digits ? phys.substr(0, at) : phys;
}

// The USB device for a HID device on a USB interface. Outside USB the parent folder says nothing
// (every uhid device hangs below one misc device), but the physical path the driver gave does:
// the interfaces of one device share it up to their interface number. A device without one
// stands alone.
std::string PhysicalDevice(const fs::path& hidDevice, std::string_view uevent) {
    const fs::path parent = hidDevice.parent_path();
    std::error_code error;
    if (fs::exists(parent / kUsbInterfaceMarker, error)) {
        // The grandparent is the USB device folder, which every interface of that device shares.
        return parent.parent_path().string();
    }
    const std::string_view phys = FindLine(uevent, kHidPhysKey).value_or("");
    if (phys.empty()) {
        // With no usable HID_PHYS, the device's own folder is its key, so its nodes form a
        // keyboard of their own.
        return hidDevice.string();
    }
    const std::string_view uniq = FindLine(uevent, kHidUniqKey).value_or("");
    // Canonical folder keys begin with "/", so the "phys:" prefix cannot collide with them.
    // HID_UNIQ keeps apart two devices whose physical path is the same.
    return "phys:" + std::string(WithoutInterface(phys)) + "\n" + std::string(uniq);
}

bool IsUserInput(Usage usage) {
    constexpr std::uint16_t kGenericDesktop = 0x01;
    constexpr std::array<std::uint16_t, 4> kTypingOrPointing{0x01, 0x02, 0x06, 0x07};
    // A collection matches only on the Generic Desktop page and only with one of the listed
    // usages.
    return usage.page == kGenericDesktop &&
           std::find(kTypingOrPointing.begin(), kTypingOrPointing.end(), usage.usage) !=
               kTypingOrPointing.end();
}

struct ScannedNode {
    HidId id;
    std::string physicalDevice;
    NodeInfo node;
};

std::optional<ScannedNode> ScanNode(const fs::path& classEntry, const fs::path& devRoot) {
    std::error_code error;
    // The class entry is a link. If either it or its "device" link cannot be resolved, the node is
    // skipped.
    const fs::path sysfsNode = fs::canonical(classEntry, error);
    const fs::path hidDevice = error ? fs::path() : fs::canonical(classEntry / "device", error);
    if (error) {
        return std::nullopt;
    }
    const std::optional<std::string> uevent = ReadSmallFile(hidDevice / "uevent");
    const std::optional<std::string> descriptor = ReadSmallFile(hidDevice / "report_descriptor");
    if (!uevent || !descriptor) {
        return std::nullopt;
    }
    const std::optional<HidId> id = ParseHidId(*uevent);
    if (!id) {
        return std::nullopt;
    }
    const std::string name = classEntry.filename().string();
    std::vector<std::uint8_t> bytes(descriptor->begin(), descriptor->end());
    return ScannedNode{*id, PhysicalDevice(hidDevice, *uevent),
                       NodeInfo{name, devRoot / name, sysfsNode, ParseReportDescriptor(bytes)}};
}

}  // namespace

// Gives false when `wanted` is empty. A node that declares any user-input collection is refused
// even if it also declares a wanted one.
bool MayOpen(std::span<const HidCollection> collections, std::span<const Usage> wanted) {
    const auto declares = [&](Usage usage) {
        return std::any_of(collections.begin(), collections.end(),
                           [&](const HidCollection& c) { return c.usage == usage; });
    };
    return std::any_of(wanted.begin(), wanted.end(), declares) &&
           std::none_of(collections.begin(), collections.end(),
                        [](const HidCollection& c) { return IsUserInput(c.usage); });
}

// Exactly three colon-separated hex fields are accepted. Every field except the last must end at a
// colon, and the last must contain none. Example: "0003:00000C45:0000672E" gives bus 0x3, vendor
// 0xC45 and product 0x672E. "0003:0C45" fails at the second field, and a fourth field fails at the
// third.
std::optional<HidId> ParseHidId(std::string_view uevent) {
    std::optional<std::string_view> rest = FindLine(uevent, kHidIdKey);
    if (!rest) {
        return std::nullopt;
    }
    std::array<std::optional<std::uint16_t>, 3> fields;  // bus, vendor, product
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        const std::size_t colon = rest->find(':');
        if (last != (colon == std::string_view::npos)) {
            return std::nullopt;
        }
        fields[i] = ParseHex<std::uint16_t>(rest->substr(0, colon));
        rest->remove_prefix(last ? rest->size() : colon + 1);
    }
    // Set when a field is empty, not hex, or above 0xFFFF.
    if (!fields[0] || !fields[1] || !fields[2]) {
        return std::nullopt;
    }
    return HidId{*fields[0], *fields[1], *fields[2]};
}

std::vector<KeyboardInfo> ScanKeyboards(const fs::path& sysfsRoot, const fs::path& devRoot,
                                        std::uint16_t vendor, std::uint16_t product,
                                        std::span<const Usage> wanted) {
    std::map<std::string, KeyboardInfo> byDevice;
    std::error_code error;
    // With the error_code overload, a missing folder leaves the loop empty and the result empty
    // instead of throwing.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(sysfsRoot / "class" / "hidraw", error)) {
        std::optional<ScannedNode> scanned = ScanNode(entry.path(), devRoot);
        if (!scanned || scanned->id.vendor != vendor || scanned->id.product != product ||
            !MayOpen(scanned->node.collections, wanted)) {
            continue;
        }
        // operator[] creates the keyboard when its first node is found, and every later node of
        // the same device is appended to it.
        KeyboardInfo& keyboard = byDevice[scanned->physicalDevice];
        keyboard.id = scanned->id;
        keyboard.physicalDevice = scanned->physicalDevice;
        keyboard.nodes.push_back(std::move(scanned->node));
    }
    std::vector<KeyboardInfo> keyboards;
    for (auto& [device, keyboard] : byDevice) {
        // Names compare as strings, so "hidraw10" sorts before "hidraw2".
        std::sort(keyboard.nodes.begin(), keyboard.nodes.end(),
                  [](const NodeInfo& a, const NodeInfo& b) { return a.name < b.name; });
        keyboards.push_back(std::move(keyboard));
    }
    return keyboards;
}

}  // namespace tarnvel::hidraw
