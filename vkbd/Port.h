#pragma once
// Where a virtual keyboard is plugged in: a listening socket that programs connect to, or the
// kernel's HID devices made through /dev/uhid. The keyboard's behaviour (firmware, faults, the
// record of what it received) is the same behind either.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tarnvel/VirtualWire.h"

namespace orvantix::vkbd {

using tarnvel::vwire::Collection;

// A report as the keyboard receives it: its collection, and the bytes as the collection defines
// them (the control report with its report id at byte 0, the status bytes 0x05, flags).
struct Packet {
    Collection collection;
    std::span<const std::uint8_t> report;
};

// One way between the keyboard and the program: a socket connection, or one interface (one
// kernel HID device) of the keyboard.
class Endpoint {
public:
    virtual ~Endpoint() = default;
    virtual int Fd() const = 0;

    enum class Taken { Nothing, Packet, Closed };
    // Reads what waits on Fd() without blocking. With Packet, `packet` stays valid until the
    // next call.
    virtual Taken Take(Packet& packet) = 0;
    // False when this endpoint does not carry `collection` or the bytes did not go out.
    virtual bool Send(Collection collection, std::span<const std::uint8_t> report) = 0;
    // A connection to a program: a socket always, an interface while some program holds its
    // node open.
    virtual bool Connected() const = 0;
};

class Port {
public:
    virtual ~Port() = default;
    // Plugs the keyboard in and returns the endpoints that exist from the start; on failure sets
    // `why` and leaves nothing behind.
    virtual bool Open(std::vector<std::unique_ptr<Endpoint>>& endpoints, std::string& why) = 0;
    // Readable when a program knocks; -1 when no endpoint comes later.
    virtual int ListenFd() const = 0;
    // The connection of a program that knocked; nullptr when it went again.
    virtual std::unique_ptr<Endpoint> Accept() = 0;
    // Unplugs, once the endpoints are closed.
    virtual void Close() = 0;
    // Where the keyboard can be found, for people.
    virtual std::string Place() const = 0;
};

}  // namespace orvantix::vkbd
