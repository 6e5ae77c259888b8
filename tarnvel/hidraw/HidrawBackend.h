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

// Finds keyboards under <sysfsRoot>/class/hidraw, one per physical device however many nodes
// it has, and reads every open node on its own thread.
class HidrawBackend final : public Backend {
public:
    explicit HidrawBackend(HidrawConfig config);
    ~HidrawBackend() override;
    HidrawBackend(const HidrawBackend&) = delete;
    HidrawBackend& operator=(const HidrawBackend&) = delete;

    bool Start(BackendSink& sink) override;
    void Stop() override;
    // Compares sysfs with the keyboards known and reports arrivals and departures. Udev events
    // run it on the backend's thread once they settle; without udev (tests) the caller runs it.
    // Does nothing unless started.
    void Rescan();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarnvel
