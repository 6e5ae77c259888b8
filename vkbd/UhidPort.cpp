/*
 * Presents the virtual keyboard to the kernel as one uhid device per interface, each made through
 * its own open of the uhid node. Open builds the interfaces for the chosen layout and writes a
 * create request carrying each interface's report descriptor. It then hands out one UhidEndpoint
 * per device. An endpoint reads kernel events and tracks whether a reader has its device open. It
 * turns output reports into packets by matching their report id against the collections it
 * carries, and answers get and set report requests with an error. Send wraps a report in an input
 * event, adding the report id where the framing needs it.
 */
#include "vkbd/UhidPort.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/fs/UniqueFd.h"

namespace orvantix::vkbd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Report ids as a keyboard of this kind numbers them on its composite interfaces.
constexpr std::uint8_t kSystemControlId = 2;
constexpr std::uint8_t kConsumerId = 3;
// kControlId is written both into the kControl descriptor bytes and into kCarriedControl, so the
// declared report id and the framing use the same value.
constexpr std::uint8_t kControlId = 4;
constexpr std::uint8_t kStatusId = 5;

// The typing interface: a boot keyboard (modifiers, a reserved byte, six keys; five LEDs out).
const Bytes kBootKeyboard{
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0,
};

// Vendor collection 0xFF1C/0x0092: 63 data bytes each way behind report id 4.
const Bytes kControl{
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, kControlId, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09,       0x02, 0x91, 0x02, 0xC0,
};

// Consumer control 0x000C/0x0001: one 16-bit code, the keyboard's notifications among them.
const Bytes kConsumer{
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, kConsumerId, 0x15, 0x00, 0x27, 0xFF, 0xFF, 0x00,
    0x00, 0x19, 0x00, 0x2A, 0xFF, 0xFF, 0x75, 0x10,        0x95, 0x01, 0x81, 0x00, 0xC0,
};

// Status 0x0008/0x0089: one output byte behind report id 5.
const Bytes kStatus{
    0x05, 0x08, 0x09, 0x89, 0xA1, 0x01, 0x85, kStatusId, 0x15, 0x00, 0x26,
    0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x09, 0x01,      0x91, 0x02, 0xC0,
};

// System control (power, sleep, wake), beside the consumer keys as on most such keyboards.
const Bytes kSystemControl{
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, kSystemControlId,
    0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05,
    0x81, 0x01, 0xC0,
};

// A collection the keyboard serves on an interface, and how its reports are framed there.
struct Carried {
    Collection collection;
    std::uint8_t reportId;
    // The control report and the status bytes count the id as their byte 0; a notification's
    // code follows it.
    bool idInReport;
};

// One uhid device: the descriptor given to the kernel at creation, and the collections whose
// reports its endpoint translates.
struct Interface {
    Bytes descriptor;
    std::vector<Carried> carried;  // none on the typing interface: its LED reports are ignored
};

const Carried kCarriedControl{Collection::Control, kControlId, true};
// With idInReport false, Send puts report id 3 before the two code bytes, and FromOutput strips
// the id from an incoming report.
const Carried kCarriedConsumer{Collection::Consumer, kConsumerId, false};
const Carried kCarriedStatus{Collection::Status, kStatusId, true};

// Appends the descriptors in the order given, so one interface can declare several collections in
// a single descriptor.
Bytes Concat(std::initializer_list<const Bytes*> parts) {
    Bytes all;
    for (const Bytes* part : parts) {
        all.insert(all.end(), part->begin(), part->end());
    }
    return all;
}

// Combined gives two interfaces and Split gives three, and Place reports this count. In Split, the
// system-control collection is in the descriptor but not in the carried list, so Find never
// matches it and FromOutput ignores its id.
std::vector<Interface> InterfacesOf(UhidLayout layout) {
    if (layout == UhidLayout::Combined) {
        return {{kBootKeyboard, {}},
                {Concat({&kControl, &kConsumer, &kStatus}),
                 {kCarriedControl, kCarriedConsumer, kCarriedStatus}}};
    }
    return {{kBootKeyboard, {}},
            {Concat({&kSystemControl, &kConsumer, &kStatus}), {kCarriedConsumer, kCarriedStatus}},
            {kControl, {kCarriedControl}}};
}

