#pragma once
// The two kinds of keyboard the library serves (virtual sockets and hidraw nodes) meet the
// library's core through these interfaces.

#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>

#include "tarnvel/VirtualWire.h"

namespace tarnvel {

using vwire::Usage;

// What became of an output report: the keyboard took it, did not, or is gone (unplugged while
// the report was on its way), which callers must be able to tell from a refusal.
enum class WriteResult { Taken, Refused, Gone };

// Whether a write that failed with `error` found the device, or the other end, gone.
inline bool GoneError(int error) {
    return error == ENODEV || error == ENXIO || error == EPIPE || error == ECONNRESET ||
           error == ENOTCONN;
}

// One keyboard as a backend sees it. Every member may be called from any thread.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual std::uint16_t VendorId() const = 0;
    virtual std::uint16_t ProductId() const = 0;
    virtual bool HasCollection(Usage collection) const = 0;
    // An output report, bytes as the collection defines them (control: 64 bytes, report id 4 at
    // byte 0; status: 0x05, flags).
    virtual WriteResult Write(Usage collection, std::span<const std::uint8_t> report) = 0;
    // A feature report, byte 0 the report id.
    virtual bool SetFeature(Usage collection, std::span<const std::uint8_t> report) = 0;
};

// Where a backend reports what happens. Calls may come from the backend's own thread; the core
// queues them and runs the callbacks on the library's one callback thread.
class BackendSink {
public:
    virtual void KeyboardArrived(std::shared_ptr<Keyboard> keyboard) = 0;
    // After this call the backend never reports for `keyboard` again.
    virtual void KeyboardLeft(const Keyboard* keyboard) = 0;
    // `report` as callbacks receive it (see Tarnvel.h); valid only during the call.
    virtual void ReportArrived(const Keyboard& keyboard, Usage collection,
                               std::span<const std::uint8_t> report) = 0;

protected:
    ~BackendSink() = default;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Reports every keyboard present now through KeyboardArrived before it returns, then follows
    // plugging and reports on its own thread until Stop. False when it cannot start at all.
    virtual bool Start(BackendSink& sink) = 0;
    // Ends the backend's thread and closes its keyboards, without calling the sink.
    virtual void Stop() = 0;
};

}  // namespace tarnvel
