// orvantix-cli against a virtual keyboard served by the test, as a script would use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/Commands.h"
#include "device/KeyboardReport.h"
#include "model/KeyButtonTable.h"
#include "model/KeyImage.h"
#include "model/Lighting.h"
#include "model/ProfileFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Utf16.h"
#include "tests/unit/cli/CliFixture.h"
#include "vkbd/Firmware.h"
#include "vkbd/VirtualKeyboard.h"

namespace orvantix::test {
namespace {

TEST_F(Cli, FailuresEndWithOneLineAndTheirOwnStatus) {
    // A file of zero bytes that the import case below expects to be refused with status 4 as not a
    // profile file.
    fs::WriteFileAtomically(dir_ / "short.fwc", std::string(32831, '\0'));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string reason;
    };
    // Nothing is plugged in this test, so cases that need a keyboard end with 3 "no keyboard"; a
    // bad command line gives 2 and a file that cannot be read or decoded gives 4.
    const std::vector<Case> cases{
        {{}, 2, ""},
        {{"frobnicate"}, 2, "unknown command"},
        {{"profile", "4"}, 2, "1, 2 or 3"},
        {{"info", "extra"}, 2, "usage"},
        {{"info"}, 3, "no keyboard"},
        {{"export", (dir_ / "x.fwc").string()}, 3, "no keyboard"},
        {{"show", (dir_ / "missing.fwc").string()}, 4, "cannot read"},
        {{"import", (dir_ / "short.fwc").string()}, 4, "not a profile file"},
        {{"help", "frobnicate"}, 2, "unknown command \"frobnicate\""},
        // Said before any keyboard is looked for.
        {{"light", "a", "1", "b", "2"}, 2, "unknown light setting \"a\""},
        {{"light", "brightness", "1", "speed", "2"}, 2, "one setting at a time"},
        {{"restore", "-1"}, 2, "usage: orvantix-cli restore"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        const std::string what = c.args.empty() ? "(nothing)" : c.args[0];
        EXPECT_EQ(run.status, c.status) << what;
        // The bare run has an empty reason, so only its status is checked here; its usage text
        // spans many lines and is checked in the next test.
        if (!c.reason.empty()) {
            EXPECT_EQ(Lines(run.err), 1u) << what << ": " << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << what << ": " << run.err;
        }
    }
}

// Without a command the usage goes to standard error, where a script that forgot one sees it.
TEST_F(Cli, WithoutACommandTheUsageIsAnErrorAndVersionIsAnAnswer) {
    const CliRun bare = Run({});
    EXPECT_EQ(bare.status, 2);
    // Standard output must stay empty, so a script that captures it gets nothing from a run
    // without a command.
    EXPECT_TRUE(bare.out.empty());
    EXPECT_NE(bare.err.find("orvantix-cli import FILE"), std::string::npos) << bare.err;
    const CliRun version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // --version prints exactly the tool's name, the build's ORVANTIX_VERSION and one newline, with
    // status 0.
    EXPECT_EQ(version.out, "orvantix-cli " ORVANTIX_VERSION "\n");
}

TEST_F(Cli, HelpNamesEveryCommand) {
    const CliRun run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    // Each command must appear after "orvantix-cli " in the --help text on standard output, so a
    // command the help leaves out fails here.
    for (const char* command : {"info", "export", "import", "backups", "restore", "profile",
                                "light", "report-rate", "show", "assign"}) {
        EXPECT_NE(run.out.find(std::string("orvantix-cli ") + command), std::string::npos)
            << command;
    }
    EXPECT_EQ(Run({"light", "--help"}).status, 0);
}

TEST_F(Cli, InfoAndProfileSwitchReachTheKeyboard) {
    Plug();
    const CliRun info = Run({"info"});
    ASSERT_EQ(info.status, 0) << info.err;
    // Right after Plug, the virtual keyboard reports firmware 0x0101 and profile 1 as active.
    EXPECT_NE(info.out.find("firmware: 0x0101"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("active profile: 1"), std::string::npos) << info.out;

    ASSERT_EQ(Run({"profile", "3"}).status, 0);
    // Profiles are numbered 1 to 3 on the command line but from 0 in the firmware, so profile 3
    // reads back as 2.
    EXPECT_EQ(keyboard_->WithFirmware([](const vkbd::Firmware& f) { return f.ActiveProfile(); }),
              2);
    EXPECT_NE(Run({"info"}).out.find("active profile: 3"), std::string::npos);
}

TEST_F(Cli, LightingSettingsLandInTheActiveProfilesRecord) {
    Plug();
    ASSERT_EQ(Run({"profile", "2"}).status, 0);
    // before is taken after the switch to profile 2, so the final check compares profile 1's
    // record with its state before any setting was made.
    const std::vector<std::uint8_t> before = Parameters();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"light", "effect", "6"},
                                               {"light", "brightness", "1"},
                                               {"light", "speed", "3"},
                                               {"light", "colour", "10,20,30"},
                                               {"light", "palette", "5"},
                                               {"light", "choice", "green"},
                                               {"report-rate", "4"}}) {
        const CliRun run = Run(args);
        ASSERT_EQ(run.status, 0) << args[1] << ": " << run.err;
    }
    const std::vector<std::uint8_t> area = Parameters();
    // One lighting record per profile follows another in the parameter area, so profile 2's record
    // starts one record size in.
    const std::size_t record = model::kLightingRecordSize;  // profile 2
    EXPECT_EQ(area[record + 0], 2);                         // effect 6 is mode 2 ...
    EXPECT_EQ(area[record + 3], 255);                       // ... running the other way
    EXPECT_EQ(area[record + 1], 1);
    EXPECT_EQ(area[record + 2], 3);
    // The colour 10,20,30 is stored as four bytes with a 0 first, at record offsets 4 to 7.
    EXPECT_EQ(std::vector<std::uint8_t>(area.begin() + record + 4, area.begin() + record + 8),
              (std::vector<std::uint8_t>{0, 10, 20, 30}));
    EXPECT_EQ(area[record + 10], 5);
    EXPECT_EQ(area[record + 15], 3);
    EXPECT_EQ(area[record + 17], 2);
    // Only the bytes before the record are compared; bytes from profile 2's record onward are not
    // checked by this line.
    EXPECT_TRUE(std::equal(area.begin(), area.begin() + record, before.begin()))
        << "profile 1's record is untouched";

