#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tarnvel/hidraw/HidDescriptor.h"
#include "tests/unit/tarnvel/hidraw/TestDescriptors.h"

// Failure messages show collections readably.
namespace tarnvel::hidraw {
void PrintTo(const HidCollection& c, std::ostream* os) {
    *os << std::hex << "{" << c.usage.page << "/" << c.usage.usage << " in";
    for (int id : c.inputIds)
        *os << " " << id;
    *os << " out";
    for (int id : c.outputIds)
        *os << " " << id;
    *os << " feature";
    for (int id : c.featureIds)
        *os << " " << id;
    *os << "}";
}
}  // namespace tarnvel::hidraw

namespace {

using namespace orvantix::test::hid;
using tarnvel::hidraw::HidCollection;
using tarnvel::hidraw::ParseReportDescriptor;

const HidCollection kControl{{0xFF1C, 0x0092}, {4}, {4}, {}};
const HidCollection kConsumer{{0x000C, 0x0001}, {3}, {}, {}};
const HidCollection kStatus{{0x0008, 0x0089}, {}, {5}, {}};
const HidCollection kConsumerPlain{{0x000C, 0x0001}, {}, {}, {}};

struct DescriptorCase {
    std::string name;
    Bytes descriptor;
    std::vector<HidCollection> expected;
    // Test listings name the case instead of dumping its bytes.
    friend void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }
};

// The keyboard descriptor with a long item (tag 0x10, three data bytes) after its first
// collection.
Bytes WithLongItem() {
    Bytes bytes = kControlNumbered;
    bytes.insert(bytes.end(), {0xFE, 0x03, 0x10, 0xC0, 0x85, 0x09});
    bytes.insert(bytes.end(), kConsumerNumbered.begin(), kConsumerNumbered.end());
    return bytes;
}

