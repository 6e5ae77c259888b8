// Reports from virtual keyboards reaching the standing reads of libTarnvel.so, and callbacks
// that call back into the library.

#include <atomic>
#include <thread>

#include "LibraryFixture.h"

namespace tarnvel::test {
namespace {

using vwire::Collection;

// Differs from kConsumer only in its first field, so the keyboard's consumer reports must not
// reach a read made with it.
const CollectionSelector kForeignConsumer{0x0C46, 0x672E, 0x000C, 0x0001};

// All three reads are registered before the keyboard arrives. Awaiting the count of 1 makes sure
// the library knows the keyboard before any packet is sent.
TEST_F(LibraryTest, ReportsReachTheReadsOfTheirCollection) {
    const std::uint32_t control = Read(kControl, kTagCtrl);
    const std::uint32_t consumer = Read(kConsumer, kTagCons);
    const std::uint32_t foreign = Read(kForeignConsumer, kTagCons);
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(control, {1}));

    // Setting byte 8 makes the delivered control report differ from a bare CommandReport, so the
    // check proves the whole 64 bytes were passed on.
    Bytes answer = CommandReport(3);
    answer[8] = 0x5A;
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0xFF, 0x02})));
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Control, answer)));
    // Only the control report is awaited. The consumer packet was sent first on the same
    // connection, so its notice is expected to be logged already.
    ASSERT_TRUE(Notices().WaitUntil(
        [&](const std::vector<Notice>& notices) { return !ReportsTo(notices, control).empty(); }));

    const auto notices = Notices().All();
    const auto toConsumer = ReportsTo(notices, consumer);
    ASSERT_EQ(toConsumer.size(), 1u);
    EXPECT_EQ(toConsumer[0].tag, kTagCons);
    EXPECT_EQ(toConsumer[0].data, (Bytes{0xFF, 0x02}));
    const auto toControl = ReportsTo(notices, control);
    ASSERT_EQ(toControl.size(), 1u);
    EXPECT_EQ(toControl[0].tag, kTagCtrl);
    EXPECT_EQ(toControl[0].length, 64u);
    EXPECT_EQ(toControl[0].data, answer);
    EXPECT_TRUE(ReportsTo(notices, foreign).empty());
}

TEST_F(LibraryTest, PacketsOfUnknownCollectionOrLengthAreDropped) {
    const std::uint32_t consumer = Read(kConsumer, kTagCons);
    const std::uint32_t control = Read(kControl, kTagCtrl);
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(consumer, {1}));

    // Covers two unknown collection bytes, a one-byte consumer report, control reports one byte
    // short and one byte long, and a packet with no report. None of them may produce a notice.
    const Packet dropped[] = {
        {0, 0xFF, 0x02},
        {9, 0xFF, 0x02},
        MakePacket(Collection::Consumer, {0xFF}),
        MakePacket(Collection::Control, Bytes(63, 4)),
        MakePacket(Collection::Control, Bytes(65, 4)),
        {static_cast<std::uint8_t>(Collection::Consumer)},
    };
    for (const Packet& packet : dropped) {
        ASSERT_TRUE(keyboard->Send(packet));
    }
    // The valid packet goes last, so once it is delivered every dropped packet has already been
    // handled.
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0x01, 0x04})));
    ASSERT_TRUE(Notices().WaitUntil(
        [&](const std::vector<Notice>& notices) { return !ReportsTo(notices, consumer).empty(); }));

    const auto notices = Notices().All();
    const auto delivered = ReportsTo(notices, consumer);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].data, (Bytes{0x01, 0x04}));
    EXPECT_TRUE(ReportsTo(notices, control).empty());
    // The count stays at 1, showing that bad packets do not cost the keyboard its connection.
    EXPECT_EQ(DeviceCount(kControl), 1);
}

TEST_F(LibraryTest, ADeletedReadIsToldNothingMore) {
    const std::uint32_t deleted = Read(kConsumer, kTagCons);
    const std::uint32_t kept = Read(kConsumer, kTagCons);
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(kept, {1}));
    // Deletion happens only after the count notice, so both reads saw the arrival and only the
    // report afterwards can tell them apart.
    ASSERT_EQ(Api().deleteFromUnitId(deleted), 1);

    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0x01, 0x04})));
    ASSERT_TRUE(Notices().WaitUntil(
        [&](const std::vector<Notice>& notices) { return !ReportsTo(notices, kept).empty(); }));
    EXPECT_TRUE(ReportsTo(Notices().All(), deleted).empty());
}

// State of the callbacks below; callbacks are plain functions.
std::atomic<std::uint32_t> victimUnitId{0};

// Deletes the victim on every report. On the second report the id is already gone, and the result
// of that delete is ignored.
std::int32_t DeleteVictim(const TarnvelNotification* notification) {
    if (notification->kind == TARNVEL_KIND_REPORT) {
        Api().deleteFromUnitId(victimUnitId.load());
    }
    return RecordNotice(notification);
}

// The deleter is registered first, so for each report it runs before the victim and removes it
// before its turn. The victim's count notice still comes before the deletion.
TEST_F(LibraryTest, ARegistrationDeletedBeforeItsTurnIsNotCalled) {
    std::uint32_t deleter = 0;
    ASSERT_EQ(AsyncRead(kConsumer, DeleteVictim, kTagCons, deleter), 1);
    victimUnitId = Read(kConsumer, kTagCons);
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(victimUnitId, {1}));

    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0x01, 0x04})));
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0x02, 0x04})));
    ASSERT_TRUE(Notices().WaitUntil([&](const std::vector<Notice>& notices) {
        return ReportsTo(notices, deleter).size() == 2;
    }));
    EXPECT_TRUE(ReportsTo(Notices().All(), victimUnitId).empty());
}

