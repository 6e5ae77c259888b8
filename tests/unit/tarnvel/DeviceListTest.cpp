// The device list of libTarnvel.so: counting, plugging and unplugging virtual keyboards, stale
// socket files, and starting afresh.

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "LibraryFixture.h"

namespace tarnvel::test {
namespace {

using vwire::Collection;

// One row: a name for failure messages, a selector, and whether a plugged virtual keyboard counts
// under it.
struct SelectorCase {
    const char* what;
    CollectionSelector selector;
    bool counted;
};

// The last three rows each differ from kControl in one field only: vendor, product and usage.
const SelectorCase kSelectorCases[] = {
    {"control", kControl, true},
    {"consumer", kConsumer, true},
    {"status", kStatus, true},
    {"another vendor", {0x0C46, 0x672E, 0xFF1C, 0x0092}, false},
    {"another product", {0x0C45, 0x672F, 0xFF1C, 0x0092}, false},
    {"another collection", {0x0C45, 0x672E, 0xFF1C, 0x0093}, false},
};

// Counted selectors must show `present` keyboards and the rest zero; each failure names the row
// and the count.
void ExpectCounts(std::int32_t present) {
    for (const SelectorCase& c : kSelectorCases) {
        EXPECT_EQ(DeviceCount(c.selector), c.counted ? present : 0) << c.what << ", " << present;
    }
}

TEST_F(LibraryTest, CountsTheKeyboardsThatHaveTheSelectedCollection) {
    ExpectCounts(0);
    auto a = Plug("a.sock");
    // Counts are checked only after the awaited count, since a new socket is noticed in the
    // background.
    ASSERT_TRUE(AwaitDeviceCount(1));
    ExpectCounts(1);
    auto b = Plug("b.sock");
    ASSERT_TRUE(AwaitDeviceCount(2));
    ExpectCounts(2);
}

TEST_F(LibraryTest, OnlySocketFilesCount) {
    // A listener whose name does not end in ".sock" is never counted; only b.sock is.
    auto ignored = std::make_unique<TestKeyboard>(folder_ / "keyboard.socket");
    auto counted = Plug("b.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    EXPECT_EQ(DeviceCount(kControl), 1);
}

TEST_F(LibraryTest, EveryChangeOfTheDeviceListIsToldWithTheNewCount) {
    const std::uint32_t control = Read(kControl, kTagCtrl);
    // A registration for another vendor is still told every list change, each time with a count of
    // 0.
    const std::uint32_t foreign = Read({0x0C46, 0x672E, 0xFF1C, 0x0092}, kTagCtrl);
    auto a = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(control, {1}));
    auto b = Plug("b.sock");
    ASSERT_TRUE(AwaitCounts(control, {1, 2}));

    // Removing the socket file counts as leaving, and the library hangs up on the keyboard.
    a->RemoveFile();
    ASSERT_TRUE(AwaitCounts(control, {1, 2, 1}));
    EXPECT_TRUE(a->AwaitHangUp());
    b->HangUp();
    ASSERT_TRUE(AwaitCounts(control, {1, 2, 1, 0}));

    // Four changes, four notices, all with a count of 0 for the foreign vendor.
    EXPECT_TRUE(AwaitCounts(foreign, {0, 0, 0, 0}));
    for (const Notice& notice : Notices().All()) {
        EXPECT_EQ(notice.kind, TARNVEL_KIND_DEVICES_CHANGED);
        EXPECT_EQ(notice.tag, kTagCtrl);
    }
}

TEST_F(LibraryTest, AKeyboardThatLeavesTwoWaysIsToldGoneOnce) {
    const std::uint32_t control = Read(kControl, kTagCtrl);
    auto a = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(control, {1}));
    a->RemoveFile();
    // Leaving by both file and hang-up must be told as one change.
    a->HangUp();
    ASSERT_TRUE(AwaitCounts(control, {1, 0}));
    // The next change is the next arrival, with nothing told between.
    auto b = Plug("b.sock");
    EXPECT_TRUE(AwaitCounts(control, {1, 0, 1}));
}

TEST_F(LibraryTest, AStaleSocketFileCountsOnlyOnceCreatedAnew) {
    // The library is stopped so that "before.sock" exists when init runs.
    ASSERT_EQ(Api().end(), 1);
    MakeStaleSocketFile(folder_ / "before.sock");
    ASSERT_EQ(Api().init(0), 1);
    const std::uint32_t control = Read(kControl, kTagCtrl);
    MakeStaleSocketFile(folder_ / "during.sock");
    auto good = Plug("good.sock");
    // Neither stale file counts alongside good.sock, whether made before or after init.
    ASSERT_TRUE(AwaitCounts(control, {1}));

    for (const char* name : {"before.sock", "during.sock"}) {
        std::filesystem::remove(folder_ / name);
    }
    // Once each name is listened on anew, both are counted.
    auto before = Plug("before.sock");
    auto during = Plug("during.sock");
    EXPECT_TRUE(AwaitCounts(control, {1, 2, 3}));
}

TEST_F(LibraryTest, WriteOneGoesToTheOldestKeyboardOnly) {
    EXPECT_EQ(WriteOne(kControl, CommandReport(1)), TARNVEL_E_NONE);
    // "z.sock" arrives first, so the oldest keyboard is chosen by arrival, not by name.
    auto a = Plug("z.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    auto b = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(2));

    EXPECT_EQ(WriteOne(kControl, CommandReport(1)), 64);
    EXPECT_EQ(a->Receive(), MakePacket(Collection::Control, CommandReport(1)));
    EXPECT_EQ(b->ReceiveWaiting(), std::nullopt);

    // When the oldest leaves, the next oldest receives the writes.
    a->RemoveFile();
    ASSERT_TRUE(AwaitDeviceCount(1));
    EXPECT_EQ(WriteOne(kControl, CommandReport(2)), 64);
    EXPECT_EQ(b->Receive(), MakePacket(Collection::Control, CommandReport(2)));
}

TEST_F(LibraryTest, AReportTheCollectionDoesNotCarryIsNotWritten) {
    auto a = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    // This short report is refused with an IO error rather than written.
    EXPECT_EQ(WriteOne(kControl, {4, 0, 0, 1}), TARNVEL_E_IO);
}

TEST_F(LibraryTest, InitWhileRunningChangesNothing) {
    const std::uint32_t control = Read(kControl, kTagCtrl);
    auto a = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(control, {1}));
    // A second init succeeds but keeps the same keyboards and registrations; the counts carry on
    // from 1.
    ASSERT_EQ(Api().init(0), 1);
    EXPECT_EQ(DeviceCount(kControl), 1);
    auto b = Plug("b.sock");
    EXPECT_TRUE(AwaitCounts(control, {1, 2}));
}

TEST_F(LibraryTest, EndThenInitStartsAfresh) {
    const std::uint32_t old = Read(kControl, kTagCtrl);
    auto first = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(old, {1}));

