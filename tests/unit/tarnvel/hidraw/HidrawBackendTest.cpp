/*
 * These tests cover the hidraw backend against a fake sysfs tree and socket-pair nodes, with a
 * RecordingSink capturing what it reports. The fixture builds two keyboards from the same vendor
 * and product, plus a foreign mouse, then starts the backend and indexes keyboards by arrival
 * order. Table-driven tests cover the input path, where node bytes become sink reports, and the
 * output path, where Keyboard::Write bytes land on exactly one node. Other tests drive hang-ups,
 * Rescan after sysfs changes, replugs, Stop and restart. Waits go through the sink's condition
 * variable or a polling loop, both bounded by kEventWait.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tarnvel/hidraw/HidrawBackend.h"
#include "tests/unit/tarnvel/hidraw/FakeHidraw.h"
#include "tests/unit/tarnvel/hidraw/TestDescriptors.h"
#include "tests/unit/support/TempDir.h"

namespace {

using namespace orvantix::test::hid;
using orvantix::test::TempDir;
using tarnvel::HidrawBackend;
using tarnvel::HidrawConfig;
using tarnvel::Keyboard;
using tarnvel::WriteResult;
namespace vwire = tarnvel::vwire;

// A collection usage that neither test keyboard declares, used to check that HasCollection is
// false and that writes are refused.
constexpr Usage kAbsent{0x0001, 0x0006};
// How often a wait on a state without an event looks again.
constexpr auto kRecheck = std::chrono::milliseconds(1);

// A 64-byte control report with id 4, followed by the distinct bytes 0x81 to 0xBF (i=1 gives 0x81,
// i=63 gives 0xBF), so any truncation or reordering on the way shows up.
Bytes CommandReport() {
    Bytes report(64);
    report[0] = 0x04;
    for (std::size_t i = 1; i < report.size(); ++i) {
        report[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    return report;
}

// Polls `done` every kRecheck until it holds or kEventWait passes. It serves states no sink event
// signals, such as a collection vanishing after a hang-up.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kEventWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kRecheck);
    }
    return true;
}

// Copies the events of one kind, keeping the order in which the sink recorded them.
std::vector<Event> OfKind(const std::vector<Event>& events, Event::Kind kind) {
    std::vector<Event> matching;
    for (const Event& event : events) {
        if (event.kind == kind) {
            matching.push_back(event);
        }
    }
    return matching;
}

// Two keyboards: the combined one on port 1-1 (everything with report ids on hidraw0, arrives
// first), and one spread over three interfaces of port 1-2 (consumer without ids on hidraw1,
// control on hidraw2, status without ids on hidraw3). A mouse of another maker sits on 1-3.
class HidrawBackendTest : public ::testing::Test {
protected:
    // Indexes into sink_.Keyboards(), which keeps arrival order; the combined keyboard is added
    // first and arrives first.
    static constexpr std::size_t kCombined = 0;
    static constexpr std::size_t kSplit = 1;
    // hidraw9 is absent: the foreign device is never opened, as the expected open list in the
    // start test shows.
    inline static const std::vector<std::string> kAllNodes{"hidraw0", "hidraw1", "hidraw2",
                                                           "hidraw3"};

    void AddCombined() {
        // One node carries control, consumer and status, all with report ids.
        sysfs_.Add({.node = "hidraw0", .usbDevice = "1-1", .descriptor = kKeyboardNumbered});
    }

    void AddSplit() {
        // Three interfaces on one port path are grouped into one keyboard, so Start reports two
        // keyboards, not four.
        sysfs_.Add({.node = "hidraw1",
                    .usbDevice = "1-2",
                    .interface = 0,
                    .descriptor = kConsumerUnnumbered});
        sysfs_.Add({.node = "hidraw2",
                    .usbDevice = "1-2",
                    .interface = 1,
                    .descriptor = kControlNumbered});
        sysfs_.Add({.node = "hidraw3",
                    .usbDevice = "1-2",
                    .interface = 2,
                    .descriptor = kStatusUnnumbered});
    }

    // It has the same descriptor as the combined keyboard, but its vendor and product differ, so
    // only those ids keep it out.
    void AddForeign() {
        sysfs_.Add({.node = "hidraw9",
                    .usbDevice = "1-3",
                    .vendor = 0x046D,
                    .product = 0xC077,
                    .descriptor = kKeyboardNumbered});
    }

    // Routes opens through FakeNodes so each node is a socket pair the test drives, and leaves
    // udev off so only sysfs scans find devices.
    HidrawConfig Config() {
        return {sysfs_.Root(), dir_ / "dev", nodes_.Opener(), /*followUdev=*/false};
    }

    // The ASSERT here stops only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test too.
    void Start(HidrawConfig config) {
        backend_ = std::make_unique<HidrawBackend>(std::move(config));
        ASSERT_TRUE(backend_->Start(sink_));
    }

    void StartWithBoth() {
        AddCombined();
        AddSplit();
        AddForeign();
        ASSERT_NO_FATAL_FAILURE(Start(Config()));
        ASSERT_EQ(sink_.Keyboards().size(), 2u);
    }

    std::shared_ptr<Keyboard> Arrived(std::size_t index) { return sink_.Keyboards().at(index); }

    TempDir dir_;
    FakeSysfs sysfs_{dir_ / "sys"};
    FakeNodes nodes_;
    RecordingSink sink_;
    std::unique_ptr<HidrawBackend> backend_;  // first to go, so it stops before the rest
};

