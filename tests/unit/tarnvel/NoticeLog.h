#pragma once
// Records what the library's callbacks are told, for tests to wait on and inspect.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "TestKeyboard.h"
#include "tarnvel/Tarnvel.h"

namespace tarnvel::test {

struct Notice {
    std::int32_t kind = 0;
    std::uint32_t tag = 0;
    std::uint32_t unitId = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> data;
};

class NoticeLog {
public:
    void Add(const TarnvelNotification& notification) {
        const TarnvelRequestInfo& info = *notification.info;
        Notice notice{notification.kind, info.tag, info.unitId, info.length, {}};
        if (info.data != nullptr) {
            notice.data.assign(info.data, info.data + info.length);
        }
        {
            std::lock_guard lock(mutex_);
            notices_.push_back(std::move(notice));
        }
        changed_.notify_all();
    }

    // Waits until `done` holds for the notices so far.
    bool WaitUntil(const std::function<bool(const std::vector<Notice>&)>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return done(notices_); });
    }

    std::vector<Notice> All() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        notices_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Notice> notices_;
};

// The callbacks are plain functions, so the log they write is one for the test program.
inline NoticeLog& Notices() {
    static NoticeLog log;
    return log;
}

inline std::int32_t RecordNotice(const TarnvelNotification* notification) {
    Notices().Add(*notification);
    return 1;
}

// The device counts told to registration `unitId`, in order.
inline std::vector<std::uint32_t> CountsTold(const std::vector<Notice>& notices,
                                             std::uint32_t unitId) {
    std::vector<std::uint32_t> counts;
    for (const Notice& notice : notices) {
        if (notice.kind == TARNVEL_KIND_DEVICES_CHANGED && notice.unitId == unitId) {
            counts.push_back(notice.length);
        }
    }
    return counts;
}

// The reports delivered to registration `unitId`, in order.
inline std::vector<Notice> ReportsTo(const std::vector<Notice>& notices, std::uint32_t unitId) {
    std::vector<Notice> reports;
    std::copy_if(notices.begin(), notices.end(), std::back_inserter(reports),
                 [&](const Notice& notice) {
                     return notice.kind == TARNVEL_KIND_REPORT && notice.unitId == unitId;
                 });
    return reports;
}

// Waits until `unitId` has been told as many changes as `expected` holds; true when they are
// exactly `expected`.
inline bool AwaitCounts(std::uint32_t unitId, const std::vector<std::uint32_t>& expected) {
    Notices().WaitUntil([&](const std::vector<Notice>& notices) {
        return CountsTold(notices, unitId).size() >= expected.size();
    });
    return CountsTold(Notices().All(), unitId) == expected;
}

// Waits until the newest count told to `unitId` is `count`, for a registration made while
// earlier changes may still be on their way.
inline bool AwaitNewestCount(std::uint32_t unitId, std::uint32_t count) {
    return Notices().WaitUntil([&](const std::vector<Notice>& notices) {
        const auto counts = CountsTold(notices, unitId);
        return !counts.empty() && counts.back() == count;
    });
}

}  // namespace tarnvel::test
