#pragma once
// A libudev monitor for one subsystem, kept out of the backend so that libudev's types stay in
// one file.

#include <memory>

struct udev;
struct udev_monitor;

namespace tarnvel::hidraw {

class UdevMonitor {
public:
    // Nothing when libudev cannot give a monitor (no netlink, sandbox).
    static std::unique_ptr<UdevMonitor> Open(const char* subsystem);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    int Fd() const;
    // Takes every pending event; true when one of them added or removed a device.
    bool TakePlugEvents();

private:
    UdevMonitor(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}

    udev* context_;
    udev_monitor* monitor_;
};

}  // namespace tarnvel::hidraw
