// The lock programs take in turn to talk to the keyboard, and its count of writes.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/LockTurn.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::fs {
namespace {

constexpr std::chrono::milliseconds kNoWait{0};

TEST(LockTurn, CountsWritesInTheFileForEveryLaterHolder) {
    test::TempDir dir;
    const auto file = dir.path() / "turn.lock";
    {
        LockTurn first = LockTurn::Take(file, kNoWait);
        ASSERT_EQ(first.outcome(), LockTurn::Outcome::Held);
        EXPECT_EQ(first.Writes(), 0u);
        ASSERT_TRUE(first.CountWrite());
        ASSERT_TRUE(first.CountWrite());
        // Held by the first: the second gets no turn and can tell nothing.
        LockTurn waiting = LockTurn::Take(file, kNoWait);
        EXPECT_EQ(waiting.outcome(), LockTurn::Outcome::TimedOut);
        EXPECT_EQ(waiting.Writes(), std::nullopt);
        EXPECT_FALSE(waiting.CountWrite());
    }
    LockTurn next = LockTurn::Take(file, kNoWait);
    ASSERT_EQ(next.outcome(), LockTurn::Outcome::Held);
    EXPECT_EQ(next.Writes(), 2u);
    // Eight bytes, little-endian, so every program reads the same count.
    const std::vector<char> expected{2, 0, 0, 0, 0, 0, 0, 0};
    const std::optional<std::string> bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::vector<char>(bytes->begin(), bytes->end()), expected);
}

TEST(LockTurn, ASpoiltCountTellsNothingUntilTheNextWriteStartsItAgain) {
    test::TempDir dir;
    const auto file = dir.path() / "turn.lock";
    ASSERT_TRUE(WriteFileAtomically(file, "abc"));
    LockTurn turn = LockTurn::Take(file, kNoWait);
    ASSERT_EQ(turn.outcome(), LockTurn::Outcome::Held);
    EXPECT_EQ(turn.Writes(), std::nullopt);
    ASSERT_TRUE(turn.CountWrite());
    EXPECT_EQ(turn.Writes(), 1u);
    EXPECT_EQ(LockTurn::Take({}, kNoWait).outcome(), LockTurn::Outcome::Unavailable);
}

}  // namespace
}  // namespace orvantix::fs
