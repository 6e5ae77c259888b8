// The C entry points of libTarnvel.so: presence, argument and sum checks, and the calls the
// program never makes.

#include <array>
#include <functional>

#include "LibraryFixture.h"

namespace tarnvel::test {
namespace {

using vwire::Collection;

// A labelled call that returns the library's status code.
struct CheckedCall {
    const char* what;
    std::function<std::int32_t()> call;
};

// Every call must give `expected`; its label names it on failure.
void ExpectEach(const std::vector<CheckedCall>& calls, std::int32_t expected) {
    for (const CheckedCall& call : calls) {
        EXPECT_EQ(call.call(), expected) << call.what;
    }
}

TEST(TarnvelEntryPoints, EveryEntryPointIsExported) {
    // Each name must resolve in the loaded library.
    for (const char* name : kEntryPointNames) {
        EXPECT_NE(::dlsym(LibraryHandle(), name), nullptr) << name;
    }
}

TEST(TarnvelEntryPoints, CallsBeforeInitAreNotReady) {
    // Ending first stops the library, whatever state earlier tests left it in.
    ASSERT_EQ(Api().end(), 1);
    std::uint32_t unitId = 0;
    std::array<std::uint8_t, 2> status{};
    ExpectEach(
        {
            {"count", [] { return DeviceCount(kControl); }},
            {"write one", [] { return WriteOne(kControl, CommandReport(3)); }},
            {"write", [] { return WriteEach(kControl, CommandReport(3)); }},
            {"read", [&] { return AsyncRead(kConsumer, RecordNotice, kTagCons, unitId); }},
            {"status write",
             [&] {
                 return StatusWrite(kStatus, RecordNotice, kTagLed, {5, 2}, unitId);
             }},
            {"status get", [&] { return StatusGet(kStatus, status); }},
            {"feature",
             [] {
                 return SetFeature(kStatus, {1, 2});
             }},
            {"delete by id", [] { return Api().deleteFromUnitId(1); }},
            {"delete by callback", [] { return Api().deleteFromHandle(RecordNotice); }},
        },
        TARNVEL_E_NOT_READY);
    // Refused registrations must leave the out parameter untouched.
    EXPECT_EQ(unitId, 0u);
}

TEST(TarnvelEntryPoints, DebugSwitchesAndReturnsThePreviousLevel) {
    // Starting from level 0, each call returns the level before it. The call with 2 is refused,
    // and the final call returning 0 shows the refusal left the level unchanged.
    Api().debug(0);
    EXPECT_EQ(Api().debug(1), 0);
    EXPECT_EQ(Api().debug(1), 1);
    EXPECT_EQ(Api().debug(0), 1);
    EXPECT_EQ(Api().debug(2), TARNVEL_E_ARGUMENT);
    EXPECT_EQ(Api().debug(0), 0);
}

TEST_F(LibraryTest, InitTakesNoFlags) {
    // Any flags value other than 0 is refused.
    EXPECT_EQ(Api().init(1), TARNVEL_E_ARGUMENT);
}

TEST_F(LibraryTest, BadArgumentsAreRefused) {
    const auto good = EncodeSelector(kControl);
    auto badFormat = good;
    // Change byte 0 of a good selector; badTail below changes byte 15. Both must be refused.
    badFormat[0] = 14;
    auto badTail = good;
    badTail[15] = 1;
    const Bytes report = CommandReport(3);
    // One byte more than the 64 that a good write sends.
    const Bytes tooLong(65, 0);
    std::uint32_t unitId = 0;
    std::array<std::uint8_t, 2> status{};
    // The sum matches the bytes passed, so only their content can cause the refusal.
    const auto countWith = [](const SelectorBytes& raw) {
        return Api().getDeviceCount(raw.data(), 0, 0, ParameterSum(raw, 0, 0), nullptr);
    };
    const auto writeWith = [&](const std::uint8_t* bytes, std::int32_t length) {
        return Api().writeOne(good.data(), 0, 0, bytes, length, ParameterSum(good, 0, 0), nullptr);
    };
    ExpectEach(
        {
            {"null selector", [&] { return Api().getDeviceCount(nullptr, 0, 0, 0, nullptr); }},
            {"selector format", [&] { return countWith(badFormat); }},
            {"selector tail", [&] { return countWith(badTail); }},
            {"null report", [&] { return writeWith(nullptr, 64); }},
            {"empty report", [&] { return writeWith(report.data(), 0); }},
            {"negative length", [&] { return writeWith(report.data(), -1); }},
            {"long report",
             [&] {
                 // The sum covers the long report, so its length alone must cause the refusal.
                 return Api().writeOne(good.data(), 0, 0, tooLong.data(), 65,
                                       ParameterSum(good, 0, 0, tooLong), nullptr);
             }},
            {"read without callback",
             [&] { return Api().asyncRead(good.data(), nullptr, kTagCtrl, 0, &unitId); }},
            {"read without unit id",
             [&] {
                 return Api().asyncRead(
                     good.data(), RecordNotice, kTagCtrl,
                     ParameterSum(good, CallbackReference(RecordNotice), kTagCtrl), nullptr);
             }},
            {"empty status",
             [&] { return StatusWrite(kStatus, RecordNotice, kTagLed, {}, unitId); }},
            {"status get without room",
             [&] { return StatusGet(kStatus, std::span(status).first(0)); }},
            {"delete a null callback", [] { return Api().deleteFromHandle(nullptr); }},
        },
        TARNVEL_E_ARGUMENT);
    EXPECT_EQ(unitId, 0u);
}

TEST_F(LibraryTest, CallsWithAWrongSumAreRefusedAndDoNothing) {
    // A keyboard is present, so a wrongly summed write would have somewhere to go.
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    std::uint32_t unitId = 0;
    std::array<std::uint8_t, 2> status{};
    ExpectEach(
        {
            {"count", [] { return DeviceCount(kControl, 1); }},
            {"write one", [] { return WriteOne(kControl, CommandReport(3), 1); }},
            {"write", [] { return WriteEach(kControl, CommandReport(3), 1); }},
            {"read", [&] { return AsyncRead(kConsumer, RecordNotice, kTagCons, unitId, 1); }},
            {"status write",
             [&] {
                 return StatusWrite(kStatus, RecordNotice, kTagLed, {5, 2}, unitId, 1);
             }},
            {"status get", [&] { return StatusGet(kStatus, status, 1); }},
            {"feature",
             [] {
                 return SetFeature(kStatus, {1, 2}, 1);
             }},
        },
        TARNVEL_E_SUM);
    EXPECT_EQ(unitId, 0u);
    // No standing status exists, so the refused status write left nothing behind.
    EXPECT_EQ(StatusGet(kStatus, status), TARNVEL_E_NONE);

    // Nothing was written: the keyboard's first packet is the next good write.
    ASSERT_EQ(WriteOne(kControl, CommandReport(7)), 64);
    EXPECT_EQ(keyboard->Receive(), MakePacket(Collection::Control, CommandReport(7)));
    // Nothing was registered: a consumer report sent before a control report reaches nobody.
    const std::uint32_t control = Read(kControl, kTagCtrl);
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Consumer, {0xFF, 0x02})));
    ASSERT_TRUE(keyboard->Send(MakePacket(Collection::Control, CommandReport(7))));
    ASSERT_TRUE(Notices().WaitUntil(
        [&](const std::vector<Notice>& notices) { return !ReportsTo(notices, control).empty(); }));
    const auto notices = Notices().All();
    // Exactly one report notice: the control one.
    EXPECT_EQ(
        std::count_if(notices.begin(), notices.end(),
                      [](const Notice& notice) { return notice.kind == TARNVEL_KIND_REPORT; }),
        1);
}