// Start delivers arrivals before it returns, so the events are read without waiting. The open list
// also fixes the order, hidraw0 to hidraw3, and shows that no node is opened twice.
TEST_F(HidrawBackendTest, StartReportsEveryKeyboardPresentBeforeReturning) {
    StartWithBoth();

    const std::vector<Event> events = sink_.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(OfKind(events, Event::Kind::Arrived).size(), 2u);
    for (std::size_t index : {kCombined, kSplit}) {
        SCOPED_TRACE(index);
        const std::shared_ptr<Keyboard> keyboard = Arrived(index);
        EXPECT_EQ(keyboard->VendorId(), 0x0C45);
        EXPECT_EQ(keyboard->ProductId(), 0x672E);
        EXPECT_TRUE(keyboard->HasCollection(vwire::kControlUsage));
        EXPECT_TRUE(keyboard->HasCollection(vwire::kConsumerUsage));
        EXPECT_TRUE(keyboard->HasCollection(vwire::kStatusUsage));
        EXPECT_FALSE(keyboard->HasCollection(kAbsent));
    }
    std::vector<fs::path> expectedOpened;
    for (const std::string& node : kAllNodes) {
        expectedOpened.push_back(dir_ / "dev" / node);
    }
    EXPECT_EQ(nodes_.Opened(), expectedOpened);
}

// `keyboard` is an arrival index (kCombined or kSplit) resolved through Arrived() after Start.
struct Delivery {
    std::size_t keyboard;
    Usage collection;
    Bytes report;
};

