/*
 * Tests locating the target keyboard's hidraw nodes in a fake sysfs tree built in a temporary
 * directory. ParseHidId is tested alone against uevent texts. ScanKeyboards is driven through the
 * fixture, which adds nodes to FakeSysfs and asks for vendor 0x0C45, product 0x672E and the three
 * wanted usages. The tests check which nodes are kept, how they are grouped into keyboards, and
 * their order. MayOpen is tested alone on parsed descriptors to decide whether a node may be
 * opened at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tarnvel/hidraw/SysfsScan.h"
#include "tests/unit/tarnvel/hidraw/FakeHidraw.h"
#include "tests/unit/tarnvel/hidraw/TestDescriptors.h"
#include "tests/unit/support/TempDir.h"

namespace {

using namespace orvantix::test::hid;
using orvantix::test::TempDir;
using tarnvel::hidraw::HidId;
using tarnvel::hidraw::KeyboardInfo;
using tarnvel::hidraw::MayOpen;
using tarnvel::hidraw::ParseHidId;
using tarnvel::hidraw::ParseReportDescriptor;
using tarnvel::hidraw::ScanKeyboards;
using tarnvel::vwire::kConsumerUsage;
using tarnvel::vwire::kControlUsage;
using tarnvel::vwire::kStatusUsage;

// The usages every scan in this file asks for; MayOpen is given the same list.
const std::vector<tarnvel::Usage> kWanted{kControlUsage, kConsumerUsage, kStatusUsage};

struct HidIdCase {
    std::string name;
    std::string uevent;
    std::optional<HidId> expected;
    // Test listings name the case instead of dumping its bytes.
    friend void PrintTo(const HidIdCase& c, std::ostream* os) { *os << c.name; }
};

// The HID_ID value must be three colon-separated hex fields: bus, vendor and product. Lower-case
// digits and a missing final newline are accepted. The line is rejected if the key is not at a
// line start, if a field is empty, non-hex or signed, if there are not exactly three fields, or if
// vendor 0x00010C45 does not fit in sixteen bits.
const std::vector<HidIdCase> kHidIdCases = {
    {"Usb", "HID_ID=0003:00000C45:0000672E\n", HidId{0x0003, 0x0C45, 0x672E}},
    {"AmongOtherLines", "DRIVER=hid-generic\nHID_ID=0005:0000046D:0000B33A\nHID_NAME=x\n",
     HidId{0x0005, 0x046D, 0xB33A}},
    {"LowerCaseWithoutNewline", "HID_ID=0003:00000c45:0000672e", HidId{0x0003, 0x0C45, 0x672E}},
    {"Missing", "DRIVER=hid-generic\nHID_NAME=x\n", std::nullopt},
    {"KeyNotAtLineStart", "XHID_ID=0003:00000C45:0000672E\n", std::nullopt},
    {"TwoFields", "HID_ID=00000C45:0000672E\n", std::nullopt},
    {"FourFields", "HID_ID=0003:00000C45:0000672E:0001\n", std::nullopt},
    {"EmptyField", "HID_ID=0003::0000672E\n", std::nullopt},
    {"NotHex", "HID_ID=0003:00000C4G:0000672E\n", std::nullopt},
    {"VendorBeyondSixteenBits", "HID_ID=0003:00010C45:0000672E\n", std::nullopt},
    {"SignedValue", "HID_ID=0003:-0000C45:0000672E\n", std::nullopt},
};

class HidIdTable : public ::testing::TestWithParam<HidIdCase> {};

TEST_P(HidIdTable, ParsesTheIdLine) {
    EXPECT_EQ(ParseHidId(GetParam().uevent), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Uevent, HidIdTable, ::testing::ValuesIn(kHidIdCases),
                         [](const auto& info) { return info.param.name; });

// dir_ is declared before sysfs_, so it is built first; sysfs_ needs dir_'s path to root its tree
// under dir_/sys.
class SysfsScanTest : public ::testing::Test {
protected:
    std::vector<KeyboardInfo> Scan() {
        return ScanKeyboards(sysfs_.Root(), "/dev", 0x0C45, 0x672E, kWanted);
    }

    TempDir dir_;
    FakeSysfs sysfs_{dir_ / "sys"};
};

// Keeps the order of keyboard.nodes, so comparisons check the order as well as the contents.
std::vector<std::string> NodeNames(const KeyboardInfo& keyboard) {
    std::vector<std::string> names;
    for (const auto& node : keyboard.nodes) {
        names.push_back(node.name);
    }
    return names;
}

// hidraw0 differs in vendor and hidraw1 in product. Only hidraw2, left at the fake's defaults,
// survives, with id 0003:0C45:672E and its dev node under the "/dev" passed in.
TEST_F(SysfsScanTest, KeepsOnlyTheKeyboardsVendorAndProduct) {
    sysfs_.Add(
        {.node = "hidraw0", .usbDevice = "1-1", .vendor = 0x046D, .descriptor = kKeyboardNumbered});
    sysfs_.Add({.node = "hidraw1",
                .usbDevice = "1-2",
                .product = 0x672F,
                .descriptor = kKeyboardNumbered});
    sysfs_.Add({.node = "hidraw2", .usbDevice = "1-3", .descriptor = kKeyboardNumbered});

    const std::vector<KeyboardInfo> keyboards = Scan();

    ASSERT_EQ(keyboards.size(), 1u);
    EXPECT_EQ(keyboards[0].id, (HidId{0x0003, 0x0C45, 0x672E}));
    ASSERT_EQ(NodeNames(keyboards[0]), std::vector<std::string>{"hidraw2"});
    EXPECT_EQ(keyboards[0].nodes[0].devNode, fs::path("/dev/hidraw2"));
    EXPECT_EQ(keyboards[0].nodes[0].collections, ParseReportDescriptor(kKeyboardNumbered));
}

// One uevent has no HID_ID line and the other has only two fields, so ParseHidId fails for both
// and neither node is kept.
TEST_F(SysfsScanTest, SkipsNodesWithoutReadableIds) {
    sysfs_.AddWithUevent({.node = "hidraw0", .usbDevice = "1-1", .descriptor = kKeyboardNumbered},
                         "DRIVER=hid-generic\n");
    sysfs_.AddWithUevent({.node = "hidraw1", .usbDevice = "1-2", .descriptor = kKeyboardNumbered},
                         "HID_ID=0003:0C45\n");
    EXPECT_TRUE(Scan().empty());
}

TEST_F(SysfsScanTest, SkipsNodesWithoutDescriptor) {
    sysfs_.Add({.node = "hidraw0", .usbDevice = "1-1", .descriptor = kKeyboardNumbered});
    // fs::canonical resolves the links in the path, so the report_descriptor removed is the file
    // the fake actually wrote.
    fs::remove(fs::canonical(sysfs_.Root() / "class/hidraw/hidraw0/device") / "report_descriptor");
    EXPECT_TRUE(Scan().empty());
}

TEST_F(SysfsScanTest, NoHidrawClassMeansNoKeyboards) {
    // A root without the hidraw class directory yields an empty list instead of an error.
    EXPECT_TRUE(ScanKeyboards(dir_ / "nowhere", "/dev", 0x0C45, 0x672E, kWanted).empty());
}

// Interfaces of one USB device make one keyboard; the same keyboard model on another port is a
// second one.
TEST_F(SysfsScanTest, GroupsTheInterfacesOfOneDevice) {
    // The nodes are added out of order on purpose. The result lists the 1-1 keyboard first, and
    // the 1-2 nodes come back as hidraw3, hidraw4, hidraw5, which is both name order and interface
    // order 0, 1, 2. So nodes[1] is hidraw4, which carries the control descriptor.
    sysfs_.Add(
        {.node = "hidraw5", .usbDevice = "1-2", .interface = 2, .descriptor = kStatusUnnumbered});
    sysfs_.Add(
        {.node = "hidraw3", .usbDevice = "1-2", .interface = 0, .descriptor = kConsumerUnnumbered});
    sysfs_.Add({.node = "hidraw0", .usbDevice = "1-1", .descriptor = kKeyboardNumbered});
    sysfs_.Add(
        {.node = "hidraw4", .usbDevice = "1-2", .interface = 1, .descriptor = kControlNumbered});

    const std::vector<KeyboardInfo> keyboards = Scan();

    ASSERT_EQ(keyboards.size(), 2u);
    EXPECT_EQ(NodeNames(keyboards[0]), std::vector<std::string>{"hidraw0"});
    EXPECT_EQ(NodeNames(keyboards[1]), (std::vector<std::string>{"hidraw3", "hidraw4", "hidraw5"}));
    EXPECT_EQ(fs::path(keyboards[1].physicalDevice).filename(), "1-2");
    EXPECT_EQ(keyboards[1].nodes[1].collections, ParseReportDescriptor(kControlNumbered));
}

// Every uhid device has the same parent, so sharing it says nothing about being one keyboard.
TEST_F(SysfsScanTest, KeyboardsOutsideUsbStandAlone) {
    // An empty usbDevice places the node outside any USB device.
    sysfs_.Add({.node = "hidraw0", .usbDevice = "", .descriptor = kKeyboardNumbered});
    sysfs_.Add({.node = "hidraw1", .usbDevice = "", .descriptor = kKeyboardNumbered});

    const std::vector<KeyboardInfo> keyboards = Scan();

    ASSERT_EQ(keyboards.size(), 2u);
    EXPECT_EQ(keyboards[0].nodes.size(), 1u);
    EXPECT_EQ(keyboards[1].nodes.size(), 1u);
}

// Interfaces created through uhid say which device they belong to by their physical path; a
// second keyboard of the same model has another one.
TEST_F(SysfsScanTest, KeyboardsOutsideUsbGroupByPhysicalPathAndUniqueId) {
    const auto add = [&](const char* node, const char* phys, const char* uniq, const Bytes& d) {
        sysfs_.Add({.node = node, .usbDevice = "", .descriptor = d, .phys = phys, .uniq = uniq});
    };
    add("hidraw0", "vkbd-7/input1", "a", kConsumerNumbered);
    add("hidraw1", "vkbd-7/input2", "a", kControlNumbered);
    add("hidraw2", "vkbd-7/input2", "b", kControlNumbered);
    add("hidraw3", "vkbd-8/input12", "a", kControlNumbered);
    add("hidraw4", "vkbd-8/input12x", "a", kStatusNumbered);

    // The scan's order is not part of this test, so the groups are sorted before comparing.
    std::vector<std::vector<std::string>> groups;
    for (const KeyboardInfo& keyboard : Scan()) {
        groups.push_back(NodeNames(keyboard));
    }
    std::sort(groups.begin(), groups.end());

    // hidraw0 and hidraw1 share "vkbd-7" and uniq "a", so they join. hidraw2 has the same path but
    // uniq "b", so it stands alone. hidraw3 and hidraw4 share uniq "a" and the text before the
    // slash, yet stay apart: the trailing x in "input12x" keeps hidraw4's path from matching
    // "vkbd-8".
    EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{
                          {"hidraw0", "hidraw1"}, {"hidraw2"}, {"hidraw3"}, {"hidraw4"}}));
}

// Keystrokes reach whoever holds a node open: the typing interface and any node that carries
// keyboard or mouse input stay closed, and so does a node with nothing the program uses.
TEST_F(SysfsScanTest, LeavesOutNodesThatCarryTypingOrNothingUsed) {
    // hidraw0 is dropped because it is a boot keyboard, and hidraw3 because it carries a mouse.
    // Device 1-5 then has no node left and yields no keyboard, so only 1-4 remains, holding
    // hidraw1 and hidraw2.
    sysfs_.Add(
        {.node = "hidraw0", .usbDevice = "1-4", .interface = 0, .descriptor = kBootKeyboard});
    sysfs_.Add({.node = "hidraw1",
                .usbDevice = "1-4",
                .interface = 1,
                .descriptor = Concat({&kConsumerNumbered, &kStatusNumbered})});
    sysfs_.Add(
        {.node = "hidraw2", .usbDevice = "1-4", .interface = 2, .descriptor = kControlNumbered});
    sysfs_.Add({.node = "hidraw3",
                .usbDevice = "1-5",
                .interface = 1,
                .descriptor = Concat({&kMouseNumbered, &kControlNumbered})});

    const std::vector<KeyboardInfo> keyboards = Scan();

    ASSERT_EQ(keyboards.size(), 1u);
    EXPECT_EQ(NodeNames(keyboards[0]), (std::vector<std::string>{"hidraw1", "hidraw2"}));
}

struct MayOpenCase {
    std::string name;
    Bytes descriptor;
    bool mayOpen;
    friend void PrintTo(const MayOpenCase& c, std::ostream* os) { *os << c.name; }
};

// A system-control collection (power, sleep) tells no keystrokes; keypads, pointers and
// joysticks' neighbours do not occur on this keyboard but are typing or pointing all the same.
const Bytes kSystemControl{0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x01, 0x19,
                           0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,
                           0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xC0};
const Bytes kKeypad{0x05, 0x01, 0x09, 0x07, 0xA1, 0x01, 0xC0};
const Bytes kPointer{0x05, 0x01, 0x09, 0x01, 0xA1, 0x01, 0xC0};
const Bytes kVendorOther{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0};

// A node may be opened only if it holds at least one wanted usage and no typing or pointing
// collection. A system-control collection beside consumer still passes. A lone vendor collection
// that was not asked for fails, and so does an empty descriptor.
const std::vector<MayOpenCase> kMayOpenCases = {
    {"Control", kControlNumbered, true},
    {"ConsumerAndStatus", Concat({&kConsumerNumbered, &kStatusNumbered}), true},
    {"SystemControlBesideConsumer", Concat({&kSystemControl, &kConsumerNumbered}), true},
    {"BootKeyboard", kBootKeyboard, false},
    {"KeyboardBesideConsumer", Concat({&kBootKeyboard, &kConsumerNumbered}), false},
    {"MouseBesideControl", Concat({&kMouseNumbered, &kControlNumbered}), false},
    {"KeypadBesideStatus", Concat({&kKeypad, &kStatusNumbered}), false},
    {"PointerBesideControl", Concat({&kPointer, &kControlNumbered}), false},
    {"OtherVendorCollection", kVendorOther, false},
    {"NoCollections", Bytes{}, false},
};

class MayOpenTable : public ::testing::TestWithParam<MayOpenCase> {};

TEST_P(MayOpenTable, OpensOnlyNodesOfUsedCollectionsWithoutUserInput) {
    EXPECT_EQ(MayOpen(ParseReportDescriptor(GetParam().descriptor), kWanted), GetParam().mayOpen);
}

INSTANTIATE_TEST_SUITE_P(Collections, MayOpenTable, ::testing::ValuesIn(kMayOpenCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
