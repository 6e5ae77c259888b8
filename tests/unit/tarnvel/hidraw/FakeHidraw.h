#pragma once
// Stand-ins for the kernel in the backend's tests: a sysfs tree laid out as on a real machine,
// socket pairs in place of device nodes, and a sink that records what the backend reports.

#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/fs/UniqueFd.h"
#include "tarnvel/hidraw/HidrawBackend.h"

namespace orvantix::test::hid {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using orvantix::fs::UniqueFd;
using tarnvel::Usage;

// Far beyond any scheduling delay, even under the sanitizers on a loaded machine.
constexpr auto kEventWait = std::chrono::seconds(20);

inline void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

struct NodeSpec {
    std::string node;  // "hidraw0"
    // USB port path; nodes with the same one form one keyboard. Empty: a uhid device (as
    // Bluetooth keyboards are), all of which share one parent folder.
    std::string usbDevice = "1-1";
    int interface = 0;
    std::uint16_t vendor = 0x0C45;
    std::uint16_t product = 0x672E;
    Bytes descriptor;
    // HID_PHYS and HID_UNIQ of the uevent; by default a USB device's path ending in its
    // interface, and nothing outside USB.
    std::optional<std::string> phys = std::nullopt;
    std::string uniq = {};
};

// <root>/devices/.../usb1/<port>/<port>:1.<interface>/<HID device>/hidraw/<node>, with
// <root>/class/hidraw/<node> and <node>/device as symbolic links, as the kernel lays them out.
class FakeSysfs {
public:
    explicit FakeSysfs(fs::path root) : root_(std::move(root)) {
        fs::create_directories(root_ / "class" / "hidraw");
    }

    const fs::path& Root() const { return root_; }

    void Add(const NodeSpec& fake) { AddWithUevent(fake, HidUevent(fake)); }

    void AddWithUevent(const NodeSpec& fake, const std::string& uevent) {
        const fs::path hid = ParentFolder(fake) / HidDeviceName(fake);
        WriteFile(hid / "uevent", uevent);
        WriteFile(hid / "report_descriptor",
                  std::string(fake.descriptor.begin(), fake.descriptor.end()));
        const fs::path node = hid / "hidraw" / fake.node;
        WriteFile(node / "dev", "245:0\n");
        fs::create_directory_symlink("../..", node / "device");
        fs::create_directory_symlink(node, root_ / "class" / "hidraw" / fake.node);
        hidDevices_[fake.node] = hid;
    }

    // As on unplugging: the class link and the HID device folder go away.
    void Remove(const std::string& node) {
        fs::remove(root_ / "class" / "hidraw" / node);
        fs::remove_all(hidDevices_.at(node));
        hidDevices_.erase(node);
    }

private:
    fs::path ParentFolder(const NodeSpec& fake) {
        if (fake.usbDevice.empty()) {
            return root_ / "devices/virtual/misc/uhid";
        }
        const fs::path usb = root_ / "devices/pci0000:00/0000:00:14.0/usb1" / fake.usbDevice;
        const fs::path interface = usb / (fake.usbDevice + ":1." + std::to_string(fake.interface));
        WriteFile(interface / "bInterfaceNumber", "0" + std::to_string(fake.interface) + "\n");
        return interface;
    }

    // The kernel numbers HID devices in the order they appear, so a plug-in never reuses a name.
    std::string HidDeviceName(const NodeSpec& fake) {
        char name[32];
        std::snprintf(name, sizeof name, "0003:%04X:%04X.%04X", fake.vendor, fake.product,
                      ++sequence_);
        return name;
    }

    static std::string HidUevent(const NodeSpec& fake) {
        char id[64];
        std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X\n", fake.vendor, fake.product);
        const std::string usbPhys =
            fake.usbDevice.empty()
                ? std::string()
                : "usb-0000:00:14.0-" + fake.usbDevice + "/input" + std::to_string(fake.interface);
        return "DRIVER=hid-generic\n" + std::string(id) + "HID_NAME=Gaming Keyboard\n" +
               "HID_PHYS=" + fake.phys.value_or(usbPhys) + "\nHID_UNIQ=" + fake.uniq + "\n";
    }

