// The core with backends the test controls: what the virtual backend cannot show.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core.h"

namespace tarnvel {
namespace {

// ScriptedKeyboard answers with this selector's vendor and product ids and has only this usage
// page and usage as a collection, so every scripted keyboard matches it.
constexpr CollectionSelector kControl{0x0C45, 0x672E, 0xFF1C, 0x0092};
// A 64-byte report with every byte 4; a successful WriteFirst returns its length, 64.
const std::vector<std::uint8_t> kReport(64, 4);

// Gives the same write result for every report. SetFeature succeeds only when that result is
// Taken, so Refused and Gone both fail a feature report.
class ScriptedKeyboard final : public Keyboard {
public:
    explicit ScriptedKeyboard(WriteResult writes) : writes_(writes) {}
    std::uint16_t VendorId() const override { return kControl.vendorId; }
    std::uint16_t ProductId() const override { return kControl.productId; }
    bool HasCollection(Usage collection) const override {
        return collection == Usage{kControl.usagePage, kControl.usage};
    }
    WriteResult Write(Usage, std::span<const std::uint8_t>) override { return writes_; }
    bool SetFeature(Usage, std::span<const std::uint8_t>) override {
        return writes_ == WriteResult::Taken;
    }

private:
    // Const: a keyboard's behaviour cannot change during a test.
    const WriteResult writes_;
};

constexpr WriteResult kTakes = WriteResult::Taken;
constexpr WriteResult kRefuses = WriteResult::Refused;
constexpr WriteResult kGone = WriteResult::Gone;

// Reports its keyboards at Start, or cannot start at all.
class ScriptedBackend final : public Backend {
public:
    ScriptedBackend(bool starts, std::vector<WriteResult> keyboardsWrite)
        : starts_(starts), keyboardsWrite_(std::move(keyboardsWrite)) {}
    // A backend that does not start reports no keyboards. One that starts hands over one keyboard
    // per entry, in list order, before Start returns.
    bool Start(BackendSink& sink) override {
        if (!starts_) {
            return false;
        }
        for (WriteResult writes : keyboardsWrite_) {
            sink.KeyboardArrived(std::make_shared<ScriptedKeyboard>(writes));
        }
        return true;
    }
    void Stop() override {}

private:
    const bool starts_;
    const std::vector<WriteResult> keyboardsWrite_;
};

// The core is started at once, so each backend's Start has run by the time the test gets it.
std::unique_ptr<Core> StartedCore(std::vector<std::unique_ptr<Backend>> backends) {
    auto core = std::make_unique<Core>(std::move(backends));
    core->Start();
    return core;
}

std::unique_ptr<Core> CoreWithKeyboards(std::vector<WriteResult> keyboardsWrite) {
    std::vector<std::unique_ptr<Backend>> backends;
    backends.push_back(std::make_unique<ScriptedBackend>(true, std::move(keyboardsWrite)));
    return StartedCore(std::move(backends));
}

// The first backend fails to start but the second's keyboard is still counted: one failing backend
// does not keep the others out.
TEST(TarnvelCore, ABackendThatCannotStartIsLeftOut) {
    std::vector<std::unique_ptr<Backend>> backends;
    backends.push_back(std::make_unique<ScriptedBackend>(false, std::vector<WriteResult>{kTakes}));
    backends.push_back(std::make_unique<ScriptedBackend>(true, std::vector<WriteResult>{kTakes}));
    const auto core = StartedCore(std::move(backends));
    EXPECT_EQ(core->DeviceCount(kControl), 1);
}

TEST(TarnvelCore, WritesCountTheKeyboardsThatTookThem) {
    // With {Taken, Refused, Taken, Gone}, WriteEach and SetFeatureEach count only the two Taken
    // keyboards. WriteFirst goes to the first keyboard, which takes it, and returns the report's
    // 64 bytes.
    const auto core = CoreWithKeyboards({kTakes, kRefuses, kTakes, kGone});
    EXPECT_EQ(core->WriteEach(kControl, kReport), 2);
    EXPECT_EQ(core->SetFeatureEach(kControl, kReport), 2);
    EXPECT_EQ(core->WriteFirst(kControl, kReport), 64);
}

TEST(TarnvelCore, AWriteTheFirstKeyboardRefusesFails) {
    const auto core = CoreWithKeyboards({kRefuses, kTakes});
    // The second keyboard would take the report, but WriteFirst reports the first keyboard's
    // refusal as an IO error instead of moving on.
    EXPECT_EQ(core->WriteFirst(kControl, kReport), TARNVEL_E_IO);
}

// Unplugged while the report was on its way: no keyboard, which a refusal is not.
TEST(TarnvelCore, AWriteToAKeyboardThatWentFindsNone) {
    const auto core = CoreWithKeyboards({kGone, kTakes});
    EXPECT_EQ(core->WriteFirst(kControl, kReport), TARNVEL_E_NONE);
}

// A callback that looks at nothing and returns 1.
std::int32_t Ignore(const TarnvelNotification*) {
    return 1;
}

TEST(TarnvelCore, AStoppedCoreIsNotReady) {
    const auto core = CoreWithKeyboards({kTakes});
    std::uint32_t unitId = 0;
    // A registration is made while running, so the Delete below is given a real unit id.
    ASSERT_EQ(core->AddRead(kControl, Ignore, 0, unitId), 1);
    core->Stop();
    std::array<std::uint8_t, 2> status{};
    // After Stop, every call answers NOT_READY, including Delete of an id that existed.
    EXPECT_EQ(core->DeviceCount(kControl), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->WriteFirst(kControl, kReport), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->AddRead(kControl, Ignore, 0, unitId), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->CopyStatus(kControl, status), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->Delete(unitId), TARNVEL_E_NOT_READY);
}

// A keyboard with the control and the consumer collection whose reports the test makes arrive,
// from whichever thread it likes.
class ReportingBackend final : public Backend {
public:
    // Takes every write and feature report, so only delivery is under test.
    class Both final : public Keyboard {
    public:
        std::uint16_t VendorId() const override { return kControl.vendorId; }
        std::uint16_t ProductId() const override { return kControl.productId; }
        bool HasCollection(Usage collection) const override {
            return collection == vwire::kControlUsage || collection == vwire::kConsumerUsage;
        }
        WriteResult Write(Usage, std::span<const std::uint8_t>) override {
            return WriteResult::Taken;
        }
        bool SetFeature(Usage, std::span<const std::uint8_t>) override { return true; }
    };

