#pragma once
// The keyboard as the kernel's HID devices, made through /dev/uhid: one device per USB interface
// of a keyboard of this kind, so the kernel gives each its /dev/hidrawN node and a program
// reaches the keyboard exactly as it reaches a real one.

#include <filesystem>
#include <string>

#include "vkbd/Port.h"

namespace orvantix::vkbd {

// How the collections are spread over the interfaces. Both put the typing keyboard on an
// interface of its own, first, as keyboards that boot a computer do.
enum class UhidLayout {
    Split,     // typing | consumer notifications and status | vendor control
    Combined,  // typing | vendor control, consumer notifications and status
};

class UhidPort final : public Port {
public:
    // `name` tells this keyboard's devices from another virtual keyboard's.
    UhidPort(std::string name, UhidLayout layout, std::filesystem::path uhidNode = "/dev/uhid");

    bool Open(std::vector<std::unique_ptr<Endpoint>>& endpoints, std::string& why) override;
    int ListenFd() const override { return -1; }
    std::unique_ptr<Endpoint> Accept() override { return nullptr; }
    // Closing the endpoints destroyed the devices already.
    void Close() override {}
    std::string Place() const override;

private:
    const std::string name_;
    const UhidLayout layout_;
    const std::filesystem::path uhidNode_;
};

}  // namespace orvantix::vkbd