struct InputCase {
    std::string name;
    std::string node;
    std::vector<Bytes> sent;
    std::vector<Delivery> expected;
    // Test listings name the case instead of dumping its bytes.
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

// On numbered hidraw0 the leading byte is the report id. The control answer (id 4) is delivered
// whole, while a consumer report (id 3) loses its id: {0x03, 0xE9, 0x00} becomes {0xE9, 0x00}.
// Unnumbered hidraw1 passes bytes as they are. Id 7 is undeclared and id 5 is output-only, so
// reports with either id never reach the sink.
const std::vector<InputCase> kInputCases = {
    {"ControlAnswerKeepsItsId",
     "hidraw0",
     {CommandReport()},
     {{0, vwire::kControlUsage, CommandReport()}}},
    {"NotificationLosesItsId",
     "hidraw0",
     {{0x03, 0xE9, 0x00}},
     {{0, vwire::kConsumerUsage, {0xE9, 0x00}}}},
    {"NotificationWithoutIdsArrivesWhole",
     "hidraw1",
     {{0xE9, 0x00}},
     {{1, vwire::kConsumerUsage, {0xE9, 0x00}}}},
    {"ControlOnItsOwnInterface",
     "hidraw2",
     {CommandReport()},
     {{1, vwire::kControlUsage, CommandReport()}}},
    // The report after the dropped one shows the dropped one was read and let go.
    {"UndeclaredIdIsDropped",
     "hidraw0",
     {{0x07, 0x01, 0x02}, {0x03, 0xCD, 0x00}},
     {{0, vwire::kConsumerUsage, {0xCD, 0x00}}}},
    {"OutputOnlyIdIsDropped",
     "hidraw0",
     {{0x05, 0x01}, {0x03, 0xCD, 0x00}},
     {{0, vwire::kConsumerUsage, {0xCD, 0x00}}}},
    {"ReportsKeepTheirOrder",
     "hidraw0",
     {{0x03, 0x01, 0x00}, {0x03, 0x02, 0x00}, {0x03, 0x03, 0x00}},
     {{0, vwire::kConsumerUsage, {0x01, 0x00}},
      {0, vwire::kConsumerUsage, {0x02, 0x00}},
      {0, vwire::kConsumerUsage, {0x03, 0x00}}}},
};

class InputRouting : public HidrawBackendTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputRouting, SinkReceivesReportsOfTheDeclaringCollection) {
    const InputCase& c = GetParam();
    StartWithBoth();
    for (const Bytes& report : c.sent) {
        nodes_.Send(c.node, report);
    }

    // Waiting for at least the expected count, then checking the exact size, also catches extra
    // deliveries.
    ASSERT_TRUE(sink_.WaitForCount(Event::Kind::Report, c.expected.size()));

    const std::vector<Event> reports = OfKind(sink_.Events(), Event::Kind::Report);
    ASSERT_EQ(reports.size(), c.expected.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        // Reports are matched to keyboards by pointer identity with the objects the sink received
        // on arrival.
        EXPECT_EQ(reports[i].keyboard, Arrived(c.expected[i].keyboard).get());
        EXPECT_EQ(reports[i].collection, c.expected[i].collection);
        EXPECT_EQ(reports[i].report, c.expected[i].report);
    }
}

INSTANTIATE_TEST_SUITE_P(Input, InputRouting, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return info.param.name; });

struct WriteCase {
    std::string name;
    std::size_t keyboard;
    Usage collection;
    Bytes report;
    std::string node;
    Bytes written;
    // Test listings name the case instead of dumping its bytes.
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

// Writes to numbered nodes pass through unchanged. Status on the split keyboard has no ids, so a
// zero report number is prepended: {0x02} becomes {0x00, 0x02} on hidraw3.
const std::vector<WriteCase> kWriteCases = {
    {"CommandUnchanged", 0, vwire::kControlUsage, CommandReport(), "hidraw0", CommandReport()},
    {"StatusWithItsIdUnchanged", 0, vwire::kStatusUsage, {0x05, 0x02}, "hidraw0", {0x05, 0x02}},
    {"CommandToTheControlInterface", 1, vwire::kControlUsage, CommandReport(), "hidraw2",
     CommandReport()},
    {"StatusWithoutIdsGetsZeroInFront", 1, vwire::kStatusUsage, {0x02}, "hidraw3", {0x00, 0x02}},
};

class OutputWrites : public HidrawBackendTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(OutputWrites, ReachOnlyTheNodeDeclaringTheCollection) {
    const WriteCase& c = GetParam();
    StartWithBoth();

    ASSERT_EQ(Arrived(c.keyboard)->Write(c.collection, c.report), WriteResult::Taken);

    // TakePending does not block, and a write has completed by the time it returns. Draining the
    // target and then finding every node empty proves that exactly one packet went to exactly one
    // node.
    EXPECT_EQ(nodes_.TakePending(c.node), c.written);
    for (const std::string& node : kAllNodes) {
        EXPECT_EQ(nodes_.TakePending(node), std::nullopt) << node;
    }
}

INSTANTIATE_TEST_SUITE_P(Output, OutputWrites, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return info.param.name; });