    ASSERT_EQ(Api().end(), 1);
    // End hangs up on the keyboards and leaves every call not ready.
    EXPECT_TRUE(first->AwaitHangUp());
    EXPECT_EQ(DeviceCount(kControl), TARNVEL_E_NOT_READY);

    orvantix::test::TempDir otherFolder;
    // The folder is switched before init, so the new start reads only the new folder.
    UseFolder(otherFolder.path());
    TestKeyboard second(otherFolder / "b.sock");
    ASSERT_EQ(Api().init(0), 1);
    ASSERT_TRUE(second.AwaitConnection());
    ASSERT_TRUE(AwaitDeviceCount(1));

    const std::uint32_t fresh = Read(kControl, kTagCtrl);
    // Registrations do not survive end: the new id differs, and deleting the old one finds
    // nothing.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(Api().deleteFromUnitId(old), TARNVEL_E_NONE);
    TestKeyboard third(otherFolder / "c.sock");
    ASSERT_TRUE(third.AwaitConnection());
    EXPECT_TRUE(AwaitNewestCount(fresh, 2));
    // The old registration was told only the single count from before end.
    EXPECT_EQ(CountsTold(Notices().All(), old), (std::vector<std::uint32_t>{1}));
}

TEST_F(LibraryTest, AMissingFolderIsCreated) {
    ASSERT_EQ(Api().end(), 1);
    const auto folder = folder_ / "not" / "there";
    UseFolder(folder);
    ASSERT_EQ(Api().init(0), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    TestKeyboard keyboard(folder / "a.sock");
    ASSERT_TRUE(keyboard.AwaitConnection());
    EXPECT_TRUE(AwaitDeviceCount(1));
}

TEST_F(LibraryTest, AFolderThatCannotBeMadeMeansNoVirtualKeyboards) {
    ASSERT_EQ(Api().end(), 1);
    const auto blocker = folder_ / "file";
    { std::ofstream(blocker) << "not a folder"; }
    UseFolder(blocker / "keyboards");
    ASSERT_EQ(Api().init(0), 1);
    EXPECT_EQ(DeviceCount(kControl), 0);
}

// Another user who made the folder first could pose as the keyboard and be handed the user's
// macros: the library leaves such a folder alone, and says why.
TEST_F(LibraryTest, AFolderOthersMayWriteToMeansNoVirtualKeyboards) {
    ASSERT_EQ(Api().end(), 1);
    const auto shared = folder_ / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    // A listener planted in the shared folder must not be counted.
    TestKeyboard planted(shared / "a.sock");
    UseFolder(shared);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(Api().init(0), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(DeviceCount(kControl), 0);
    EXPECT_NE(said.find("no virtual keyboards: " + shared.string() +
                        " is not safe to use: other users may write to it (mode 0777)"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace tarnvel::test
