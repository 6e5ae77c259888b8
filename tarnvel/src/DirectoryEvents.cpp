#include "DirectoryEvents.h"

#include <sys/inotify.h>

#include <cstddef>
#include <cstring>

namespace tarnvel {
namespace {

// The kernel writes the record header in the machine's own byte order.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The name field is padded with NULs up to its stated length.
std::string ReadName(std::span<const std::uint8_t> field) {
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0) {
        ++length;
    }
    return std::string(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

std::vector<DirectoryEvent> DecodeDirectoryEvents(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHeader = sizeof(inotify_event);
    std::vector<DirectoryEvent> events;
    std::size_t at = 0;
    while (bytes.size() - at >= kHeader) {
        const std::uint32_t nameLength = ReadU32(bytes, at + offsetof(inotify_event, len));
        if (nameLength > bytes.size() - at - kHeader) {
            break;
        }
        events.push_back({ReadU32(bytes, at + offsetof(inotify_event, mask)),
                          ReadName(bytes.subspan(at + kHeader, nameLength))});
        at += kHeader + nameLength;
    }
    return events;
}

}  // namespace tarnvel
