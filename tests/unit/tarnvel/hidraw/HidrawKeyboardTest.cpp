/*
 * Checks how raw hidraw reads are routed to the collection that declares them, and how output
 * reports are shaped before being written. Each table case parses a test descriptor with
 * ParseReportDescriptor and then runs RouteInput or OutputBytes on the result. Cases are named by
 * their PrintTo friends and their name strings, so failures list readable names instead of byte
 * dumps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tarnvel/hidraw/HidDescriptor.h"
#include "tarnvel/hidraw/HidrawKeyboard.h"
#include "tests/unit/tarnvel/hidraw/TestDescriptors.h"

namespace {

using namespace orvantix::test::hid;
using tarnvel::Usage;
using tarnvel::hidraw::HidCollection;
using tarnvel::hidraw::OutputBytes;
using tarnvel::hidraw::ParseReportDescriptor;
using tarnvel::hidraw::RouteInput;
namespace vwire = tarnvel::vwire;

// Builds a 64-byte report whose first byte, 0x04, is the id the routing cases expect to reach the
// control collection. Bytes 1 to 63 hold their own index, so any dropped, shifted or cut byte
// changes the comparison.
Bytes ControlAnswer() {
    Bytes report(64);
    report[0] = 0x04;
    for (std::size_t i = 1; i < report.size(); ++i) {
        report[i] = static_cast<std::uint8_t>(i);
    }
    return report;
}

struct RouteCase {
    std::string name;
    Bytes descriptor;
    Bytes raw;
    std::optional<Usage> collection;  // nothing: dropped
    // The bytes expected in routed->report: the raw read minus its id byte for most numbered
    // reports, the whole read for control reports and for unnumbered nodes, and empty when the
    // case is dropped.
    Bytes delivered;
    // Test listings name the case instead of dumping its bytes.
    friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<RouteCase> kRouteCases = {
    {"ControlKeepsItsReportId", kKeyboardNumbered, ControlAnswer(), vwire::kControlUsage,
     ControlAnswer()},
    {"ConsumerLosesItsReportId",
     kKeyboardNumbered,
     {0x03, 0xE9, 0x00},
     vwire::kConsumerUsage,
     {0xE9, 0x00}},
    {"OutputOnlyIdIsDropped", kKeyboardNumbered, {0x05, 0x01}, std::nullopt, {}},
    {"UndeclaredIdIsDropped", kKeyboardNumbered, {0x07, 0x01, 0x02}, std::nullopt, {}},
    {"UnnumberedNodeDeliversWhole",
     kConsumerUnnumbered,
     {0xE9, 0x00},
     vwire::kConsumerUsage,
     {0xE9, 0x00}},
    {"UnnumberedNodeIgnoresWhatLooksLikeAnId",
     kConsumerUnnumbered,
     {0x04, 0x00},
     vwire::kConsumerUsage,
     {0x04, 0x00}},
    {"ControlOnItsOwnNode", kControlNumbered, ControlAnswer(), vwire::kControlUsage,
     ControlAnswer()},
    {"IdOnlyReportGivesEmptyPayload", kConsumerNumbered, {0x03}, vwire::kConsumerUsage, {}},
    {"EmptyReadIsDropped", kKeyboardNumbered, {}, std::nullopt, {}},
    {"NodeWithoutCollectionsDropsAll", {}, {0x01, 0x02}, std::nullopt, {}},
};

class RouteTable : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTable, DeliversToTheDeclaringCollection) {
    const RouteCase& c = GetParam();
    const std::vector<HidCollection> collections = ParseReportDescriptor(c.descriptor);
    // Presence is asserted first, so a dropped or unexpected route stops the case before
    // *c.collection is dereferenced.
    const auto routed = RouteInput(collections, c.raw);
    ASSERT_EQ(routed.has_value(), c.collection.has_value());
    if (routed) {
        EXPECT_EQ(routed->collection, *c.collection);
        EXPECT_EQ(Bytes(routed->report.begin(), routed->report.end()), c.delivered);
    }
}

INSTANTIATE_TEST_SUITE_P(Routing, RouteTable, ::testing::ValuesIn(kRouteCases),
                         [](const auto& info) { return info.param.name; });

struct OutputCase {
    std::string name;
    Bytes descriptor;
    Bytes report;
    Bytes written;
    // Test listings name the case instead of dumping its bytes.
    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }
};

// A numbered descriptor leaves the report as given because its first byte is already the report
// id. An unnumbered one gets 0x00 in front, because a hidraw write takes the report number as its
// first byte: {0x02} becomes {0x00, 0x02}.
const std::vector<OutputCase> kOutputCases = {
    {"NumberedControlUnchanged", kKeyboardNumbered, ControlAnswer(), ControlAnswer()},
    {"NumberedStatusUnchanged", kKeyboardNumbered, {0x05, 0x02}, {0x05, 0x02}},
    {"UnnumberedGetsZeroInFront", kStatusUnnumbered, {0x02}, {0x00, 0x02}},
};

class OutputTable : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTable, WritesWhatHidrawExpects) {
    const OutputCase& c = GetParam();
    EXPECT_EQ(OutputBytes(ParseReportDescriptor(c.descriptor), c.report), c.written);
}

INSTANTIATE_TEST_SUITE_P(Output, OutputTable, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