    fs::path root_;
    std::map<std::string, fs::path> hidDevices_;
    unsigned sequence_ = 0;
};

// Hands the backend one end of a SOCK_SEQPACKET pair per node opened and keeps the other end,
// so a test plays the device: one packet is one report.
class FakeNodes {
public:
    std::function<int(const fs::path&)> Opener() {
        return [this](const fs::path& node) { return Open(node); };
    }

    void Refuse(const std::string& node) {
        std::lock_guard lock(mutex_);
        refused_.insert(node);
    }

    void Allow(const std::string& node) {
        std::lock_guard lock(mutex_);
        refused_.erase(node);
    }

    std::vector<fs::path> Opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }

    void Send(const std::string& node, const Bytes& report) {
        const int fd = Peer(node);
        ASSERT_EQ(::send(fd, report.data(), report.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(report.size()));
    }

    // The device unplugged: its end closes.
    void HangUp(const std::string& node) {
        std::lock_guard lock(mutex_);
        peers_.erase(node);
    }

    // A report already written to `node`, without waiting: writes complete before they return.
    std::optional<Bytes> TakePending(const std::string& node) {
        Bytes buffer(4096);
        const ssize_t got = ::recv(Peer(node), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0) {
            return std::nullopt;
        }
        buffer.resize(static_cast<std::size_t>(got));
        return buffer;
    }

    // True once the backend closed its end of `node`. A close while the backend's thread is
    // polling that end takes effect when the poll returns, so this waits for it.
    bool ClosedByBackend(const std::string& node) {
        pollfd ready{Peer(node), POLLIN, 0};
        if (::poll(&ready, 1, WaitMs()) != 1) {
            return false;
        }
        char byte = 0;
        const ssize_t got = ::recv(ready.fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        // Closing with reports still unread resets the connection instead of ending it.
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }

private:
    static int WaitMs() {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kEventWait).count());
    }

    int Open(const fs::path& node) {
        std::lock_guard lock(mutex_);
        opened_.push_back(node);
        const std::string name = node.filename().string();
        if (refused_.count(name) != 0) {
            return -1;
        }
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            return -1;
        }
        peers_[name] = UniqueFd(ends[1]);
        return ends[0];
    }

    int Peer(const std::string& node) {
        std::lock_guard lock(mutex_);
        const auto it = peers_.find(node);
        return it == peers_.end() ? -1 : it->second.Get();
    }

    mutable std::mutex mutex_;
    std::set<std::string> refused_;
    std::vector<fs::path> opened_;
    std::map<std::string, UniqueFd> peers_;
};

struct Event {
    enum class Kind { Arrived, Left, Report };
    Kind kind;
    const tarnvel::Keyboard* keyboard;
    Usage collection{};
    Bytes report;
};

class RecordingSink final : public tarnvel::BackendSink {
public:
    void KeyboardArrived(std::shared_ptr<tarnvel::Keyboard> keyboard) override {
        Record({Event::Kind::Arrived, keyboard.get(), {}, {}}, keyboard);
    }
    void KeyboardLeft(const tarnvel::Keyboard* keyboard) override {
        Record({Event::Kind::Left, keyboard, {}, {}}, nullptr);
    }
    void ReportArrived(const tarnvel::Keyboard& keyboard, Usage collection,
                       std::span<const std::uint8_t> report) override {
        Record({Event::Kind::Report, &keyboard, collection, Bytes(report.begin(), report.end())},
               nullptr);
    }

    std::vector<Event> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    std::vector<std::shared_ptr<tarnvel::Keyboard>> Keyboards() const {
        std::lock_guard lock(mutex_);
        return keyboards_;
    }

    // Waits until `done` holds for the events so far; false when it does not in time.
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kEventWait, [&] { return done(events_); });
    }

    bool WaitForCount(Event::Kind kind, std::size_t count) {
        return WaitFor([&](const std::vector<Event>& events) {
            return static_cast<std::size_t>(
                       std::count_if(events.begin(), events.end(),
                                     [&](const Event& e) { return e.kind == kind; })) >= count;
        });
    }

private:
    void Record(Event event, std::shared_ptr<tarnvel::Keyboard> keyboard) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
            if (keyboard) {
                keyboards_.push_back(std::move(keyboard));
            }
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::vector<std::shared_ptr<tarnvel::Keyboard>> keyboards_;
};

}  // namespace orvantix::test::hid