    // Only the sink is kept; no keyboard arrives until Plug, so the fixture decides when the
    // device list changes.
    bool Start(BackendSink& sink) override {
        sink_ = &sink;
        return true;
    }
    void Stop() override {}
    // Needs Start to have run, since sink_ is null before it.
    void Plug() { sink_->KeyboardArrived(keyboard_); }
    void Arrive(Usage collection, std::uint8_t firstByte) {
        // The first byte is what DeliveryLog records. The report is handed to the sink on
        // whichever thread calls Arrive.
        const std::vector<std::uint8_t> report{firstByte, 0};
        sink_->ReportArrived(*keyboard_, collection, report);
    }

private:
    BackendSink* sink_ = nullptr;
    std::shared_ptr<Both> keyboard_ = std::make_shared<Both>();
};

// Same vendor and product as kControl, with the other collection of the Both keyboard.
constexpr CollectionSelector kConsumer{0x0C45, 0x672E, 0x000C, 0x0001};

// What the callbacks saw: each report's first byte and whether it ran on the thread that made
// it arrive; a callback for byte kHold waits until Release().
class DeliveryLog {
public:
    // The tests send this byte only when they want a callback to block.
    static constexpr std::uint8_t kHold = 0xEE;

    // Static so it can be passed as a plain callback. Report notifications are logged by their
    // first byte, and every other kind is counted as a device-list change. It needs `instance` to
    // be set.
    static std::int32_t Callback(const TarnvelNotification* notification) {
        if (notification->kind == TARNVEL_KIND_REPORT) {
            instance->Record(notification->info->data[0]);
        } else {
            instance->CountListChange();
        }
        return 1;
    }

    void CountListChange() {
        std::lock_guard lock(mutex_);
        ++listChanges_;
        changed_.notify_all();
    }
    bool WaitForListChanges(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return listChanges_ >= count; });
    }

    // Entries are appended as the callback starts, so WaitFor also sees a held callback. If
    // another callback is still inside Record, overlapped_ is set.
    void Record(std::uint8_t byte) {
        std::unique_lock lock(mutex_);
        if (running_) {
            overlapped_ = true;
        }
        running_ = true;
        entries_.push_back({byte, std::this_thread::get_id() == reporter_});
        changed_.notify_all();
        if (byte == kHold) {
            // The wait releases the mutex, so a callback the core ran at the same time would find
            // running_ set and mark the overlap.
            changed_.wait(lock, [&] { return released_; });
        }
        running_ = false;
        changed_.notify_all();
    }

    // Each callback compares its own thread to this one; until it is set, the default id matches
    // no thread.
    void ReportFrom(std::thread::id reporter) {
        std::lock_guard lock(mutex_);
        reporter_ = reporter;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // True once `count` callbacks have started.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return entries_.size() >= count; });
    }
    struct Entry {
        std::uint8_t byte;
        bool onReporter;
    };
    std::vector<Entry> Entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    bool Overlapped() {
        std::lock_guard lock(mutex_);
        return overlapped_;
    }