// Each attempt returns true only if the backend did not refuse it. After all of them, no node may
// hold a packet.
TEST_F(HidrawBackendTest, RefusedOutputReachesNoNode) {
    StartWithBoth();
    const std::shared_ptr<Keyboard> keyboard = Arrived(kCombined);
    struct Refusal {
        std::string name;
        std::function<bool()> attempt;
    };
    const std::vector<Refusal> refusals = {
        {"collection the keyboard lacks",
         [&] { return keyboard->Write(kAbsent, {{0x01}}) != WriteResult::Refused; }},
        {"empty report",
         [&] { return keyboard->Write(vwire::kControlUsage, {}) != WriteResult::Refused; }},
        // A socket is no hidraw node, so the feature request fails.
        {"feature on a node that is no hidraw node",
         [&] { return keyboard->SetFeature(vwire::kControlUsage, CommandReport()); }},
        {"feature for a collection the keyboard lacks",
         [&] {
             return keyboard->SetFeature(kAbsent, {{0x01, 0x02}});
         }},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_FALSE(refusal.attempt()) << refusal.name;
    }
    for (const std::string& node : kAllNodes) {
        EXPECT_EQ(nodes_.TakePending(node), std::nullopt) << node;
    }
}

TEST_F(HidrawBackendTest, UnopenableNodeIsLeftOutOfItsKeyboard) {
    // Refused before Start, so the split keyboard arrives with only hidraw1 and hidraw3. Status
    // still writes, but control is refused rather than gone.
    nodes_.Refuse("hidraw2");
    StartWithBoth();

    const std::shared_ptr<Keyboard> split = Arrived(kSplit);
    EXPECT_FALSE(split->HasCollection(vwire::kControlUsage));
    EXPECT_TRUE(split->HasCollection(vwire::kConsumerUsage));
    EXPECT_EQ(split->Write(vwire::kControlUsage, CommandReport()), WriteResult::Refused);
    EXPECT_EQ(split->Write(vwire::kStatusUsage, {{0x02}}), WriteResult::Taken);
}

// A keyboard whose only node fails to open is not reported, and a Rescan while the node is still
// refused changes nothing. Once the node opens, the next Rescan reports the keyboard before
// returning.
TEST_F(HidrawBackendTest, KeyboardWithNoOpenableNodeArrivesOnceANodeOpens) {
    AddCombined();
    nodes_.Refuse("hidraw0");
    ASSERT_NO_FATAL_FAILURE(Start(Config()));
    EXPECT_TRUE(sink_.Events().empty());

    backend_->Rescan();
    EXPECT_TRUE(sink_.Events().empty());

    nodes_.Allow("hidraw0");
    backend_->Rescan();
    ASSERT_EQ(OfKind(sink_.Events(), Event::Kind::Arrived).size(), 1u);
    EXPECT_TRUE(Arrived(0)->HasCollection(vwire::kControlUsage));
}

// Clearing openNode makes the backend open the path itself. A FIFO at dev/hidraw0 takes the place
// of the node, and the split keyboard has no files under dev, so only one keyboard arrives.
TEST_F(HidrawBackendTest, DefaultOpenerReadsTheNodeUnderDevRoot) {
    AddCombined();
    AddSplit();  // no nodes under dev for these
    fs::create_directories(dir_ / "dev");
    ASSERT_EQ(::mkfifo((dir_ / "dev/hidraw0").c_str(), 0600), 0);
    HidrawConfig config = Config();
    config.openNode = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start(std::move(config)));
    ASSERT_EQ(sink_.Keyboards().size(), 1u);

    // Opening a FIFO write-only and non-blocking fails unless a reader has it open, so a valid fd
    // shows the backend holds the read end.
    const UniqueFd device(::open((dir_ / "dev/hidraw0").c_str(), O_WRONLY | O_NONBLOCK));
    ASSERT_TRUE(device.Valid());
    const Bytes notification{0x03, 0xE9, 0x00};
    ASSERT_EQ(::write(device.Get(), notification.data(), notification.size()), 3);

    ASSERT_TRUE(sink_.WaitForCount(Event::Kind::Report, 1));
    const Event report = OfKind(sink_.Events(), Event::Kind::Report).at(0);
    EXPECT_EQ(report.collection, vwire::kConsumerUsage);
    EXPECT_EQ(report.report, (Bytes{0xE9, 0x00}));
}