// A bank switch as the program makes it: from inside the consumer callback, replace the status
// write with the other bank's flags and send a command.
struct BankState {
    // statusUnitId holds the current standing status write. flags toggles its low bit, 0x02 to
    // 0x03 and back. deletedOld adds up the delete results, which are 1 on success.
    std::atomic<std::uint32_t> statusUnitId{0};
    std::atomic<std::uint8_t> flags{0x02};
    std::atomic<int> deletedOld{0};
};
BankState bank;

// The order matters: the old status write is deleted before the new one is made, so at most one
// stands. The command then carries the new flags at byte 3.
std::int32_t SwitchBank(const TarnvelNotification* notification) {
    if (notification->kind == TARNVEL_KIND_REPORT) {
        bank.deletedOld += Api().deleteFromUnitId(bank.statusUnitId.load());
        bank.flags = static_cast<std::uint8_t>(bank.flags ^ 1);
        std::uint32_t unitId = 0;
        StatusWrite(kStatus, SwitchBank, kTagLed, {0x05, bank.flags.load()}, unitId);
        bank.statusUnitId = unitId;
        WriteOne(kControl, CommandReport(bank.flags.load()));
    }
    return RecordNotice(notification);
}

TEST_F(LibraryTest, ACallbackMayReplaceARegistrationAndWrite) {
    bank.flags = 0x02;
    bank.deletedOld = 0;
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    std::uint32_t unitId = 0;
    ASSERT_EQ(StatusWrite(kStatus, SwitchBank, kTagLed, {0x05, 0x02}, unitId), 1);
    bank.statusUnitId = unitId;
    std::uint32_t consumer = 0;
    ASSERT_EQ(AsyncRead(kConsumer, SwitchBank, kTagCons, consumer), 1);
    // The keyboard is already present, so the status write reaches it at registration.
    ASSERT_EQ(keyboard->Receive(), MakePacket(Collection::Status, {0x05, 0x02}));

    // The first consumer packet flips the flags to 0x03 and the second flips them back to 0x02.
    // Each time the status packet must arrive before the command, in the order the callback makes
    // them.
    for (const Bytes& expected : {Bytes{0x05, 0x03}, Bytes{0x05, 0x02}}) {
        ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0xFF, 0x02})));
        EXPECT_EQ(keyboard->Receive(), MakePacket(Collection::Status, expected));
        EXPECT_EQ(keyboard->Receive(), MakePacket(Collection::Control, CommandReport(expected[1])));
    }
    ASSERT_TRUE(Notices().WaitUntil([&](const std::vector<Notice>& notices) {
        return ReportsTo(notices, consumer).size() == 2;
    }));
    // Each of the two switches deleted the status write that stood before it.
    EXPECT_EQ(bank.deletedOld.load(), 2);
    // Only the newest status write stands.
    ASSERT_EQ(Api().deleteFromUnitId(bank.statusUnitId.load()), 1);
    // The buffer is sized to the two-byte status written above.
    std::array<std::uint8_t, 2> status{};
    EXPECT_EQ(StatusGet(kStatus, status), TARNVEL_E_NONE);
}

// What Init and End give when called from inside a callback.
std::atomic<std::int32_t> endFromCallback{0};
// Both values are written from the library's callback thread and read by the test thread, hence
// atomics.
std::atomic<std::int32_t> initFromCallback{0};

std::int32_t TryToEnd(const TarnvelNotification* notification) {
    if (notification->kind == TARNVEL_KIND_REPORT) {
        endFromCallback = Api().end();
        initFromCallback = Api().init(0);
    }
    return RecordNotice(notification);
}

// End from inside a callback must fail with TARNVEL_E_ARGUMENT and leave the keyboard counted.
// TearDown's End call from outside must then still return 1.
TEST_F(LibraryTest, ACallbackCannotEndTheLibrary) {
    std::uint32_t consumer = 0;
    ASSERT_EQ(AsyncRead(kConsumer, TryToEnd, kTagCons, consumer), 1);
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0x01, 0x04})));
    ASSERT_TRUE(Notices().WaitUntil(
        [&](const std::vector<Notice>& notices) { return !ReportsTo(notices, consumer).empty(); }));
    EXPECT_EQ(endFromCallback.load(), TARNVEL_E_ARGUMENT);
    EXPECT_EQ(initFromCallback.load(), 1);
    EXPECT_EQ(DeviceCount(kControl), 1);
}

// Four threads each write sixteen commands, so commands 0 to 63 are each sent exactly once, and a
// return of 64 counts as a full write.
TEST_F(LibraryTest, WriteOneMayBeCalledFromSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kWritesEach = 16;
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    std::vector<std::thread> writers;
    std::atomic<int> written{0};
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kWritesEach; ++i) {
                if (WriteOne(kControl,
                             CommandReport(static_cast<std::uint8_t>(t * kWritesEach + i))) == 64) {
                    ++written;
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(written.load(), kThreads * kWritesEach);
    // Each packet is the collection byte plus the 64-byte report. Comparing the report with
    // CommandReport of its own byte 3 catches bytes mixed between writers. With 64 receives, 64
    // distinct seen entries mean none was lost or repeated.
    std::vector<bool> seen(kThreads * kWritesEach, false);
    for (int i = 0; i < kThreads * kWritesEach; ++i) {
        const auto packet = keyboard->Receive();
        ASSERT_TRUE(packet.has_value());
        ASSERT_EQ(packet->size(), 65u);
        const Bytes report(packet->begin() + 1, packet->end());
        EXPECT_EQ(report, CommandReport(report[3]));
        seen.at(report[3]) = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kThreads * kWritesEach);
}

}  // namespace
}  // namespace tarnvel::test