// Sums made over an argument other than the one passed: each field must be covered.
TEST_F(LibraryTest, TheSumCoversEveryArgument) {
    const auto raw = EncodeSelector(kControl);
    const Bytes report = CommandReport(3);
    const Bytes status{0x05, 0x02};
    // The callback's value as it enters the sum; it is flipped by one bit below.
    const std::uint32_t callback = CallbackReference(RecordNotice);
    std::uint32_t unitId = 0;
    ExpectEach(
        {
            {"count summed over another selector",
             [&] {
                 // Each sum below is correct except for one changed input: another selector,
                 // another report, the callback or tag xor 1, or status bytes {5, 3} in place of
                 // {5, 2}.
                 return Api().getDeviceCount(
                     raw.data(), 0, 0, ParameterSum(EncodeSelector(kConsumer), 0, 0), nullptr);
             }},
            {"write summed over another report",
             [&] {
                 return Api().writeOne(raw.data(), 0, 0, report.data(), 64,
                                       ParameterSum(raw, 0, 0, CommandReport(4)), nullptr);
             }},
            {"read summed over another callback",
             [&] {
                 return Api().asyncRead(raw.data(), RecordNotice, kTagCtrl,
                                        ParameterSum(raw, callback ^ 1, kTagCtrl), &unitId);
             }},
            {"read summed over another tag",
             [&] {
                 return Api().asyncRead(raw.data(), RecordNotice, kTagCtrl,
                                        ParameterSum(raw, callback, kTagCtrl ^ 1), &unitId);
             }},
            {"status write summed over other bytes",
             [&] {
                 return Api().statusWrite(raw.data(), RecordNotice, kTagLed, status.data(), 2,
                                          ParameterSum(raw, callback, kTagLed, Bytes{0x05, 0x03}),
                                          &unitId);
             }},
        },
        TARNVEL_E_SUM);
    EXPECT_EQ(unitId, 0u);
}

TEST_F(LibraryTest, UnitIdsAreNeverZeroNorReused) {
    const std::uint32_t first = Read(kControl, kTagCtrl);
    const std::uint32_t second = Read(kConsumer, kTagCons);
    ASSERT_EQ(Api().deleteFromUnitId(second), 1);
    std::uint32_t third = 0;
    // Registered after `second` was deleted, yet its id must still be new.
    ASSERT_EQ(StatusWrite(kStatus, RecordNotice, kTagLed, {5, 2}, third), 1);
    EXPECT_NE(first, second);
    EXPECT_NE(third, 0u);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
}

