/*
 * Keeps the keyboards the backends report, the registrations keyed by unit id, and a queue of
 * events that one callback thread drains. Backends call KeyboardArrived, KeyboardLeft and
 * ReportArrived from their own threads. These update state under mutex_ and queue
 * DeviceListChanged or ReportReceived events, except a control answer that finds nothing queued or
 * running, which the backend thread delivers itself. The delivering_ flag keeps callbacks from
 * overlapping on either thread, and runningUnitId_ with callbackReturned_ lets Delete and
 * DeleteAll wait out a removed registration's callback. Stop clears the registrations, stops the
 * backends and then joins the callback thread.
 */
#include "Core.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "Diagnostics.h"

namespace tarnvel {
namespace {

// A keyboard that floods reports while a callback blocks must not exhaust memory: reports that
// find this many events waiting are dropped.
constexpr std::size_t kMaxQueuedEvents = 4096;

// The threads running callbacks now: the callback thread, and a reader thread while it delivers
// an answer itself (one at a time). Not thread_local: the dynamic TLS of a library loaded with
// dlopen trips up the leak checker's scan of the program's threads.
std::atomic<std::thread::id> callbackThread;
// Set by ReportArrived only around a direct delivery, so that OnCallbackThread also holds on that
// backend thread while it runs a callback.
std::atomic<std::thread::id> directThread;

// The usage page and usage of a selector form the collection key that the Keyboard methods take.
Usage CollectionOf(const CollectionSelector& selector) {
    return {selector.usagePage, selector.usage};
}

// A keyboard matches only if vendor id, product id and collection all agree.
bool Matches(const Keyboard& keyboard, const CollectionSelector& selector) {
    return keyboard.VendorId() == selector.vendorId && keyboard.ProductId() == selector.productId &&
           keyboard.HasCollection(CollectionOf(selector));
}

std::uint32_t CountMatching(std::span<const std::shared_ptr<Keyboard>> keyboards,
                            const CollectionSelector& selector) {
    return static_cast<std::uint32_t>(std::count_if(
        keyboards.begin(), keyboards.end(),
        [&](const std::shared_ptr<Keyboard>& keyboard) { return Matches(*keyboard, selector); }));
}

// Converts a count of keyboards or bytes into the int32 result the C entry points return.
std::int32_t CountResult(std::size_t count) {
    return static_cast<std::int32_t>(count);
}

}  // namespace

// AddRead and AddStatusWrite pre-increment lastUnitId_, so with lastUnitId 0 the first id is 1,
// and 0 stays free to mean "no callback running" in runningUnitId_.
Core::Core(std::vector<std::unique_ptr<Backend>> backends, std::uint32_t lastUnitId)
    : backends_(std::move(backends)), lastUnitId_(lastUnitId) {}

Core::~Core() {
    Stop();
}

void Core::Start() {
    // The thread runs before any backend starts, so the keyboards each Start announces are
    // delivered as soon as they are queued.
    callbackThread_ = std::thread([this] { RunCallbacks(); });
    for (const std::unique_ptr<Backend>& backend : backends_) {
        if (backend->Start(*this)) {
            // Only backends whose Start succeeded are stopped later.
            started_.push_back(backend.get());
        } else {
            Trace("a backend could not start; going on without it");
        }
    }
}

void Core::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Stop may run twice, from an explicit call and from the destructor; the second call ends
        // here.
        if (stopped_) {
            return;
        }
        stopped_ = true;
        // With the registrations gone, Notify finds nothing to run, so no callback starts from
        // here on.
        registrations_.clear();
    }
    // Backends call into the core from their threads, so no lock may be held while they end.
    for (Backend* backend : started_) {
        backend->Stop();
    }
    started_.clear();
    {
        std::lock_guard lock(mutex_);
        // stopped_ already refuses new calls; quit_ ends the callback thread, and it is set only
        // once the backends can no longer queue events.
        quit_ = true;
    }
    eventQueued_.notify_all();
    if (callbackThread_.joinable()) {
        callbackThread_.join();
    }
    // Keyboards close their connections as they go, which is done outside the lock.
    KeyboardList keyboards;
    std::deque<Event> events;
    {
        std::lock_guard lock(mutex_);
        // Queued events hold keyboard lists too, so both are moved out and their keyboard
        // references are released at scope end, outside the lock.
        keyboards.swap(keyboards_);
        events.swap(events_);
    }
}