    // One log per test: set in SetUp before any callback can run, and cleared in TearDown after
    // Stop.
    static inline DeliveryLog* instance = nullptr;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread::id reporter_;
    bool running_ = false;
    bool overlapped_ = false;
    bool released_ = false;
    int listChanges_ = 0;
    std::vector<Entry> entries_;
};

class TarnvelDelivery : public ::testing::Test {
protected:
    // The order matters here. The instance is set first, both collections are registered (tags 1
    // and 2), and only then is the keyboard plugged, so each registration is told of its arrival.
    void SetUp() override {
        DeliveryLog::instance = &log_;
        auto backend = std::make_unique<ReportingBackend>();
        backend_ = backend.get();
        std::vector<std::unique_ptr<Backend>> backends;
        backends.push_back(std::move(backend));
        core_ = StartedCore(std::move(backends));
        std::uint32_t unitId = 0;
        ASSERT_EQ(core_->AddRead(kControl, DeliveryLog::Callback, 1, unitId), 1);
        ASSERT_EQ(core_->AddRead(kConsumer, DeliveryLog::Callback, 2, unitId), 1);
        backend_->Plug();
        // One per registration; after them the callback thread has nothing left to do.
        ASSERT_TRUE(log_.WaitForListChanges(2));
        // Arrive is called from this thread, so onReporter means the callback ran on the thread
        // that delivered the report.
        log_.ReportFrom(std::this_thread::get_id());
    }
    void TearDown() override {
        // Stopping before clearing the instance keeps a late callback from reaching a null log.
        core_->Stop();
        DeliveryLog::instance = nullptr;
    }

    // The callback thread may still be finishing its last event, so answers are sent until one
    // finds nothing ahead of it.
    bool AnAnswerRunsOnTheReporter() {
        // Up to 100 control reports, 1 ms apart. Any report whose callback does not start within
        // 10 seconds gives up at once.
        for (int tries = 0; tries < 100; ++tries) {
            const std::size_t before = log_.Entries().size();
            backend_->Arrive(vwire::kControlUsage, 1);
            if (!log_.WaitFor(before + 1)) {
                return false;
            }
            // The newest entry belongs to the report just sent, since the log lists callbacks in
            // the order they started.
            if (log_.Entries().back().onReporter) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    DeliveryLog log_;
    ReportingBackend* backend_ = nullptr;
    std::unique_ptr<Core> core_;
};

// An answer goes straight to its waiting sender; a consumer notification keeps to the callback
// thread.
TEST_F(TarnvelDelivery, AnAnswerWithNothingAheadRunsOnTheReadingThread) {
    // First, control answers must run inline; then a consumer report must still go through the
    // callback thread.
    EXPECT_TRUE(AnAnswerRunsOnTheReporter());
    const std::size_t before = log_.Entries().size();
    backend_->Arrive(vwire::kConsumerUsage, 2);
    ASSERT_TRUE(log_.WaitFor(before + 1));
    EXPECT_EQ(log_.Entries().back().byte, 2);
    EXPECT_FALSE(log_.Entries().back().onReporter);
}

// While a notification's callback runs, answers queue behind it: callbacks never overlap and
// keep the order in which their reports arrived.
TEST_F(TarnvelDelivery, AnswersWaitForTheCallbackThatRuns) {
    // The held consumer callback occupies the callback thread; WaitFor(1) makes sure it has
    // started before any answer arrives.
    backend_->Arrive(vwire::kConsumerUsage, DeliveryLog::kHold);
    ASSERT_TRUE(log_.WaitFor(1));
    backend_->Arrive(vwire::kControlUsage, 1);
    auto other = std::async(std::launch::async, [&] { backend_->Arrive(vwire::kControlUsage, 2); });
    // Waiting here fixes the order: report 2 arrives after 1 and before 3, from another thread.
    other.wait();
    backend_->Arrive(vwire::kControlUsage, 3);
    // Only now can the held callback finish; the three answers queued behind it follow.
    log_.Release();
    ASSERT_TRUE(log_.WaitFor(4));
    std::vector<int> order;
    for (const DeliveryLog::Entry& entry : log_.Entries()) {
        order.push_back(entry.byte);
    }
    EXPECT_EQ(order, (std::vector<int>{DeliveryLog::kHold, 1, 2, 3}));
    EXPECT_FALSE(log_.Overlapped());
    // Once the queue has drained, answers run inline again.
    EXPECT_TRUE(AnAnswerRunsOnTheReporter()) << "once the queue is empty";
}

}  // namespace
}  // namespace tarnvel