TEST_F(LibraryTest, DeletingAnUnknownRegistrationDoesNothing) {
    const std::uint32_t read = Read(kControl, kTagCtrl);
    // Zero, an id never given, and an id already deleted are all answered with E_NONE; only a live
    // one returns 1.
    EXPECT_EQ(Api().deleteFromUnitId(0), TARNVEL_E_NONE);
    EXPECT_EQ(Api().deleteFromUnitId(read + 1000), TARNVEL_E_NONE);
    EXPECT_EQ(Api().deleteFromUnitId(read), 1);
    EXPECT_EQ(Api().deleteFromUnitId(read), TARNVEL_E_NONE);
}

TEST_F(LibraryTest, WriteReachesEveryMatchingKeyboard) {
    auto a = Plug("a.sock");
    auto b = Plug("b.sock");
    ASSERT_TRUE(AwaitDeviceCount(2));
    // The result is the number of keyboards written to; with the foreign vendor below, that is
    // none.
    EXPECT_EQ(WriteEach(kControl, CommandReport(9)), 2);
    for (TestKeyboard* keyboard : {a.get(), b.get()}) {
        EXPECT_EQ(keyboard->Receive(), MakePacket(Collection::Control, CommandReport(9)));
    }
    EXPECT_EQ(WriteEach({0x0C46, 0x672E, 0xFF1C, 0x0092}, CommandReport(9)), 0);
}

TEST_F(LibraryTest, StatusGetCopiesTheNewestStandingStatus) {
    std::uint32_t older = 0;
    std::uint32_t newer = 0;
    ASSERT_EQ(StatusWrite(kStatus, RecordNotice, kTagLed, {5, 2}, older), 1);
    ASSERT_EQ(StatusWrite(kStatus, RecordNotice, kTagLed, {5, 3}, newer), 1);
    std::array<std::uint8_t, 4> status{};
    // Returns the status length, 2, and copies the newer bytes; with a one-byte span below, it
    // copies what fits and returns 1.
    ASSERT_EQ(StatusGet(kStatus, status), 2);
    EXPECT_EQ(status[1], 3);
    EXPECT_EQ(StatusGet(kStatus, std::span(status).first(1)), 1);
    // The control collection has no status.
    EXPECT_EQ(StatusGet(kControl, status), TARNVEL_E_NONE);

    // Deleting the newer status brings back the older; deleting both leaves none.
    ASSERT_EQ(Api().deleteFromUnitId(newer), 1);
    ASSERT_EQ(StatusGet(kStatus, status), 2);
    EXPECT_EQ(status[1], 2);
    ASSERT_EQ(Api().deleteFromUnitId(older), 1);
    EXPECT_EQ(StatusGet(kStatus, status), TARNVEL_E_NONE);
}

TEST_F(LibraryTest, VirtualKeyboardsTakeNoFeatureReports) {
    auto keyboard = Plug("a.sock");
    ASSERT_TRUE(AwaitDeviceCount(1));
    // 0 means no keyboard took the feature report; the next write is still the keyboard's first
    // packet.
    EXPECT_EQ(SetFeature(kStatus, {1, 2}), 0);
    ASSERT_EQ(WriteOne(kControl, CommandReport(7)), 64);
    EXPECT_EQ(keyboard->Receive(), MakePacket(Collection::Control, CommandReport(7)));
}

// Behaves like RecordNotice but is a different function, so deleting by handle must leave its
// registration alone.
std::int32_t RecordElsewhere(const TarnvelNotification* notification) {
    return RecordNotice(notification);
}

TEST_F(LibraryTest, DeleteFromHandleRemovesEveryRegistrationOfTheCallback) {
    Read(kControl, kTagCtrl);
    Read(kConsumer, kTagCons);
    std::uint32_t status = 0;
    ASSERT_EQ(StatusWrite(kStatus, RecordNotice, kTagLed, {5, 2}, status), 1);
    std::uint32_t kept = 0;
    ASSERT_EQ(AsyncRead(kControl, RecordElsewhere, kTagCtrl, kept), 1);

    // Two reads and a status write used RecordNotice, so three are removed; a second call finds 0,
    // not E_NONE.
    EXPECT_EQ(Api().deleteFromHandle(RecordNotice), 3);
    EXPECT_EQ(Api().deleteFromHandle(RecordNotice), 0);
    std::array<std::uint8_t, 2> bytes{};
    EXPECT_EQ(StatusGet(kStatus, bytes), TARNVEL_E_NONE);

    auto keyboard = Plug("a.sock");
    // Only the kept registration is told of the arrival.
    ASSERT_TRUE(AwaitCounts(kept, {1}));
    for (const Notice& notice : Notices().All()) {
        EXPECT_EQ(notice.unitId, kept);
    }
}

}  // namespace
}  // namespace tarnvel::test
