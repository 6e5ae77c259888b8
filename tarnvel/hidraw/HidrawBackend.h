#pragma once
// Real keyboards on Linux hidraw nodes.

#include <filesystem>
#include <functional>
#include <memory>

#include "../src/Backend.h"

namespace tarnvel {

struct HidrawConfig {
    std::filesystem::path sysfsRoot = "/sys";
    std::filesystem::path devRoot = "/dev";
    // Opens a device node for reading and writing; -1 on failure. Tests hand in one end of a
    // socket pair instead of a node.
    std::function<int(const std::filesystem::path& node)> openNode;
    // Follow plugging through a udev monitor; off in tests.
    bool followUdev = true;
};

std::unique_ptr<Backend> MakeHidrawBackend(HidrawConfig config = {});

}  // namespace tarnvel
