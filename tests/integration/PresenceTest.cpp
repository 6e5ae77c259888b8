/*
 * Checks how the device link handles keyboards that come and go, and how it handles the keyboard's
 * notifications. Each event the link gives the window is recorded as a short word, in order, by
 * the harness's RecordingEvents, so most tests compare that list. Keyboards are plugged in and out
 * of the harness's folder, and WaitUntilLibrarySees or WaitForEvents orders each step before the
 * next. The link's State() gives the device count, the active profile and the tables read at
 * arrival.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/KeyboardPort.h"
#include "tests/integration/support/LinkHarness.h"

namespace orvantix::device {
namespace {

using test::LinkHarness;
using Events = std::vector<std::string>;

// The waits on the keyboard side use the same ten seconds as the harness's own waits.
constexpr auto kWait = std::chrono::seconds(10);

TEST(PresenceTest, KeyboardPresentAtStartIsAnnouncedOnceWithOpen) {
    LinkHarness harness;
    auto& keyboard = harness.Plug();
    keyboard.WithFirmware([](vkbd::Firmware& firmware) {
        firmware.SetActiveProfile(1);
        firmware.SetMacroCapacity(3);
    });
    // Waiting for the library means the link finds the keyboard present when it starts, which is
    // the only case that ends with "open".
    harness.WaitUntilLibrarySees(1);
    DeviceLink& link = harness.StartLink();
    ASSERT_TRUE(harness.Events().WaitForEvents(3));
    EXPECT_EQ(harness.Events().Events(), (Events{"arrived", "tray 0 141", "open"}));

    EXPECT_EQ(link.State().deviceCount, 1u);
    // A capacity of 3 set in the firmware reads back as 3 units of 128 bytes.
    EXPECT_EQ(link.State().macroCapacity, 3u * 128u);
    EXPECT_EQ(link.State().activeProfile, 1);
    EXPECT_TRUE(link.State().openingNoticeDone);
    keyboard.WithFirmware([&](const vkbd::Firmware& firmware) {
        const auto stored = link.State().DefaultKeyTable();
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), firmware.DefaultKeyTable().begin()));
    });
}

TEST(PresenceTest, KeyboardPluggedInLaterBringsProfileReloadButNoOpen) {
    LinkHarness harness;
    DeviceLink& link = harness.StartLink();
    // With no keyboard at start, the opening notice counts as done at once, so a later arrival
    // never requests an open.
    EXPECT_TRUE(link.State().openingNoticeDone);

    harness.Plug();
    ASSERT_TRUE(harness.Events().WaitForEvents(2));
    EXPECT_EQ(harness.Events().Events(), (Events{"arrived", "tray 0 141"}));
    EXPECT_TRUE(test::Eventually([&] { return link.State().deviceCount == 1; }));
}

TEST(PresenceTest, UnpluggingHidesAndForgetsTheActiveProfile) {
    LinkHarness harness;
    auto& keyboard = harness.Plug();
    DeviceLink& link = harness.StartWithKeyboard(keyboard);
    ASSERT_EQ(link.State().activeProfile, 0);

    keyboard.Unplug();
    ASSERT_TRUE(harness.Events().WaitForEvents(2));
    EXPECT_EQ(harness.Events().Events(), (Events{"gone", "tray 0 128"}));
    EXPECT_TRUE(test::Eventually([&] { return link.State().deviceCount == 0; }));
    // While no keyboard is present, the active profile is -1.
    EXPECT_EQ(link.State().activeProfile, -1);

    // Until the keyboard is back, the active profile is read from it whenever asked for.
    EXPECT_EQ(model::ActiveProfile(harness.Port(), harness.Facts()), -1);
    keyboard.WithFirmware([](vkbd::Firmware& firmware) { firmware.SetActiveProfile(2); });
    ASSERT_TRUE(keyboard.Plug());
    // Four events: the two of the unplug, then the arrival and its tray picture.
    ASSERT_TRUE(harness.Events().WaitForEvents(4));
    EXPECT_EQ(link.State().activeProfile, 2);
}

TEST(PresenceTest, SecondKeyboardCountsAsArrival) {
    LinkHarness harness;
    auto& first = harness.Plug("first");
    DeviceLink& link = harness.StartWithKeyboard(first);

    auto& second = harness.Plug("second");
    ASSERT_TRUE(harness.Events().WaitForEvents(2));
    EXPECT_EQ(harness.Events().Events(), (Events{"arrived", "tray 0 141"}));
    // The count reaches 2 while the first keyboard is still plugged in.
    EXPECT_TRUE(test::Eventually([&] { return link.State().deviceCount == 2; }));
    // The arrival reads went to the keyboard that answers commands: the first.
    EXPECT_FALSE(first.Received().empty());
    EXPECT_TRUE(second.Received().empty());
}

TEST(PresenceTest, QuickChangesAreHandledInOrder) {
    LinkHarness harness;
    auto& keyboard = harness.Plug();
    harness.StartWithKeyboard(keyboard);

    // Hold the first change in the window, so the second queues behind it.
    std::atomic<bool> release{false};
    // Setting the flag on scope exit frees the held worker even when an ASSERT returns early;
    // declared after the harness, it is destroyed before it.
    struct ReleaseOnExit {
        std::atomic<bool>& flag;
        ~ReleaseOnExit() { flag = true; }
    } releaseOnExit{release};
    harness.Events().onArrival = [&] {
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // Each step waits until the library has seen it, so none is lost to a race with the next.
    for (int round = 0; round < 2; ++round) {
        keyboard.Unplug();
        ASSERT_TRUE(keyboard.Plug());
        ASSERT_TRUE(keyboard.WaitForConnections(1, kWait));
    }
    // The keyboard may be gone again before the reads of an arrival reach it; what counts here
    // is the order of the changes.
    const auto changes = [&] {
        Events events = harness.Events().Events();
        // Prompts from failed arrival reads depend on timing, so they are left out of the order
        // being checked.
        std::erase_if(events, [](const std::string& e) { return e.starts_with("prompt"); });
        return events;
    };
    // The third change is the arrival held in onArrival, so at least three are recorded while the
    // rest queue behind it.
    ASSERT_TRUE(test::Eventually([&] { return changes().size() >= 3; }));  // the third is held
    release = true;
    ASSERT_TRUE(test::Eventually([&] { return changes().size() >= 8; }));
    EXPECT_EQ(changes(), (Events{"gone", "tray 0 128", "arrived", "tray 0 141", "gone",
                                 "tray 0 128", "arrived", "tray 0 141"}));
}

// The keyboard is read at once, but the window hears of it only once it is ready.
TEST(PresenceTest, ArrivalWaitsForTheWindowBeforeTouchingIt) {
    LinkHarness harness;
    auto& keyboard = harness.Plug();
    keyboard.WithFirmware([](vkbd::Firmware& firmware) { firmware.SetActiveProfile(1); });
    harness.WaitUntilLibrarySees(1);
    // Started not initialised, the link reads the keyboard but holds back the window's events and
    // the device count.
    DeviceLink& link = harness.StartLink(/*initialised=*/false);
    ASSERT_TRUE(test::Eventually([&] { return link.State().activeProfile == 1; }));
    // 50 ms with no event shows the arrival is held back, not just slow.
    EXPECT_FALSE(harness.Events().WaitForEvents(1, std::chrono::milliseconds(50)));
    EXPECT_EQ(link.State().deviceCount, 0u);

    link.SetInitialised();
    ASSERT_TRUE(harness.Events().WaitForEvents(3));
    EXPECT_EQ(harness.Events().Events(), (Events{"arrived", "tray 0 141", "open"}));
}

