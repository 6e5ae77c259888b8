#pragma once
// The library's core: the device list of every backend, the registrations, and the thread that
// runs the callbacks (answers on the control collection may be delivered by the backend thread
// that read them). The C entry points check their arguments and forward here.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <variant>
#include <vector>

#include "Backend.h"
#include "tarnvel/Protocol.h"
#include "tarnvel/Tarnvel.h"

namespace tarnvel {

class Core final : public BackendSink {
public:
    // Unit ids follow `lastUnitId`, so that ids of an earlier run are never handed out again.
    explicit Core(std::vector<std::unique_ptr<Backend>> backends, std::uint32_t lastUnitId = 0);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Starts the callback thread and every backend; a backend that cannot start is left out.
    // Throws std::system_error when the thread cannot start.
    void Start();
    // Removes every registration, stops the backends and the callback thread and lets go of
    // every keyboard. Not from the callback thread.
    void Stop();
    // True on the callback thread of any Core, and on a backend's thread while it runs one.
    static bool OnCallbackThread();
    std::uint32_t LastUnitId() const;

    // Each returns a result of Tarnvel.h; TARNVEL_E_NOT_READY once stopped.
    std::int32_t DeviceCount(const CollectionSelector& selector) const;
    std::int32_t WriteFirst(const CollectionSelector& selector,
                            std::span<const std::uint8_t> report);
    std::int32_t WriteEach(const CollectionSelector& selector,
                           std::span<const std::uint8_t> report);
    std::int32_t SetFeatureEach(const CollectionSelector& selector,
                                std::span<const std::uint8_t> report);
    std::int32_t AddRead(const CollectionSelector& selector, TarnvelCallback callback,
                         std::uint32_t tag, std::uint32_t& unitId);
    std::int32_t AddStatusWrite(const CollectionSelector& selector, TarnvelCallback callback,
                                std::uint32_t tag, std::span<const std::uint8_t> status,
                                std::uint32_t& unitId);
    std::int32_t CopyStatus(const CollectionSelector& selector,
                            std::span<std::uint8_t> destination) const;
    // Once these return, no callback of a removed registration starts, and none still runs
    // unless the caller is that callback.
    std::int32_t Delete(std::uint32_t unitId);
    std::int32_t DeleteAll(TarnvelCallback callback);

    void KeyboardArrived(std::shared_ptr<Keyboard> keyboard) override;
    void KeyboardLeft(const Keyboard* keyboard) override;
    void ReportArrived(const Keyboard& keyboard, Usage collection,
                       std::span<const std::uint8_t> report) override;

private:
    enum class RequestKind { Read, StatusWrite };
    struct Registration {
        RequestKind kind;
        CollectionSelector selector;
        TarnvelCallback callback;
        std::uint32_t tag;
        std::vector<std::uint8_t> status;  // status writes only
    };
    using KeyboardList = std::vector<std::shared_ptr<Keyboard>>;
    struct DeviceListChanged {
        KeyboardList present;
    };
    struct ReportReceived {
        CollectionSelector source;
        std::vector<std::uint8_t> report;
    };
    using Event = std::variant<DeviceListChanged, ReportReceived>;

    // The ...Locked functions expect mutex_ held.
    KeyboardList MatchingLocked(const CollectionSelector& selector) const;
    std::optional<KeyboardList> MatchingKeyboards(const CollectionSelector& selector) const;
    // How many matching keyboards `send` succeeds on.
    std::int32_t CountTakers(const CollectionSelector& selector,
                             const std::function<bool(Keyboard&)>& send) const;
    void WaitUntilNotRunning(std::unique_lock<std::mutex>& lock,
                             std::span<const std::uint32_t> unitIds);
    bool AnyReadForLocked(const CollectionSelector& source) const;
    void RunCallbacks();
    void Deliver(const DeviceListChanged& change);
    void Deliver(const ReportReceived& received);
    void Deliver(const CollectionSelector& source, std::span<const std::uint8_t> report);
    std::vector<std::uint32_t> ReadsFor(const CollectionSelector* source) const;
    // Runs the callback of `unitId` unless the registration is gone; `describe` fills the
    // request info from the registration's selector.
    template <typename Describe>
    void Notify(std::uint32_t unitId, std::int32_t kind, Describe describe);

    std::vector<std::unique_ptr<Backend>> backends_;
    std::vector<Backend*> started_;

    mutable std::mutex mutex_;
    bool stopped_ = false;
    bool quit_ = false;
    KeyboardList keyboards_;  // oldest arrival first
    std::map<std::uint32_t, Registration> registrations_;
    std::uint32_t lastUnitId_;
    std::deque<Event> events_;
    std::condition_variable eventQueued_;
    // A callback runs now, on the callback thread or on a backend's thread; callbacks never
    // overlap and keep the order of their events.
    bool delivering_ = false;
    std::uint32_t runningUnitId_ = 0;  // whose callback runs now, 0 for none
    std::condition_variable callbackReturned_;
    std::thread callbackThread_;
};

}  // namespace tarnvel
