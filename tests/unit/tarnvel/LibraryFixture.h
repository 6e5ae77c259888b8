#pragma once
// A running library with its own keyboard folder; keyboards are sockets the test makes there.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>

#include "LibraryApi.h"
#include "NoticeLog.h"
#include "TestKeyboard.h"
#include "tests/unit/support/TempDir.h"

namespace tarnvel::test {

// How often a wait without a callback to wake it looks again.
inline constexpr std::chrono::milliseconds kPollInterval{2};

// Waits until the library counts `expected` keyboards with `selector`.
inline bool AwaitDeviceCount(std::int32_t expected, const CollectionSelector& selector = kControl) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (DeviceCount(selector) != expected) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFolder(folder_.path());
        Notices().Clear();
        ASSERT_EQ(Api().init(0), 1);
    }
    void TearDown() override { EXPECT_EQ(Api().end(), 1); }

    static void UseFolder(const std::filesystem::path& folder) {
        ::setenv("ORVANTIX_VKBD_DIR", folder.c_str(), 1);
    }

    // A keyboard the library has connected to; the caller waits for its arrival.
    std::unique_ptr<TestKeyboard> Plug(const std::string& name) {
        auto keyboard = std::make_unique<TestKeyboard>(folder_ / name);
        EXPECT_TRUE(keyboard->AwaitConnection()) << name;
        return keyboard;
    }

    // A standing read recording into Notices().
    std::uint32_t Read(const CollectionSelector& selector, std::uint32_t tag) {
        std::uint32_t unitId = 0;
        EXPECT_EQ(AsyncRead(selector, RecordNotice, tag, unitId), 1);
        EXPECT_NE(unitId, 0u);
        return unitId;
    }

    orvantix::test::TempDir folder_;
};

}  // namespace tarnvel::test