TEST(PresenceTest, FailedDefaultTableReadKeepsTheOldTableAndSaysSo) {
    LinkHarness harness;
    auto& keyboard = harness.Plug();
    DeviceLink& link = harness.StartWithKeyboard(keyboard);
    const auto before = link.State().DefaultKeyTable();

    keyboard.Unplug();
    ASSERT_TRUE(harness.Events().WaitForEvents(2));
    // Three refusals use up all three tries of one command, so the default-table read at the next
    // arrival fails.
    keyboard.RefuseCommands(0xFE, 3);
    ASSERT_TRUE(keyboard.Plug());
    ASSERT_TRUE(harness.Events().WaitForEvents(5));
    EXPECT_EQ(harness.Events().Events(),
              (Events{"gone", "tray 0 128", "prompt MAIN_DEFAULT_MATRIX_PROMPT", "arrived",
                      "tray 0 141"}));
    // The table read at the first arrival is kept in place of the failed one.
    EXPECT_EQ(link.State().DefaultKeyTable(), before);
}

TEST(NotificationTest, BankButtonTwiceReturnsToBankAWithTwoStatusWrites) {
    LinkHarness harness;
    auto& keyboard = harness.Plug();
    DeviceLink& link = harness.StartWithKeyboard(keyboard);

    keyboard.PressBankButton();
    ASSERT_TRUE(harness.Events().WaitForEvents(1));
    EXPECT_TRUE(link.BankB());
    keyboard.PressBankButton();
    ASSERT_TRUE(harness.Events().WaitForEvents(2));
    EXPECT_FALSE(link.BankB());
    EXPECT_EQ(harness.Events().Events(), (Events{"bank B", "bank A"}));

    ASSERT_TRUE(keyboard.WaitForReports(2, kWait));
    // Each press sends one status report to the keyboard, and the second one returns it to bank A.
    EXPECT_EQ(vkbd::FormatTrace(keyboard.Received()), "status 05 03\nstatus 05 02\n");
}

TEST(NotificationTest, BankStatusReachesAKeyboardPluggedInLater) {
    LinkHarness harness;
    auto& first = harness.Plug("first");
    harness.StartWithKeyboard(first);
    first.PressBankButton();
    ASSERT_TRUE(harness.Events().WaitForEvents(1));

    auto& second = harness.Plug("second");
    ASSERT_TRUE(second.WaitForReports(1, kWait));
    // A keyboard that arrives later is sent the current bank B status on its arrival.
    EXPECT_EQ(vkbd::FormatTrace(second.Received()), "status 05 03\n");
}

TEST(NotificationTest, SettingsIndicatorAndUnknownCodes) {
    LinkHarness harness;
    auto& keyboard = harness.Plug();
    harness.StartWithKeyboard(keyboard);

    keyboard.ChangeSetting();
    ASSERT_TRUE(harness.Events().WaitForEvents(1));
    for (std::uint16_t ignored : {0x1801, 0x1804, 0x0000, 0xFFFF}) {
        // These codes bring no event; only the setting change and the two indicator changes are
        // recorded.
        keyboard.SendNotification(ignored);
    }
    keyboard.SetIndicator(true);
    keyboard.SetIndicator(false);
    ASSERT_TRUE(harness.Events().WaitForEvents(3));
    EXPECT_EQ(harness.Events().Events(), (Events{"settings timer", "tray 1 0", "tray 0 0"}));
    // None of these notifications makes the link send anything to the keyboard.
    EXPECT_TRUE(keyboard.Received().empty());
}

}  // namespace
}  // namespace orvantix::device
