// Standing status writes of libTarnvel.so.

#include "LibraryFixture.h"

namespace tarnvel::test {
namespace {

using vwire::Collection;

// The status write must reach the keyboard already plugged in and a keyboard that arrives while it
// stands. After deletion, a third keyboard gets nothing and no earlier keyboard gets it again.
TEST_F(LibraryTest, AStatusWriteReachesPresentAndArrivingKeyboardsWhileItStands) {
    const std::uint32_t control = Read(kControl, kTagCtrl);
    auto present = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(control, {1}));
    std::uint32_t status = 0;
    ASSERT_EQ(StatusWrite(kStatus, RecordNotice, kTagLed, {0x05, 0x02}, status), 1);
    EXPECT_EQ(present->Receive(), MakePacket(Collection::Status, {0x05, 0x02}));

    // The status is written before the arrival is told.
    auto arriving = Plug("b.sock");
    // The arriving keyboard's status packet was sent before the count of 2 was told, so the
    // zero-wait ReceiveWaiting is enough.
    ASSERT_TRUE(AwaitCounts(control, {1, 2}));
    EXPECT_EQ(arriving->ReceiveWaiting(), MakePacket(Collection::Status, {0x05, 0x02}));

    ASSERT_EQ(Api().deleteFromUnitId(status), 1);
    auto late = Plug("c.sock");
    ASSERT_TRUE(AwaitCounts(control, {1, 2, 3}));
    EXPECT_EQ(late->ReceiveWaiting(), std::nullopt);
    EXPECT_EQ(present->ReceiveWaiting(), std::nullopt);
    EXPECT_EQ(arriving->ReceiveWaiting(), std::nullopt);
}

// The first status write uses a selector whose first field differs from kStatus, so only the
// second one's packet may reach the keyboard.
TEST_F(LibraryTest, AStatusWriteReachesOnlyItsCollection) {
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    std::uint32_t unitId = 0;
    ASSERT_EQ(
        StatusWrite({0x0C46, 0x672E, 0x0008, 0x0089}, RecordNotice, kTagLed, {0x05, 0x03}, unitId),
        1);
    ASSERT_EQ(StatusWrite(kStatus, RecordNotice, kTagLed, {0x05, 0x02}, unitId), 1);
    EXPECT_EQ(keyboard->Receive(), MakePacket(Collection::Status, {0x05, 0x02}));
    EXPECT_EQ(keyboard->ReceiveWaiting(), std::nullopt);
}

// RecordNotice logs every kind of notice. If the status write had been told a report or a count
// change, a notice with its unitId would appear in the log.
TEST_F(LibraryTest, AStatusWriteIsNeverCalledBack) {
    // Registered first, so it would be called first.
    std::uint32_t status = 0;
    ASSERT_EQ(StatusWrite(kStatus, RecordNotice, kTagLed, {0x05, 0x02}, status), 1);
    const std::uint32_t control = Read(kControl, kTagCtrl);
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitCounts(control, {1}));
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Status, {0x05})));
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Control, CommandReport(3))));
    ASSERT_TRUE(Notices().WaitUntil(
        [&](const std::vector<Notice>& notices) { return !ReportsTo(notices, control).empty(); }));
    for (const Notice& notice : Notices().All()) {
        EXPECT_EQ(notice.unitId, control);
    }
}

}  // namespace
}  // namespace tarnvel::test