    // "light" without a setting prints the active profile's settings: effect 6 comes back although
    // the bytes hold mode 2 and direction 255, and report rate 4 is shown as 125 Hz.
    const CliRun shown = Run({"light"});
    EXPECT_NE(shown.out.find("effect: 6"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("report rate: 4 (125 Hz)"), std::string::npos) << shown.out;
}

// Settings that share bytes of the record, or that pick an effect, change others with them; the
// tool says which, so a script is never surprised by the next "light".
TEST_F(Cli, ALightSettingSaysWhatElseItChanged) {
    Plug();
    // Effect 2 and multicolour on give the cases below a known state to start from.
    ASSERT_EQ(Run({"light", "effect", "2"}).status, 0);
    ASSERT_EQ(Run({"light", "multicolour", "on"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string also;  // empty: no "also changed" line
    };
    // The cases run in order and build on one another: direction reversed turns effect 2 into
    // effect 6, and lamp 3 set to 5 is reported as colour 10,5,30 only because the colour case two
    // lines earlier left 10,20,30.
    const std::vector<Case> cases{
        {{"light", "brightness", "2"}, ""},
        {{"light", "direction", "reversed"}, "also changed: effect: 6 "},
        {{"light", "colour", "10,20,30"},
         "also changed: multicolour: off; lamp colours: 0 10 20 30"},
        {{"light", "lamp", "1", "3"}, "also changed: multicolour: on"},
        {{"light", "lamp", "3", "5"}, "also changed: colour: 10,5,30"},
        {{"report-rate", "4"}, ""},
        {{"light", "defaults"}, "report rate: 1 (1000 Hz)"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        ASSERT_EQ(run.status, 0) << c.args[1] << ": " << run.err;
        // An empty also demands that no "also changed:" appears at all; otherwise only the
        // expected text is searched for, so further changes listed with it would not fail the
        // case.
        const std::size_t also = run.out.find("also changed:");
        if (c.also.empty()) {
            EXPECT_EQ(also, std::string::npos) << run.out;
        } else {
            EXPECT_NE(run.out.find(c.also), std::string::npos) << c.args[1] << ": " << run.out;
        }
    }
    // report-rate 2 must say it was chosen, and the next "light" must show 500 Hz.
    EXPECT_NE(Run({"report-rate", "2"}).out.find("report rate 2 (500 Hz) is chosen"),
              std::string::npos);
    EXPECT_NE(Run({"light"}).out.find("report rate: 2 (500 Hz)"), std::string::npos);
    // -q given before the command leaves standard output empty.
    EXPECT_TRUE(Run({"-q", "light", "colour", "1,2,3"}).out.empty());
}

TEST_F(Cli, RefusedLightingValuesSendNothing) {
    Plug();
    // Equal parameter areas before and after show that no refused value wrote a single byte.
    const std::vector<std::uint8_t> before = Parameters();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"light", "speed", "5"},
                                               {"light", "colour", "1,2"},
                                               {"light", "colour", "1,2,256"},
                                               {"light", "lamp", "7", "1"},
                                               {"light", "choice", "purple"},
                                               {"light", "effect", "99"},
                                               {"report-rate", "0"}}) {
        const CliRun run = Run(args);
        // Every refusal is a usage error, status 2 with one line, whatever limit was broken: speed
        // 5, a colour of two parts or with a part of 256, lamp 7, colour choice purple, effect 99
        // or report rate 0.
        EXPECT_EQ(run.status, 2) << args[1];
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
    }
    EXPECT_EQ(Parameters(), before);
}

TEST_F(Cli, ImportThenExportKeepsAssignmentsAndNamedMacros) {
    Plug();
    model::ProfileImage original = RichProfile();
    const auto bytes = model::EncodeProfileFile(original);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(
        fs::WriteFileAtomically(dir_ / "in.fwc", std::string(bytes->begin(), bytes->end())));

    // Import, export, then import the same file again to show that an unchanged profile sends no
    // write; the export is then decoded and compared with the original.
    const CliRun imported = Run({"import", (dir_ / "in.fwc").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const CliRun exported = Run({"export", (dir_ / "out.fwc").string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The same file again: the keyboard holds it already, and nothing is written.
    keyboard_->ClearReceived();
    const CliRun again = Run({"import", (dir_ / "in.fwc").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("the keyboard already holds this"), std::string::npos) << again.out;
    // Read requests are allowed; only a key table write, a macro write or a begin-update command
    // would mean the keyboard was written.
    for (const vkbd::ReceivedReport& report : keyboard_->Received()) {
        const std::uint8_t command = report.bytes[device::report_byte::kCommand];
        EXPECT_NE(command, device::command::kWriteKeyTable);
        EXPECT_NE(command, device::command::kWriteMacros);
        EXPECT_NE(command, device::command::kBeginUpdate);
    }

    const std::string read = ReadText(dir_ / "out.fwc");
    const std::optional<model::ProfileImage> back =
        model::DecodeProfileFile(std::vector<std::uint8_t>(read.begin(), read.end()));
    ASSERT_TRUE(back);
    // Every layer and slot is compared, including those RichProfile leaves at their defaults, so
    // the export may neither drop nor add assignments.
    for (std::size_t layer = 0; layer < model::kOnboardLayers; ++layer) {
        for (std::size_t slot = 0; slot < model::kSlotsPerLayer; ++slot) {
            const std::size_t index = model::TableIndex(layer, slot);
            EXPECT_EQ(back->keys[index].type, original.keys[index].type) << layer << "/" << slot;
            EXPECT_EQ(back->keys[index].value, original.keys[index].value) << layer << "/" << slot;
        }
    }
    EXPECT_EQ(back->macros, original.macros);

    const CliRun shown = Run({"show", (dir_ / "out.fwc").string()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // show prints a macro by its number and quoted name, so the non-ASCII é must survive encoding,
    // the keyboard and the export.
    EXPECT_NE(shown.out.find("#2 \"Second \u00e9\""), std::string::npos) << shown.out;
    const CliRun json = Run({"show", (dir_ / "out.fwc").string(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"name\":\"First\""), std::string::npos) << json.out;
}

// What the keyboard cannot hold is imported as it can hold it, and the tool says which keys those
// are; a function number that would reach the keyboard as another function refuses the file.
TEST_F(Cli, ImportTellsWhatTheKeyboardCannotHoldAndRefusesWhatItWouldChange) {
    Plug();
    // write encodes a profile over in.fwc and returns its path, so each import reads the profile
    // built just before it.
    const auto write = [&](model::ProfileImage image) {
        const auto bytes = model::EncodeProfileFile(image);
        EXPECT_TRUE(
            fs::WriteFileAtomically(dir_ / "in.fwc", std::string(bytes->begin(), bytes->end())));
        return (dir_ / "in.fwc").string();
    };
    model::ProfileImage unheld = RichProfile();
    // Each entry hits a different case: a launch action, multimedia entry 25, the unknown type 9
    // on key E, key code 0x56 on key R and key code 0xB7 on the slot after R.
    unheld.keys[model::TableIndex(0, 0x1E)] = {.type = model::assignment::kLaunch};
    unheld.keys[model::TableIndex(1, 0x1E)] = {.type = model::assignment::kMultimedia, .value = 25};
    unheld.keys[model::TableIndex(2, 0x12)] = {.type = 9};
    unheld.keys[model::TableIndex(2, 0x13)] = {.type = model::assignment::kKey, .value = 0x56};
    unheld.keys[model::TableIndex(2, 0x14)] = {.type = model::assignment::kKey, .value = 0xB7};

    const CliRun imported = Run({"import", write(unheld)});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // All of standard error is compared, in order of profile and then key; the import still
    // succeeds, and the 0xB7 key draws no note at all.
    EXPECT_EQ(imported.err,
              "orvantix-cli: note: profile 1 key A: launch program, which the keyboard cannot "
              "hold; it keeps its default\n"
              "orvantix-cli: note: profile 2 key A: multimedia entry 25, which the keyboard "
              "cannot hold; it keeps its default\n"
              "orvantix-cli: note: profile 3 key E: an assignment of unknown kind 9, which the "
              "keyboard cannot hold; it keeps its default\n"
              "orvantix-cli: note: profile 3 key R: key code 0x56, which names no key the "
              "keyboard can send; it does nothing\n");

    model::ProfileImage beyond = RichProfile();
    // Slot 0x20 of layer 1 holds function 3 in RichProfile; raising the value to 256 must have the
    // whole file refused with status 4 and leave the firmware memory as it was.
    beyond.keys[model::TableIndex(1, 0x20)].value = 256;
    const auto before = keyboard_->WithFirmware([](const vkbd::Firmware& f) { return f.Memory(); });
    const CliRun refused = Run({"import", write(beyond)});
    EXPECT_EQ(refused.status, 4);
    EXPECT_NE(refused.err.find("is given keyboard function 256, which the keyboard cannot hold"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(
        keyboard_->WithFirmware([&](const vkbd::Firmware& f) { return f.Memory() == before; }));
}

// Every kind of action lands in the keyboard's own table for that profile, written alone: no macro
// area, no other key table.
TEST_F(Cli, AssignGivesOneKeyEveryKindOfFunctionWritingOnlyItsKeyTable) {
    Plug();
    model::ProfileImage rich = RichProfile();
    const auto bytes = model::EncodeProfileFile(rich);
    ASSERT_TRUE(
        fs::WriteFileAtomically(dir_ / "in.fwc", std::string(bytes->begin(), bytes->end())));
    // The rich profile goes in first, so macros #1 "First" and #2 "Second é" exist for the macro
    // cases, A gives B and key B starts disabled.
    ASSERT_EQ(Run({"import", (dir_ / "in.fwc").string()}).status, 0);
    namespace assignment = model::assignment;
    struct Case {
        std::vector<std::string> args;
        std::size_t layer;
        std::size_t slot;
        model::KeyAssignment expected;
        std::string said;
    };
    // G keys take slots from kFirstGKeySlot and bank B's keys come nine after bank A's, so B:G2 is
    // slot kFirstGKeySlot + 10.
    const std::size_t g2b = model::kFirstGKeySlot + 9 + 1;
    // Each case holds the assign arguments after the command, the layer and slot the export must
    // show, the assignment expected there and a text the output must hold. Profile numbers are
    // 1-based and layers 0-based, so profile 2 is layer 1. Media 3 is stored as value 2 and
    // function copy as value 2. The last two cases depend on order: B is set to default before it
    // is disabled.
    const std::vector<Case> cases{
        {{"1", "a", "key", "n"},
         0,
         0x1E,
         {.type = assignment::kKey, .value = 0x31},
         "profile 1 key A: was key B, now key N"},
        {{"2", "0x1E", "mouse", "wheel up"},
         1,
         0x1E,
         {.type = assignment::kKey, .value = model::keys::kWheelUp},
         "now key Wheel Up"},
        {{"3", "S", "media", "3"},
         2,
         0x1F,
         {.type = assignment::kMultimedia, .value = 2},
         "now multimedia"},
        {{"1", "G1", "function", "copy"},
         0,
         model::kFirstGKeySlot,
         {.type = assignment::kFunction, .value = 2},
         "now function Copy"},
        {{"1", "B:G2", "stop-macro"}, 0, g2b, {.type = assignment::kStopMacro}, "now stop macro"},
        {{"2", "D", "macro", "Second \u00e9"},
         1,
         0x20,
         {.type = assignment::kMacro, .value = 2},
         "now macro #2"},
        {{"2", "F", "macro", "#1"},
         1,
         0x21,
         {.type = assignment::kMacro, .value = 1},
         "now macro #1"},
        {{"1", "B", "default"}, 0, 0x30, {}, "was disabled, now default"},
        {{"1", "B", "disabled"}, 0, 0x30, {.type = assignment::kDisabled}, "now disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        keyboard_->ClearReceived();
        std::vector<std::string> args{"assign"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        // Each key table write carries its offset in two bytes; dividing the offset by
        // kBlockStride gives the table written, which must be the case's layer, so no other
        // profile's table is touched.
        std::size_t tableReports = 0;
        for (const vkbd::ReceivedReport& report : keyboard_->Received()) {
            const std::uint8_t command = report.bytes[device::report_byte::kCommand];
            EXPECT_NE(command, device::command::kWriteMacros);
            if (command == device::command::kWriteKeyTable) {
                ++tableReports;
                const int block = (report.bytes[device::report_byte::kOffsetLow] |
                                   report.bytes[device::report_byte::kOffsetHigh] << 8) /
                                  device::kBlockStride;
                EXPECT_EQ(block, static_cast<int>(c.layer));
            }
        }
        // At least one table report must arrive, or the assignment never reached the keyboard.
        EXPECT_GT(tableReports, 0u);
        // Exporting after each case reads back what the keyboard stored, which the next lines
        // compare with the expected assignment.
        ASSERT_EQ(Run({"export", (dir_ / "out.fwc").string()}).status, 0);
        const std::string read = ReadText(dir_ / "out.fwc");
        const auto back =
            model::DecodeProfileFile(std::vector<std::uint8_t>(read.begin(), read.end()));
        ASSERT_TRUE(back);
        const model::KeyAssignment& got = back->keys[model::TableIndex(c.layer, c.slot)];
        EXPECT_EQ(got.type, c.expected.type);
        EXPECT_EQ(got.value, c.expected.value);
    }

    // The last case left B disabled, so disabling it again is reported as already held.
    const CliRun again = Run({"assign", "1", "B", "disabled"});
    EXPECT_NE(again.out.find("the keyboard already holds this"), std::string::npos) << again.out;
    // A holds key N (0x31) since the first case, so 0x30 is a change, and the JSON must name the
    // key and report the write.
    const CliRun json = Run({"assign", "1", "A", "key", "0x30", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"key\":\"A\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"written\":true"), std::string::npos) << json.out;
}

TEST_F(Cli, AssignRefusesWhatNamesNoKeyOrFunction) {
    Plug();
    // Each line breaks one rule: profile 4, key names Q9 and F13, an unknown action, a bad key
    // name, a media number of 99, a key that is no mouse action, a missing or extra argument, a
    // macro name given to no macro, and a bank prefix on key A.
    const std::vector<std::vector<std::string>> refused{
        {"assign", "4", "A", "disabled"},      {"assign", "1", "Q9", "disabled"},
        {"assign", "1", "F13", "disabled"},    {"assign", "1", "A", "frobnicate"},
        {"assign", "1", "A", "key", "Nope"},   {"assign", "1", "A", "media", "99"},
        {"assign", "1", "A", "mouse", "A"},    {"assign", "1", "A", "key"},
        {"assign", "1", "A", "disabled", "x"}, {"assign", "1", "A", "macro", "Missing"},
        {"assign", "1", "B:A", "disabled"},
    };
    for (const auto& args : refused) {
        const CliRun run = Run(args);
        // Each must be refused as a usage error, status 2, with a one-line message.
        EXPECT_EQ(run.status, 2) << args[2] << " " << args[3];
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
    }
    // The help for assign must list the stop-macro action.
    EXPECT_NE(Run({"help", "assign"}).out.find("stop-macro"), std::string::npos);
}

// Memories equal but for how the same key function is written. A code that names no key goes to
// the keyboard as keyboard usage 0, which reads back, and is written again, as a disabled key; a
// code that aliases a modifier goes as its usage (0xE0..0xE7), which reads back as the modifier's
// own code and is written again as its bit.
bool SameMeaning(vkbd::FirmwareMemory a, vkbd::FirmwareMemory b) {
    constexpr std::uint8_t kFirstModifierUsage = 0xE0;
    constexpr std::uint8_t kModifiers = 8;
    // Both memories are taken by value, so rewriting them here leaves the callers' copies as they
    // were.
    for (vkbd::FirmwareMemory* memory : {&a, &b}) {
        for (vkbd::KeyTable& table : memory->keyTables) {
            // Key tables are read as three-byte descriptors; at + 2 < size stops before any
            // partial one at the end.
            for (std::size_t at = 0; at + 2 < table.size(); at += 3) {
                if (table[at] != model::descriptor::kKeyboard ||
                    table[at + 1] != model::descriptor::kKeyUsage) {
                    continue;
                }
                const std::uint8_t usage = table[at + 2];
                // Usage 0 becomes an all-zero descriptor, the form the disabled key reads back as.
                if (usage == 0) {
                    table[at] = table[at + 1] = 0;
                } else if (usage >= kFirstModifierUsage &&
                           usage < kFirstModifierUsage + kModifiers) {
                    // Usage 0xE2, for example, becomes a modifier descriptor with bit 1 << 2,
                    // which is 0x04.
                    table[at + 1] = model::descriptor::kModifier;
                    table[at + 2] = static_cast<std::uint8_t>(1u << (usage - kFirstModifierUsage));
                }
            }
        }
    }
    // Both copies have been rewritten the same way before the full comparison, so any other
    // difference still fails.
    return a == b;
}

// Every key code a file can give a key is taken: the keys of a file built from what the keyboard
// holds are given each code from 0x01 to 0x1FF in turn. Each file imports, a code that names no key
// is told (and is what the export shows as doing nothing), and the export is what the keyboard
// holds: importing it changes nothing the keyboard does and exporting again gives the same file
// byte for byte.
TEST_F(Cli, EveryKeyCodeImportsAndExportsBackByteForByte) {
    Plug();
    const auto import = [&](const std::string& name) {
        return Run({"import", (dir_ / name).string()});
    };
    const auto exportTo = [&](const std::string& name) {
        EXPECT_EQ(Run({"export", (dir_ / name).string()}).status, 0);
        return ReadText(dir_ / name);
    };
    const auto memory = [&] {
        return keyboard_->WithFirmware([](const vkbd::Firmware& f) { return f.Memory(); });
    };
    // What the keyboard holds right after Plug, exported and decoded, is the base of every batch,
    // so keys outside a batch keep that assignment.
    const std::string held = exportTo("held.fwc");
    const std::optional<model::ProfileImage> base =
        model::DecodeProfileFile(std::vector<std::uint8_t>(held.begin(), held.end()));
    ASSERT_TRUE(base);

    constexpr int kLastCode = 0x1FF;
    int code = 1;
    // Codes are given in batches: each pass hands the next code to every key of KeyButtonTable on
    // every layer until 0x1FF is passed, so a pass covers at most kOnboardLayers times the table's
    // size codes and the last pass may fill only some keys.
    while (code <= kLastCode) {
        model::ProfileImage image = *base;
        std::vector<std::size_t> given;
        for (std::size_t layer = 0; layer < model::kOnboardLayers; ++layer) {
            for (const model::KeyButton& key : model::KeyButtonTable) {
                if (code <= kLastCode) {
                    // given keeps the table index of each key set in this pass, so the count below
                    // looks at those keys alone.
                    given.push_back(model::TableIndex(layer, model::KeyIndexFromCode(key.code)));
                    image.keys[given.back()] = {.type = model::assignment::kKey,
                                                .value = static_cast<std::uint32_t>(code++)};
                }
            }
        }
        const auto bytes = model::EncodeProfileFile(image);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(
            fs::WriteFileAtomically(dir_ / "in.fwc", std::string(bytes->begin(), bytes->end())));
        // code has already moved one past the last code given, so code - 1 names the batch's last
        // code.
        const std::string through = "codes up to " + std::to_string(code - 1);

        const CliRun imported = import("in.fwc");
        ASSERT_EQ(imported.status, 0) << through << ": " << imported.err;
        const std::string out = exportTo("out.fwc");
        const auto back =
            model::DecodeProfileFile(std::vector<std::uint8_t>(out.begin(), out.end()));
        ASSERT_TRUE(back);
        // Keys that export as disabled are those whose code names no key; their count must equal
        // the number of notes that say "it does nothing".
        const auto nothing = std::ranges::count_if(given, [&](std::size_t index) {
            return back->keys[index].type == model::assignment::kDisabled;
        });
        std::size_t told = 0;
        // Searching again from at + 1 counts every occurrence once, even when notes follow one
        // another.
        for (std::size_t at = imported.err.find("it does nothing"); at != std::string::npos;
             at = imported.err.find("it does nothing", at + 1)) {
            ++told;
        }
        EXPECT_EQ(told, static_cast<std::size_t>(nothing)) << through << ": " << imported.err;

        // The memory after the first import is kept. Importing the export must leave a memory
        // equal to it up to SameMeaning's rewrites, and a second export must match the first byte
        // for byte.
        const vkbd::FirmwareMemory holds = memory();
        const CliRun again = import("out.fwc");
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(SameMeaning(memory(), holds)) << through;
        EXPECT_TRUE(exportTo("out2.fwc") == out) << through;
    }
}

}  // namespace
}  // namespace orvantix::test