bool Core::OnCallbackThread() {
    const std::thread::id self = std::this_thread::get_id();
    // Both ids are process-wide, so this holds on the callback thread of any Core; a cleared id
    // equals no running thread.
    return self == callbackThread.load() || self == directThread.load();
}

std::uint32_t Core::LastUnitId() const {
    std::lock_guard lock(mutex_);
    return lastUnitId_;
}

std::int32_t Core::DeviceCount(const CollectionSelector& selector) const {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        return TARNVEL_E_NOT_READY;
    }
    return CountResult(CountMatching(keyboards_, selector));
}

Core::KeyboardList Core::MatchingLocked(const CollectionSelector& selector) const {
    KeyboardList matching;
    std::copy_if(
        keyboards_.begin(), keyboards_.end(), std::back_inserter(matching),
        [&](const std::shared_ptr<Keyboard>& keyboard) { return Matches(*keyboard, selector); });
    return matching;
}

// The shared_ptrs are copied under the lock, so writes happen without it, and a keyboard that
// leaves meanwhile stays alive until its write returns.
std::optional<Core::KeyboardList> Core::MatchingKeyboards(
    const CollectionSelector& selector) const {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        return std::nullopt;
    }
    return MatchingLocked(selector);
}

// `send` runs outside the lock; with three matching keyboards and one refusing, the result is 2.
std::int32_t Core::CountTakers(const CollectionSelector& selector,
                               const std::function<bool(Keyboard&)>& send) const {
    const auto matching = MatchingKeyboards(selector);
    if (!matching) {
        return TARNVEL_E_NOT_READY;
    }
    return CountResult(
        std::count_if(matching->begin(), matching->end(),
                      [&](const std::shared_ptr<Keyboard>& keyboard) { return send(*keyboard); }));
}

// The front is the oldest arrival. Taken returns the report's length (64 for a control report), a
// keyboard gone mid-write counts as no keyboard, and a refusal is an I/O error.
std::int32_t Core::WriteFirst(const CollectionSelector& selector,
                              std::span<const std::uint8_t> report) {
    const auto matching = MatchingKeyboards(selector);
    if (!matching) {
        return TARNVEL_E_NOT_READY;
    }
    if (matching->empty()) {
        return TARNVEL_E_NONE;
    }
    switch (matching->front()->Write(CollectionOf(selector), report)) {
        case WriteResult::Taken:
            return CountResult(report.size());
        case WriteResult::Gone:
            return TARNVEL_E_NONE;
        case WriteResult::Refused:
            break;
    }
    return TARNVEL_E_IO;
}

// Refused and Gone both leave a keyboard uncounted.
std::int32_t Core::WriteEach(const CollectionSelector& selector,
                             std::span<const std::uint8_t> report) {
    return CountTakers(selector, [&](Keyboard& keyboard) {
        return keyboard.Write(CollectionOf(selector), report) == WriteResult::Taken;
    });
}

std::int32_t Core::SetFeatureEach(const CollectionSelector& selector,
                                  std::span<const std::uint8_t> report) {
    return CountTakers(selector, [&](Keyboard& keyboard) {
        return keyboard.SetFeature(CollectionOf(selector), report);
    });
}

// unitId is written only on success, which returns 1.
std::int32_t Core::AddRead(const CollectionSelector& selector, TarnvelCallback callback,
                           std::uint32_t tag, std::uint32_t& unitId) {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        return TARNVEL_E_NOT_READY;
    }
    unitId = ++lastUnitId_;
    registrations_.emplace(unitId, Registration{RequestKind::Read, selector, callback, tag, {}});
    return 1;
}

std::int32_t Core::AddStatusWrite(const CollectionSelector& selector, TarnvelCallback callback,
                                  std::uint32_t tag, std::span<const std::uint8_t> status,
                                  std::uint32_t& unitId) {
    // The status is copied into the registration so later arrivals and CopyStatus can use it.
    KeyboardList present;
    std::uint32_t added = 0;
    {
        // Registering and taking the keyboards to write under one lock means that a keyboard
        // arriving meanwhile gets the status exactly once, here or on its arrival.
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return TARNVEL_E_NOT_READY;
        }
        added = ++lastUnitId_;
        registrations_.emplace(
            added,
            Registration{
                RequestKind::StatusWrite, selector, callback, tag, {status.begin(), status.end()}});
        present = MatchingLocked(selector);
    }
    // The results of these writes do not affect the return value.
    for (const std::shared_ptr<Keyboard>& keyboard : present) {
        keyboard->Write(CollectionOf(selector), status);
    }
    unitId = added;
    return 1;
}