// Descriptor bytes stay grouped by item, which the formatter would undo.
// clang-format off
const std::vector<DescriptorCase> kCases = {
    {"Keyboard", kKeyboardNumbered, {kControl, kConsumer, kStatus}},
    {"UnnumberedSingleCollection", kConsumerUnnumbered, {kConsumerPlain}},
    {"Empty", {}, {}},
    {"NestedCollectionsBelongToTheirApplication",
     {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,   // Generic Desktop / Mouse, Application
      0x09, 0x01, 0xA1, 0x00,               //   Pointer, Physical
      0x85, 0x02, 0x81, 0x02,               //     Report ID 2, Input
      0xA1, 0x02, 0x85, 0x07, 0xB1, 0x02,   //     Logical: Report ID 7, Feature
      0xC0,                                 //     End Logical
      0xC0,                                 //   End Physical
      0x91, 0x02,                           //   Output, still id 7
      0xC0,                                 // End Application
      0x09, 0x06, 0xA1, 0x01,               // Generic Desktop / Keyboard, Application
      0x85, 0x01, 0x81, 0x00, 0xC0},        //   Report ID 1, Input
     {{{0x0001, 0x0002}, {2}, {7}, {7}}, {{0x0001, 0x0006}, {1}, {}, {}}}},
    {"ReportsOutsideApplicationCollectionsBelongToNone",
     {0x85, 0x01, 0x81, 0x02,               // Input before any collection
      0x05, 0x01, 0x09, 0x01, 0xA1, 0x00,   // Physical at the top: no application
      0x85, 0x02, 0x81, 0x02, 0xC0,         //   Input
      0x09, 0x06, 0xA1, 0x01, 0xC0,         // Application without reports
      0x85, 0x03, 0x81, 0x02},              // Input after it
     {{{0x0001, 0x0006}, {}, {}, {}}}},
    {"PushAndPopRestoreUsagePageAndReportId",
     {0x05, 0x0C, 0x85, 0x03,               // Consumer page, Report ID 3
      0xA4,                                 // Push
      0x06, 0x1C, 0xFF, 0x85, 0x04,         //   Vendor page, Report ID 4
      0x09, 0x92, 0xA1, 0x01, 0x81, 0x02, 0xC0,
      0xB4,                                 // Pop
      0x09, 0x01, 0xA1, 0x01, 0x81, 0x00, 0xC0},
     {{{0xFF1C, 0x0092}, {4}, {}, {}}, kConsumer}},
    {"ExtendedUsageNamesItsOwnPage",
     {0x05, 0x01,                           // Generic Desktop page
      0x0B, 0x01, 0x00, 0x0C, 0x00,         // Usage 0x000C0001 (four bytes)
      0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0},
     {kConsumer}},
    {"ShortUsageTakesThePageInEffectAtTheCollection",
     {0x05, 0x01, 0x09, 0x01,               // Generic Desktop, usage 1
      0x05, 0x0C,                           // then Consumer page
      0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0},
     {kConsumer}},
    {"OnlyTheFirstUsageNamesTheCollection",
     {0x05, 0x0C, 0x09, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0},
     {kConsumer}},
    {"UsageDoesNotOutliveItsMainItem",
     {0x05, 0x0C, 0x09, 0x05, 0x81, 0x00, 0xA1, 0x01, 0xC0},
     {{{0x000C, 0x0000}, {}, {}, {}}}},
    {"LongItemsAreSkippedWhole", WithLongItem(), {kControl, kConsumer}},
    {"IdsListedOnceInOrderOfDeclaration",
     {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,
      0x85, 0x09, 0x81, 0x00,               // inputs 9, 2, 9
      0x85, 0x02, 0x81, 0x00,
      0x85, 0x09, 0x81, 0x00,
      0xB1, 0x02,                           // features 9, 2
      0x85, 0x02, 0xB1, 0x02,
      0xC0},
     {{{0x000C, 0x0001}, {9, 2}, {}, {9, 2}}}},
    {"InvalidReportIdsKeepThePreviousOne",
     {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,
      0x85, 0x03,
      0x85, 0x00,                           // Report ID 0 is no id
      0x86, 0x00, 0x01,                     // nor is 0x100
      0x81, 0x00, 0xC0},
     {kConsumer}},
    {"ItemSizesZeroOneTwoAndFour",
     {0x07, 0x0C, 0x00, 0x00, 0x00,         // Usage Page, four bytes
      0x08,                                 // Usage, no data: usage 0
      0xA1, 0x01,
      0x87, 0x03, 0x00, 0x00, 0x00,         // Report ID, four bytes
      0x80,                                 // Input, no data
      0xC0},
     {{{0x000C, 0x0000}, {3}, {}, {}}}},
    {"StrayEndCollectionsAndPopsAreIgnored",
     {0xC0, 0xB4, 0xC0,
      0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0,
      0xC0},
     {kConsumer}},
    {"ReservedItemsChangeNothing",
     {0x05, 0x0C, 0x09, 0x01,
      0x0C,                                 // reserved type, no data
      0xFD, 0x12,                           // reserved type, one byte
      0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0},
     {kConsumer}},
    {"UnclosedCollectionKeepsWhatItDeclared",
     {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x81, 0x00},
     {kConsumer}},
    {"ItemCutShortEndsTheParse",
     {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0,
      0x06, 0x1C},                          // Usage Page missing its second byte
     {kConsumer}},
    {"LongItemCutShortEndsTheParse",
     {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0,
      0xFE, 0x40, 0x10, 0xA1},              // 64 data bytes announced, one there
     {kConsumer}},
    {"GarbageBeforeTheCutStillYieldsCollections",
     {0xA1, 0x01, 0xA1, 0x01,               // applications without usage, nested
      0xFF, 0x02, 0x85, 0x07, 0x81},        // a reserved item eats the rest
     {{{0x0000, 0x0000}, {}, {}, {}}}},
};
// clang-format on

class DescriptorTable : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorTable, ParsesToItsCollections) {
    EXPECT_EQ(ParseReportDescriptor(GetParam().descriptor), GetParam().expected);
}

// Each prefix is copied into a buffer of exactly its size, so the sanitizer sees any read past
// the end; the collections found so far must agree with the whole descriptor's.
TEST_P(DescriptorTable, EveryPrefixStaysInBoundsAndAgreesWithTheWhole) {
    const Bytes& whole = GetParam().descriptor;
    const std::vector<HidCollection> full = ParseReportDescriptor(whole);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const std::vector<HidCollection> partial = ParseReportDescriptor(prefix);
        ASSERT_LE(partial.size(), full.size());
        for (std::size_t i = 0; i < partial.size(); ++i) {
            EXPECT_EQ(partial[i].usage, full[i].usage);
            const auto isPrefix = [](const Bytes& part, const Bytes& all) {
                return part.size() <= all.size() &&
                       std::equal(part.begin(), part.end(), all.begin());
            };
            EXPECT_TRUE(isPrefix(partial[i].inputIds, full[i].inputIds));
            EXPECT_TRUE(isPrefix(partial[i].outputIds, full[i].outputIds));
            EXPECT_TRUE(isPrefix(partial[i].featureIds, full[i].featureIds));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Descriptors, DescriptorTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(HidCollection, NumberedWhenAnyReportCarriesAnId) {
    EXPECT_TRUE(kControl.Numbered());
    EXPECT_TRUE(kStatus.Numbered());
    EXPECT_TRUE((HidCollection{{1, 1}, {}, {}, {8}}.Numbered()));
    EXPECT_FALSE(kConsumerPlain.Numbered());
}

}  // namespace