// The events are the two arrivals, then the report sent before the hang-up, then Left. The queued
// report is delivered before the keyboard leaves.
TEST_F(HidrawBackendTest, HangUpOfTheOnlyNodeMakesTheKeyboardLeaveAfterItsReports) {
    StartWithBoth();
    const std::shared_ptr<Keyboard> combined = Arrived(kCombined);
    nodes_.Send("hidraw0", {0x03, 0xE9, 0x00});
    nodes_.HangUp("hidraw0");

    ASSERT_TRUE(sink_.WaitForCount(Event::Kind::Left, 1));

    const std::vector<Event> events = sink_.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].kind, Event::Kind::Report);
    EXPECT_EQ(events[3].kind, Event::Kind::Left);
    EXPECT_EQ(events[3].keyboard, combined.get());
    EXPECT_FALSE(combined->HasCollection(vwire::kControlUsage));
    // Gone, not refused: the caller can tell an unplugged keyboard from one that said no.
    EXPECT_EQ(combined->Write(vwire::kControlUsage, CommandReport()), WriteResult::Gone);
}

// Losing one node removes only that node's collections and makes writes to them return Gone. The
// other nodes keep working, and Left comes once when the last node closes.
TEST_F(HidrawBackendTest, KeyboardStaysUntilItsLastNodeHangsUp) {
    StartWithBoth();
    const std::shared_ptr<Keyboard> split = Arrived(kSplit);

    nodes_.HangUp("hidraw2");
    ASSERT_TRUE(WaitUntil([&] { return !split->HasCollection(vwire::kControlUsage); }));
    EXPECT_EQ(split->Write(vwire::kControlUsage, CommandReport()), WriteResult::Gone);
    EXPECT_EQ(split->Write(vwire::kStatusUsage, {{0x02}}), WriteResult::Taken);
    nodes_.Send("hidraw1", {0xE9, 0x00});
    ASSERT_TRUE(sink_.WaitForCount(Event::Kind::Report, 1));
    EXPECT_TRUE(OfKind(sink_.Events(), Event::Kind::Left).empty());

    nodes_.HangUp("hidraw1");
    nodes_.HangUp("hidraw3");
    ASSERT_TRUE(sink_.WaitForCount(Event::Kind::Left, 1));
    const std::vector<Event> left = OfKind(sink_.Events(), Event::Kind::Left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].keyboard, split.get());
}

// A Rescan reports differences against the last scan before it returns, so event counts are
// checked without waiting.
TEST_F(HidrawBackendTest, RescanReportsArrivalsAndDepartures) {
    AddCombined();
    ASSERT_NO_FATAL_FAILURE(Start(Config()));
    const std::shared_ptr<Keyboard> combined = Arrived(0);

    AddSplit();
    backend_->Rescan();
    ASSERT_EQ(sink_.Events().size(), 2u);
    EXPECT_EQ(sink_.Events()[1].kind, Event::Kind::Arrived);
    // The reader follows the new keyboard's nodes too.
    nodes_.Send("hidraw1", {0xE9, 0x00});
    ASSERT_TRUE(sink_.WaitForCount(Event::Kind::Report, 1));
    EXPECT_EQ(sink_.Events()[2].keyboard, Arrived(1).get());

    sysfs_.Remove("hidraw0");
    backend_->Rescan();
    ASSERT_EQ(sink_.Events().size(), 4u);
    EXPECT_EQ(sink_.Events()[3].kind, Event::Kind::Left);
    EXPECT_EQ(sink_.Events()[3].keyboard, combined.get());
    // ClosedByBackend waits for the close to take effect, since the reader thread may still be
    // polling that end.
    EXPECT_TRUE(nodes_.ClosedByBackend("hidraw0"));

    // A second Rescan with no sysfs change must report nothing.
    backend_->Rescan();
    EXPECT_EQ(sink_.Events().size(), 4u);
}