std::int32_t Core::CopyStatus(const CollectionSelector& selector,
                              std::span<std::uint8_t> destination) const {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        return TARNVEL_E_NOT_READY;
    }
    // The newest standing status write is the one the keyboards saw last.
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
        const Registration& registration = it->second;
        if (registration.kind == RequestKind::StatusWrite && registration.selector == selector) {
            // A 2-byte status copied into a 64-byte buffer gives 2; a shorter buffer truncates.
            const std::size_t count = std::min(destination.size(), registration.status.size());
            std::copy_n(registration.status.begin(), count, destination.begin());
            return CountResult(count);
        }
    }
    return TARNVEL_E_NONE;
}

std::int32_t Core::Delete(std::uint32_t unitId) {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        return TARNVEL_E_NOT_READY;
    }
    // An unknown id returns at once without waiting.
    if (registrations_.erase(unitId) == 0) {
        return TARNVEL_E_NONE;
    }
    // The wait releases the lock; the erased id cannot start again because Notify looks it up
    // first.
    WaitUntilNotRunning(lock, std::span(&unitId, 1));
    return 1;
}

std::int32_t Core::DeleteAll(TarnvelCallback callback) {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        return TARNVEL_E_NOT_READY;
    }
    std::vector<std::uint32_t> removed;
    // Matching is by callback pointer alone, so reads and status writes of that callback are both
    // removed.
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (it->second.callback == callback) {
            removed.push_back(it->first);
            it = registrations_.erase(it);
        } else {
            ++it;
        }
    }
    WaitUntilNotRunning(lock, removed);
    return CountResult(removed.size());
}

void Core::WaitUntilNotRunning(std::unique_lock<std::mutex>& lock,
                               std::span<const std::uint32_t> unitIds) {
    // On the callback thread nothing else runs, unless it is the caller's own callback.
    if (OnCallbackThread()) {
        return;
    }
    // runningUnitId_ is reset only after a callback returns, so waiting here from inside that
    // callback would never end; hence the early return above.
    callbackReturned_.wait(lock, [&] {
        return std::find(unitIds.begin(), unitIds.end(), runningUnitId_) == unitIds.end();
    });
}

// Standing statuses are collected under the lock and written outside it, since the writes go to
// the device.
void Core::KeyboardArrived(std::shared_ptr<Keyboard> keyboard) {
    std::vector<std::pair<Usage, std::vector<std::uint8_t>>> statuses;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        keyboards_.push_back(keyboard);
        for (const auto& [unitId, registration] : registrations_) {
            if (registration.kind == RequestKind::StatusWrite &&
                Matches(*keyboard, registration.selector)) {
                statuses.emplace_back(CollectionOf(registration.selector), registration.status);
            }
        }
    }
    // Callbacks hear of the keyboard only once it shows the standing status.
    for (const auto& [collection, status] : statuses) {
        keyboard->Write(collection, status);
    }
    {
        // Stop may have run during the writes, so stopped_ is checked again before queuing.
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        // The event copies the whole list, so callbacks count against the keyboards present at
        // this moment.
        events_.push_back(DeviceListChanged{keyboards_});
    }
    eventQueued_.notify_one();
}

// A keyboard not in the list is ignored; removal still happens after Stop so the list ends up
// empty.
void Core::KeyboardLeft(const Keyboard* keyboard) {
    std::shared_ptr<Keyboard> gone;
    {
        std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(keyboards_.begin(), keyboards_.end(),
                         [&](const std::shared_ptr<Keyboard>& k) { return k.get() == keyboard; });
        if (found == keyboards_.end()) {
            return;
        }
        // Moving the last reference into `gone` puts the keyboard's destruction after the lock is
        // released.
        gone = std::move(*found);
        keyboards_.erase(found);
        if (stopped_) {
            return;
        }
        events_.push_back(DeviceListChanged{keyboards_});
    }
    eventQueued_.notify_one();
}

void Core::ReportArrived(const Keyboard& keyboard, Usage collection,
                         std::span<const std::uint8_t> report) {
    const CollectionSelector source{keyboard.VendorId(), keyboard.ProductId(), collection.page,
                                    collection.usage};
    {
        std::lock_guard lock(mutex_);
        // Reports that no Read registration wants are dropped before any copy is made.
        if (stopped_ || !AnyReadForLocked(source)) {
            return;
        }
        // An answer that nothing else is ahead of goes to its waiting sender from here: a hop
        // through the callback thread costs a wake-up, which is most of a round trip's time.
        if (collection == vwire::kControlUsage && !delivering_ && events_.empty()) {
            delivering_ = true;
        } else if (events_.size() >= kMaxQueuedEvents) {
            Trace("callbacks fall behind; a report was dropped");
            return;
        } else {
            events_.push_back(ReportReceived{source, {report.begin(), report.end()}});
            eventQueued_.notify_one();
            return;
        }
    }
    directThread = std::this_thread::get_id();
    Deliver(source, report);
    directThread = std::thread::id();
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        delivering_ = false;
        // Events queued during the direct delivery found the callback thread unable to proceed, so
        // it must be woken now.
        queued = !events_.empty();
    }
    if (queued) {
        eventQueued_.notify_one();
    }
}