template <std::size_t N>
void CopyText(std::uint8_t (&field)[N], const std::string& text) {
    // Truncates to N - 1 bytes and always writes the terminator, so an over-long name is cut to
    // fit the fixed kernel field. For example, with N = 4, "abcdef" becomes "abc".
    const std::size_t size = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), size, field);
    field[size] = 0;
}

class UhidEndpoint final : public Endpoint {
public:
    UhidEndpoint(fs::UniqueFd fd, std::vector<Carried> carried)
        : fd_(std::move(fd)), carried_(std::move(carried)) {}

    int Fd() const override { return fd_.Get(); }

    Taken Take(Packet& packet) override {
        // in_ is reused for every read. A packet from FromOutput points into it, so the packet
        // holds only until the next Take on this endpoint.
        const ssize_t got = ::read(fd_.Get(), &in_, sizeof in_);
        if (got < 0) {
            return errno == EAGAIN || errno == EINTR ? Taken::Nothing : Taken::Closed;
        }
        // The kernel hands over whole events; anything shorter is not one.
        if (static_cast<std::size_t>(got) < sizeof in_) {
            return Taken::Nothing;
        }
        // UHID_OPEN and UHID_CLOSE change what Connected reports, and whether Send counts as
        // having reached a reader.
        switch (in_.type) {
            case UHID_OPEN:
                open_ = true;
                return Taken::Nothing;
            case UHID_CLOSE:
                open_ = false;
                return Taken::Nothing;
            case UHID_OUTPUT:
                return FromOutput(packet);
            case UHID_GET_REPORT:
                // Get and set report requests are answered at once with an error; they produce no
                // packet.
                Refuse(UHID_GET_REPORT_REPLY, in_.u.get_report.id);
                break;
            case UHID_SET_REPORT:
                Refuse(UHID_SET_REPORT_REPLY, in_.u.set_report.id);
                break;
            default:
                break;
        }
        return Taken::Nothing;
    }

    bool Send(Collection collection, std::span<const std::uint8_t> report) override {
        const std::optional<Carried> carried = Find(collection);
        // A collection this interface does not carry is refused before anything is written. For
        // example, Control on Split's second interface gives false.
        if (!carried) {
            return false;
        }
        uhid_event event{};
        event.type = UHID_INPUT2;
        std::uint8_t* data = event.u.input2.data;
        std::size_t size = 0;
        // Consumer code bytes {lo, hi} become data {3, lo, hi} with size 3. Control and status
        // reports already start with their id and are copied as they are.
        if (!carried->idInReport) {
            data[size++] = carried->reportId;
        }
        // The report is cut to whatever room the input2 data array has after any id byte.
        const std::size_t taken = std::min(report.size(), sizeof event.u.input2.data - size);
        std::copy_n(report.begin(), taken, data + size);
        event.u.input2.size = static_cast<std::uint16_t>(size + taken);
        // The event is written even while no reader has the device open. It counts as sent only
        // when open_ is set, so BroadcastLocked counts only the devices a program has open.
        return ::write(fd_.Get(), &event, sizeof event) == static_cast<ssize_t>(sizeof event) &&
               open_;
    }

    bool Connected() const override { return open_; }

private:
    std::optional<Carried> Find(Collection collection) const {
        const auto it = std::find_if(carried_.begin(), carried_.end(),
                                     [&](const Carried& c) { return c.collection == collection; });
        return it == carried_.end() ? std::nullopt : std::optional<Carried>(*it);
    }

    Taken FromOutput(Packet& packet) {
        // The size is clamped to UHID_DATA_MAX so a large size field cannot reach past the data
        // array. Empty reports and anything other than an output report are ignored.
        const std::size_t size = std::min<std::size_t>(in_.u.output.size, UHID_DATA_MAX);
        if (size == 0 || in_.u.output.rtype != UHID_OUTPUT_REPORT) {
            return Taken::Nothing;
        }
        const std::span<const std::uint8_t> data(in_.u.output.data, size);
        // data[0] is the report id. An unknown id, and every report on the typing interface (whose
        // carried list is empty), gives no packet.
        const auto it = std::find_if(carried_.begin(), carried_.end(),
                                     [&](const Carried& c) { return c.reportId == data[0]; });
        if (it == carried_.end()) {
            return Taken::Nothing;
        }
        packet.collection = it->collection;
        // Control and status keep the id as byte 0; the consumer report loses it.
        packet.report = it->idInReport ? data : data.subspan(1);
        return Taken::Packet;
    }