// FakeSysfs names each added HID device with a fresh sequence number, so the same node name under
// a new folder must produce Left and then a new Arrived. Writes reach the new socket pair, since
// Open replaces the peer for hidraw0.
TEST_F(HidrawBackendTest, ReplugUnderTheSameNodeNameIsANewKeyboard) {
    AddCombined();
    ASSERT_NO_FATAL_FAILURE(Start(Config()));
    const std::shared_ptr<Keyboard> before = Arrived(0);

    sysfs_.Remove("hidraw0");
    AddCombined();
    backend_->Rescan();

    const std::vector<Event> events = sink_.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, Event::Kind::Left);
    EXPECT_EQ(events[1].keyboard, before.get());
    EXPECT_EQ(events[2].kind, Event::Kind::Arrived);
    ASSERT_NE(events[2].keyboard, before.get());
    EXPECT_EQ(Arrived(1)->Write(vwire::kStatusUsage, {{0x05, 0x01}}), WriteResult::Taken);
    EXPECT_EQ(nodes_.TakePending("hidraw0"), (Bytes{0x05, 0x01}));
}

// After Stop every node is closed and no Left is ever reported. Later hang-ups, sysfs removals,
// Rescan and a second Stop must add no events.
TEST_F(HidrawBackendTest, StopClosesEverythingWithoutCallingTheSink) {
    StartWithBoth();
    nodes_.Send("hidraw0", {0x03, 0xE9, 0x00});
    backend_->Stop();
    const std::size_t eventsAtStop = sink_.Events().size();

    for (const std::string& node : kAllNodes) {
        EXPECT_TRUE(nodes_.ClosedByBackend(node)) << node;
    }
    EXPECT_NE(Arrived(kCombined)->Write(vwire::kControlUsage, CommandReport()), WriteResult::Taken);
    nodes_.HangUp("hidraw1");
    sysfs_.Remove("hidraw0");
    backend_->Rescan();
    backend_->Stop();
    EXPECT_EQ(sink_.Events().size(), eventsAtStop);
    EXPECT_TRUE(OfKind(sink_.Events(), Event::Kind::Left).empty());
}

// A second Start while running fails and reports nothing. After Stop, Start reports both keyboards
// again as new objects (indexes 2 and 3), and input goes to the new combined keyboard.
TEST_F(HidrawBackendTest, StartsOnceAndAgainAfterStop) {
    StartWithBoth();
    EXPECT_FALSE(backend_->Start(sink_));
    EXPECT_EQ(sink_.Keyboards().size(), 2u);

    backend_->Stop();
    ASSERT_TRUE(backend_->Start(sink_));
    ASSERT_EQ(sink_.Keyboards().size(), 4u);
    nodes_.Send("hidraw0", {0x03, 0xE9, 0x00});
    ASSERT_TRUE(sink_.WaitForCount(Event::Kind::Report, 1));
    EXPECT_EQ(OfKind(sink_.Events(), Event::Kind::Report)[0].keyboard, Arrived(2).get());
}

// Containers and CI run no udev daemon: the monitor then stays silent or cannot be made, and
// the backend must work from sysfs all the same.
TEST_F(HidrawBackendTest, StartsWithUdevFollowingWhereNoDaemonRuns) {
    // With followUdev on, Start must still succeed and deliver input, whether the monitor stays
    // silent or cannot be created.
    AddCombined();
    HidrawConfig config = Config();
    config.followUdev = true;
    ASSERT_NO_FATAL_FAILURE(Start(std::move(config)));
    ASSERT_EQ(sink_.Keyboards().size(), 1u);
    nodes_.Send("hidraw0", {0x03, 0xE9, 0x00});
    EXPECT_TRUE(sink_.WaitForCount(Event::Kind::Report, 1));
}

TEST(HidrawFactory, MakesABackendThatStartsOnAnEmptyTree) {
    TempDir dir;
    RecordingSink sink;
    // Neither the sys nor the dev folder exists here, and Start must still succeed and report
    // nothing.
    HidrawConfig config{dir / "sys", dir / "dev", nullptr, false};
    const std::unique_ptr<tarnvel::Backend> backend = tarnvel::MakeHidrawBackend(config);
    ASSERT_TRUE(backend->Start(sink));
    EXPECT_TRUE(sink.Events().empty());
    backend->Stop();
}

}  // namespace