// Reads match only on full selector equality with the report's source.
bool Core::AnyReadForLocked(const CollectionSelector& source) const {
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
        return entry.second.kind == RequestKind::Read && entry.second.selector == source;
    });
}

void Core::RunCallbacks() {
    callbackThread = std::this_thread::get_id();
    for (;;) {
        std::deque<Event> batch;
        {
            std::unique_lock lock(mutex_);
            // quit_ wins even with events waiting; those are destroyed by Stop.
            eventQueued_.wait(lock, [this] { return quit_ || (!events_.empty() && !delivering_); });
            if (quit_) {
                // Thread ids are reused: a later thread must not pass for this one.
                callbackThread = std::thread::id();
                return;
            }
            // The whole queue is taken at once, and delivering_ makes ReportArrived queue instead
            // of delivering directly while this batch runs.
            batch.swap(events_);
            delivering_ = true;
        }
        for (const Event& event : batch) {
            std::visit([this](const auto& happened) { Deliver(happened); }, event);
        }
        std::lock_guard lock(mutex_);
        delivering_ = false;
    }
}

// Callback, tag and selector are copied under the lock so the callback runs without it;
// runningUnitId_ is set before unlocking so Delete of this id waits for it.
template <typename Describe>
void Core::Notify(std::uint32_t unitId, std::int32_t kind, Describe describe) {
    TarnvelCallback callback = nullptr;
    std::uint32_t tag = 0;
    CollectionSelector selector;
    {
        std::lock_guard lock(mutex_);
        const auto found = registrations_.find(unitId);
        if (found == registrations_.end()) {
            return;
        }
        callback = found->second.callback;
        tag = found->second.tag;
        selector = found->second.selector;
        runningUnitId_ = unitId;
    }
    TarnvelRequestInfo info = describe(selector);
    info.tag = tag;
    info.unitId = unitId;
    const TarnvelNotification notification{kind, &info};
    try {
        // Exceptions are caught so they never end the callback thread or the backend thread
        // delivering directly.
        callback(&notification);
    } catch (...) {
        Trace("a callback threw; the exception was dropped");
    }
    {
        std::lock_guard lock(mutex_);
        runningUnitId_ = 0;
    }
    // Several Delete or DeleteAll callers may wait on different ids, so all of them are woken to
    // recheck.
    callbackReturned_.notify_all();
}

// Every Read registration hears of the change, whatever its selector; with two keyboards present
// and one matching its selector, it receives 1.
void Core::Deliver(const DeviceListChanged& change) {
    for (std::uint32_t unitId : ReadsFor(nullptr)) {
        Notify(unitId, TARNVEL_KIND_DEVICES_CHANGED, [&](const CollectionSelector& selector) {
            return TarnvelRequestInfo{0, CountMatching(change.present, selector), nullptr, 0};
        });
    }
}

void Core::Deliver(const ReportReceived& received) {
    Deliver(received.source, received.report);
}

// `report` points into the queued event or the backend's buffer, so callbacks may use it only
// during the call.
void Core::Deliver(const CollectionSelector& source, std::span<const std::uint8_t> report) {
    for (std::uint32_t unitId : ReadsFor(&source)) {
        Notify(unitId, TARNVEL_KIND_REPORT, [&](const CollectionSelector&) {
            return TarnvelRequestInfo{0, static_cast<std::uint32_t>(report.size()), report.data(),
                                      0};
        });
    }
}

// Ids are collected under the lock and callbacks run later without it; a registration deleted in
// between is skipped by Notify.
std::vector<std::uint32_t> Core::ReadsFor(const CollectionSelector* source) const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> unitIds;
    for (const auto& [unitId, registration] : registrations_) {
        if (registration.kind == RequestKind::Read &&
            (source == nullptr || registration.selector == *source)) {
            unitIds.push_back(unitId);
        }
    }
    return unitIds;
}

}  // namespace tarnvel
