#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarnvel/VirtualWire.h"
#include "vkbd/Firmware.h"
#include "vkbd/Port.h"
#include "vkbd/UhidPort.h"

// One virtual keyboard: a Firmware served by a thread of its own, on the listening
// SOCK_SEQPACKET socket "<dir>/<name>.sock" or as the kernel's HID devices through /dev/uhid.
// Every public member may be called from any thread.
namespace orvantix::vkbd {

// Codes the keyboard sends on its consumer collection.
namespace notification {
inline constexpr std::uint16_t kBankButton = 0x02FF;
inline constexpr std::uint16_t kSettingsChanged = 0x0401;
inline constexpr std::uint16_t kIndicatorOff = 0x1810;
inline constexpr std::uint16_t kIndicatorOn = 0x1811;
}  // namespace notification

inline constexpr std::string_view kDefaultKeyboardName = "orvantix";

// A packet the keyboard received: its collection byte and the report behind it.
struct ReceivedReport {
    Collection collection;
    std::vector<std::uint8_t> bytes;

    friend bool operator==(const ReceivedReport&, const ReceivedReport&) = default;
};

// Faults still to be injected. Counts go down as they are applied; a negative drop count
// drops every answer until it is set again.
struct FaultSettings {
    std::chrono::microseconds answerDelay{0};
    int dropAnswers = 0;
    int misEchoAnswers = 0;
    std::uint8_t refuseStatus = 0;
    int refuseCommands = 0;
    // Key-table and macro writes acknowledged without being kept; negative: every one.
    int forgetWrites = 0;

    friend bool operator==(const FaultSettings&, const FaultSettings&) = default;
};

// Where Plug puts the keyboard: a socket in its folder, or the kernel through /dev/uhid.
struct Attachment {
    enum class Kind { Socket, Uhid } kind = Kind::Socket;
    UhidLayout layout = UhidLayout::Split;
};

class VirtualKeyboard {
public:
    // Loads the state file when one is given and it exists; a file that cannot be loaded is
    // reported by StateFileRejected() and the factory memory is kept. Does not plug.
    explicit VirtualKeyboard(std::string name = std::string(kDefaultKeyboardName),
                             std::filesystem::path dir = tarnvel::vwire::VirtualKeyboardDir(),
                             std::optional<std::filesystem::path> stateFile = std::nullopt,
                             Attachment attachment = {});
    // Unplugs, then saves the state file.
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Creates the folder and the socket (replacing a stale file), or the kernel's devices, and
    // starts serving. True when plugged, also when it already was; on failure LastError() says
    // why.
    bool Plug();
    // Stops serving, removes the socket file (when it is still this keyboard's) or the devices,
    // closes every connection. Returns at once, also while an answer is being delayed.
    void Unplug();
    bool IsPlugged() const;
    std::filesystem::path SocketPath() const;
    // Where the keyboard is plugged in (its socket, or /dev/uhid), for people.
    std::string Place() const;
    const std::string& Name() const { return name_; }
    bool StateFileRejected() const;
    // The last plug or state-file failure; empty when none happened.
    std::string LastError() const;

    // Notifications go to every open connection; each returns how many it reached.
    std::size_t PressBankButton();
    // Cycles the active profile's brightness, as the keyboard's own key does, and tells.
    std::size_t ChangeSetting();
    std::size_t SetIndicator(bool on);
    std::size_t SendNotification(std::uint16_t code);

    // Fault injection for the control reports that follow. When several are pending, a report
    // is dropped first, else refused, else mis-echoed; dropped and refused reports do not act.
    void SetAnswerDelay(std::chrono::microseconds delay);
    void DropAnswers(int count);
    // The answer repeats another command byte but is otherwise proper (the command acts).
    void MisEchoAnswers(int count);
    void RefuseCommands(std::uint8_t status, int count);
    // The next `count` key-table and macro write reports (every one while negative) are answered
    // as taken, but the memory keeps its old bytes: a keyboard that lost what it acknowledged.
    void ForgetWrites(int count);
    FaultSettings Faults() const;

    // Every report received since the last clear, in order. A control report is recorded once
    // it has been acted on and answered (or dropped), so its effect is already in memory.
    std::vector<ReceivedReport> Received() const;
    std::size_t ReceivedCount() const;
    void ClearReceived();
    // True once at least `count` packets were received; false at the deadline.
    bool WaitForReports(std::size_t count, std::chrono::milliseconds timeout) const;
    // True once exactly `count` connections are open (uhid: interfaces whose node a program
    // holds open); false at the deadline.
    bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    std::size_t ConnectionCount() const;
    // Plug state, connections, faults and the firmware's memory as text.
    std::string Dump() const;

    // Runs f(Firmware&) under the keyboard's lock and saves the state file when f changed the
    // memory. f must not call back into this keyboard.
    template <class F>
    decltype(auto) WithFirmware(F&& f) {
        std::lock_guard lock(mutex_);
        const StateSaver saver{*this};
        return std::forward<F>(f)(firmware_);
    }
    template <class F>
    decltype(auto) WithFirmware(F&& f) const {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(std::as_const(firmware_));
    }

private:
    struct Listener;
    enum class Outcome { Keep, Close, Stop };
    enum class FaultKind { None, Drop, Refuse, MisEcho, Forget };
    struct FaultAction {
        FaultKind kind = FaultKind::None;
        std::uint8_t status = 0;
    };
    struct StateSaver {
        VirtualKeyboard& keyboard;
        ~StateSaver() { keyboard.SaveStateIfChangedLocked(); }
    };

    void Serve(int stopFd);
    void Accept();
    Outcome ServeEndpoint(Endpoint& endpoint, int stopFd);
    // `received`: when the report came in; a delayed answer is due that long after it.
    Outcome ServeControl(Endpoint& endpoint, std::span<const std::uint8_t> report, int stopFd,
                         std::chrono::steady_clock::time_point received);
    FaultAction TakeFaultLocked(std::span<const std::uint8_t> report);
    void RecordLocked(Collection collection, std::span<const std::uint8_t> bytes);
    void CloseConnection(const Endpoint* endpoint);
    std::size_t ConnectedLocked() const;
    std::size_t BroadcastLocked(Collection collection, std::span<const std::uint8_t> report);
    void SaveStateIfChangedLocked();
    void SaveStateLocked();

    const std::string name_;
    const std::filesystem::path dir_;
    const std::optional<std::filesystem::path> stateFile_;
    const std::unique_ptr<Port> port_;

    std::mutex plugMutex_;  // serialises Plug and Unplug; taken before mutex_
    std::unique_ptr<Listener> listener_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Firmware firmware_;
    std::uint64_t savedGeneration_ = 0;
    bool stateRejected_ = false;
    bool plugged_ = false;
    std::string lastError_;
    FaultSettings faults_;
    // Added and removed only by the serving thread, or while it does not run; every Send under
    // mutex_.
    std::vector<std::unique_ptr<Endpoint>> connections_;
    std::vector<ReceivedReport> received_;
};

// One line per report: "cmd 08 off 0400 len 38 payload 0102..." for a control report (only
// `length` payload bytes, no payload part when it is 0), "status 05 02" for status bytes,
// "consumer ..." and "collection NN ..." for the rest, and "control ..." with every byte for a
// control report that is not 64 bytes long.
std::string FormatTrace(const std::vector<ReceivedReport>& reports);

}  // namespace orvantix::vkbd