    // This keyboard keeps no feature reports; an answer now spares the asker the kernel's wait.
    void Refuse(std::uint32_t type, std::uint32_t id) {
        uhid_event reply{};
        reply.type = type;
        if (type == UHID_GET_REPORT_REPLY) {
            // The reply's id repeats the request's id, which the kernel uses to match the answer
            // to its pending request.
            reply.u.get_report_reply.id = id;
            reply.u.get_report_reply.err = EIO;
        } else {
            reply.u.set_report_reply.id = id;
            reply.u.set_report_reply.err = EIO;
        }
        // A failed reply write is ignored.
        [[maybe_unused]] const ssize_t ignored = ::write(fd_.Get(), &reply, sizeof reply);
    }

    fs::UniqueFd fd_;  // closing it destroys the device
    const std::vector<Carried> carried_;
    // Atomic because this endpoint's serving thread sets it while other threads read it through
    // Connected.
    std::atomic<bool> open_ = false;
    uhid_event in_{};
};

}  // namespace

UhidPort::UhidPort(std::string name, UhidLayout layout, std::filesystem::path uhidNode)
    : name_(std::move(name)), layout_(layout), uhidNode_(std::move(uhidNode)) {}

// New endpoints gather in made and are appended to endpoints only after every interface has been
// created. If any step fails, made's descriptors close, which destroys the devices already
// created, and endpoints is left untouched.
bool UhidPort::Open(std::vector<std::unique_ptr<Endpoint>>& endpoints, std::string& why) {
    std::vector<std::unique_ptr<Endpoint>> made;
    const std::vector<Interface> interfaces = InterfacesOf(layout_);
    for (std::size_t number = 0; number < interfaces.size(); ++number) {
        // O_NONBLOCK lets Take return Nothing on EAGAIN instead of stalling the serving loop.
        fs::UniqueFd fd(::open(uhidNode_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
        if (!fd.Valid()) {
            // The hint depends on errno: ENOENT points to the module, and any other error points
            // to permissions.
            why = "cannot open " + uhidNode_.string() + ": " + std::strerror(errno) +
                  (errno == ENOENT ? " (load the uhid module: modprobe uhid)"
                                   : " (making kernel HID devices usually needs root)");
            return false;
        }
        const Interface& interface = interfaces[number];
        auto event = std::make_unique<uhid_event>();
        event->type = UHID_CREATE2;
        uhid_create2_req& create = event->u.create2;
        CopyText(create.name, "Orvantix virtual keyboard " + name_);
        // The interfaces of one keyboard share their physical path up to the interface number,
        // as those of a USB keyboard do.
        CopyText(create.phys, "orvantix-vkbd-" + std::to_string(::getpid()) + "-" + name_ +
                                  "/input" + std::to_string(number));
        CopyText(create.uniq, name_);
        create.bus = BUS_USB;
        create.vendor = tarnvel::vwire::kVendorId;
        create.product = tarnvel::vwire::kProductId;
        create.version = 0x0100;
        create.rd_size = static_cast<std::uint16_t>(interface.descriptor.size());
        std::copy(interface.descriptor.begin(), interface.descriptor.end(), create.rd_data);
        // A failed or short write of the create request aborts Open, and the hint text carries
        // strerror of errno.
        if (::write(fd.Get(), event.get(), sizeof *event) != static_cast<ssize_t>(sizeof *event)) {
            why = "the kernel refused a HID device: " + std::string(std::strerror(errno));
            return false;
        }
        made.push_back(std::make_unique<UhidEndpoint>(std::move(fd), interface.carried));
    }
    for (auto& endpoint : made) {
        endpoints.push_back(std::move(endpoint));
    }
    return true;
}

// The count comes from rebuilding the layout: 2 for Combined, 3 for Split.
std::string UhidPort::Place() const {
    return uhidNode_.string() + " (" + std::to_string(InterfacesOf(layout_).size()) +
           " kernel HID devices, one per interface)";
}

}  // namespace orvantix::vkbd
