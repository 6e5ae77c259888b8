#include "UdevMonitor.h"

#include <libudev.h>

#include <string_view>

namespace tarnvel::hidraw {
namespace {

// The events udevd sends once its rules have run, so the node's permissions are final.
constexpr const char* kUdevEvents = "udev";

bool IsPlugAction(const char* action) {
    if (action == nullptr) {
        return false;
    }
    const std::string_view name(action);
    return name == "add" || name == "remove";
}

}  // namespace

std::unique_ptr<UdevMonitor> UdevMonitor::Open(const char* subsystem) {
    udev* context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, kUdevEvents);
    if (monitor == nullptr) {
        udev_unref(context);
        return nullptr;
    }
    // From here the object owns both and releases them on every path.
    std::unique_ptr<UdevMonitor> watch(new UdevMonitor(context, monitor));
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, subsystem, nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0 || udev_monitor_get_fd(monitor) < 0) {
        return nullptr;
    }
    return watch;
}

UdevMonitor::~UdevMonitor() {
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

int UdevMonitor::Fd() const {
    return udev_monitor_get_fd(monitor_);
}

bool UdevMonitor::TakePlugEvents() {
    bool plugged = false;
    // The monitor's socket does not block: this ends when no event is left.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        plugged = IsPlugAction(udev_device_get_action(device)) || plugged;
        udev_device_unref(device);
    }
    return plugged;
}

}  // namespace tarnvel::hidraw
