#pragma once
// Decoding of the records an inotify descriptor delivers.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnvel {

struct DirectoryEvent {
    std::uint32_t mask = 0;  // IN_* bits
    std::string name;        // empty for events of the folder itself
};

// Decodes every whole record in `bytes`; a record that runs past the end is left out.
std::vector<DirectoryEvent> DecodeDirectoryEvents(std::span<const std::uint8_t> bytes);

}  // namespace tarnvel
