// The lighting model over the real library and a virtual keyboard: what reaches the keyboard's
// memory, report by report, and what the colour files hold afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Lighting.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/AppPaths.h"
#include "tests/integration/support/LinkHarness.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::model {
namespace {

namespace result = device::result;
using vkbd::Firmware;

// The begin and end lines carry no offset or payload. Every write group in a trace sits between
// them.
constexpr char kBegin[] = "cmd 01 off 0000 len 00\n";
constexpr char kEnd[] = "cmd 02 off 0000 len 00\n";

// Builds one trace line in the form FormatTrace is expected to print: two hex digits for the
// command, four for the offset and two for the byte count, then the payload in hex if there is
// one. For example, Line(6, 42, {2}) gives "cmd 06 off 002a len 01 payload 02".
std::string Line(std::uint8_t command, std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    char head[40];
    std::snprintf(head, sizeof head, "cmd %02x off %04zx len %02zx", command, offset, bytes.size());
    std::string line = head;
    if (!bytes.empty()) {
        line += " payload ";
        for (const std::uint8_t byte : bytes) {
            char hex[3];
            // Two hex digits plus the terminating null.
            std::snprintf(hex, sizeof hex, "%02x", byte);
            line += hex;
        }
    }
    return line + "\n";
}

// One parameter write in its own begin/end group.
std::string FieldGroup(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    return kBegin + Line(device::command::kWriteParameters, offset, bytes) + kEnd;
}

// Settings and scheme files go into a temporary directory. The model talks to a virtual keyboard
// through the link harness.
class LightingDeviceTest : public ::testing::Test {
protected:
    LightingDeviceTest() {
        // The user data root is moved into the temporary directory so that the files the tests
        // write are the ones the model reads.
        paths_ = paths::AppPaths::ForExecutable(files_ / "bin" / "orvantix");
        paths_.SetUserDataRoot(files_.path());
    }

    void SetUp() override {
        harness_.StartWithKeyboard(keyboard_);
        // The model is built only after the harness has started with the keyboard, and it is given
        // the harness's port.
        model_ = std::make_unique<LightingModel>(harness_.Port(), paths_);
    }

    std::string Trace() const { return vkbd::FormatTrace(keyboard_.Received()); }
    // The command byte of every report received, in order, so that sequences can be compared
    // without their payloads.
    std::vector<int> CommandsSent() const {
        std::vector<int> commands;
        for (const auto& report : keyboard_.Received()) {
            commands.push_back(report.bytes[device::report_byte::kCommand]);
        }
        return commands;
    }
    void OfferEffects(std::vector<std::uint8_t> codes) {
        keyboard_.WithFirmware([&](Firmware& firmware) { firmware.SetEffectList(codes); });
    }
    std::vector<std::uint8_t> Parameters(std::size_t offset, std::size_t count) {
        return keyboard_.WithFirmware([&](const Firmware& firmware) {
            // Reads count bytes of the firmware's parameter memory starting at offset.
            const auto from = firmware.Parameters().begin() + static_cast<std::ptrdiff_t>(offset);
            return std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(count));
        });
    }
    // A colour page holds three bytes per slot, so slot 74 is bytes 222 to 224.
    Rgb PageColour(std::size_t page, std::size_t slot) {
        return keyboard_.WithFirmware([&](const Firmware& firmware) {
            const auto& bytes = firmware.ColourPageOf(page);
            return Rgb{bytes[slot * 3], bytes[slot * 3 + 1], bytes[slot * 3 + 2]};
        });
    }
    void WriteFile(const std::filesystem::path& file, const std::string& text) {
        ASSERT_TRUE(fs::WriteFileAtomically(file, text));
    }
    void WriteByte(std::size_t offset, std::uint8_t value) {
        const std::array<std::uint8_t, 1> byte{value};
        ASSERT_EQ(model_->WriteLightingField(offset, byte), result::kOk);
    }

    test::TempDir files_;
    test::LinkHarness harness_;
    // keyboard_ is declared after harness_, so Plug runs on a harness that is already constructed.
    vkbd::VirtualKeyboard& keyboard_ = harness_.Plug();
    paths::AppPaths paths_;
    std::unique_ptr<LightingModel> model_;
};

// Profile 1's record starts at byte 42. Effect 6 is stored as mode 2 at byte 42 and direction 255
// at byte 45, both in one group. A full load sends one command 3, then a group of three command-5
// reads.
TEST_F(LightingDeviceTest, Effect6WritesMode2AndDirection255AndReadsBackAs6) {
    ASSERT_TRUE(model_->SetCurrentProfile(1));
    ASSERT_EQ(model_->SelectEffect(6), result::kOk);
    EXPECT_EQ(Trace(), kBegin + Line(6, 42, {2}) + Line(6, 45, {255}) + kEnd);

    keyboard_.ClearReceived();
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    EXPECT_EQ(model_->State().mode, 2);
    EXPECT_EQ(EffectFromRecord(model_->State().mode, model_->State().direction), 6);
    EXPECT_EQ(CommandsSent(), (std::vector<int>{3, 1, 5, 5, 5, 2}));
}

TEST_F(LightingDeviceTest, Mode2WithDirection17SelectsNothing) {
    ASSERT_EQ(model_->SelectEffect(2), result::kOk);
    // Direction 17 is written after mode 2, so the record matches no effect.
    WriteByte(lighting_byte::kDirection, 17);
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    EXPECT_EQ(model_->State().mode, 2);
    EXPECT_EQ(model_->State().direction, 17);
    EXPECT_EQ(EffectFromRecord(model_->State().mode, model_->State().direction), std::nullopt);
}

// Effect 10 writes only the mode byte, so the earlier direction 255 stays. Effect 8 is refused and
// leaves mode 10. Bytes 1 and 2 keep 4 and 2.
TEST_F(LightingDeviceTest, AnEffectWithoutDirectionLeavesTheDirectionByte) {
    WriteByte(lighting_byte::kDirection, 255);
    keyboard_.ClearReceived();
    ASSERT_EQ(model_->SelectEffect(10), result::kOk);
    EXPECT_EQ(Trace(), FieldGroup(0, {10}));
    EXPECT_EQ(model_->SelectEffect(8), std::nullopt);
    EXPECT_EQ(model_->State().mode, 10);
    EXPECT_EQ(Parameters(0, 4), (std::vector<std::uint8_t>{10, 4, 2, 255}));
}

struct FieldCase {
    const char* name;
    std::function<LightingWrite(LightingModel&)> write;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
};

// Record 2 starts at 2 × 42 = 84, and each setter writes at 84 plus its field offset. Lamp 6 goes
// to 84 + 9 = 93. Lamp 1 shares byte 4 with the multicolour flag.
TEST_F(LightingDeviceTest, FieldWritesReachTheirBytesOfTheCurrentRecord) {
    const FieldCase cases[] = {
        {"brightness", [](auto& m) { return m.SetBrightness(3); }, 1, {3}},
        {"speed", [](auto& m) { return m.SetSpeed(0); }, 2, {0}},
        {"direction", [](auto& m) { return m.SetDirection(255); }, 3, {255}},
        {"multicolour", [](auto& m) { return m.SetMulticolour(true); }, 4, {1}},
        {"palette", [](auto& m) { return m.SetPaletteColour(6); }, 10, {6}},
        {"lamp 1", [](auto& m) { return m.SetLampColour(1, 7); }, 4, {7}},
        {"lamp 6", [](auto& m) { return m.SetLampColour(6, 3); }, 9, {3}},
        {"colour choice", [](auto& m) { return m.SetColourChoice(3); }, 17, {3}},
        {"report rate", [](auto& m) { return m.SetReportRate(2); }, 15, {2}},
    };
    ASSERT_TRUE(model_->SetCurrentProfile(2));
    constexpr std::size_t kRecord2 = 84;
    for (const FieldCase& c : cases) {
        keyboard_.ClearReceived();
        EXPECT_EQ(c.write(*model_), result::kOk) << c.name;
        EXPECT_EQ(Trace(), FieldGroup(kRecord2 + c.offset, c.bytes)) << c.name;
        EXPECT_EQ(Parameters(kRecord2 + c.offset, c.bytes.size()), c.bytes) << c.name;
    }
    const LightingState& state = model_->State();
    EXPECT_EQ(state.brightness, 3);
    // Lamp 1 is 7 because its write came after the multicolour write to the same byte.
    EXPECT_EQ(state.lampColours, (std::array<std::uint8_t, kLamps>{7, 0, 0, 0, 0, 3}));
    EXPECT_EQ(state.reportRate, 2);
}

TEST_F(LightingDeviceTest, ASingleColourClearsMulticolourInOneGroup) {
    ASSERT_EQ(model_->SetSingleColour({1, 2, 3}), result::kOk);
    // The flag byte is cleared and the colour written to bytes 5 to 7, inside one begin/end group.
    EXPECT_EQ(Trace(), kBegin + Line(6, 4, {0}) + Line(6, 5, {1, 2, 3}) + kEnd);
    EXPECT_FALSE(model_->State().multicolour);
    EXPECT_EQ(model_->State().colour, (Rgb{1, 2, 3}));
}

// Bytes 4..9 are read both as the multicolour flag with the single colour and as the six lamp
// colours, and the defaults rewrite the whole record: after every write the working copy must be
// what reading the record back gives, or the panel and the tool show what the keyboard does not
// hold.
TEST_F(LightingDeviceTest, AfterEveryWriteTheStateIsWhatTheKeyboardHolds) {
    const std::pair<const char*, std::function<void(LightingModel&)>> writes[] = {
        {"colour",
         [](auto& m) {
             m.SetSingleColour({10, 20, 30});
         }},
        {"multicolour on", [](auto& m) { m.SetMulticolour(true); }},
        {"multicolour off", [](auto& m) { m.SetMulticolour(false); }},
        {"lamp 1 on", [](auto& m) { m.SetLampColour(1, 5); }},
        {"lamp 1 off", [](auto& m) { m.SetLampColour(1, 0); }},
        {"lamp 2", [](auto& m) { m.SetLampColour(2, 6); }},
        {"lamp 4", [](auto& m) { m.SetLampColour(4, 3); }},
        {"lamp 6", [](auto& m) { m.SetLampColour(6, 2); }},
        {"effect 6", [](auto& m) { m.SelectEffect(6); }},
        {"direction on effect 6", [](auto& m) { m.SetDirection(0); }},
        {"report rate", [](auto& m) { m.SetReportRate(3); }},
        {"defaults", [](auto& m) { m.RestoreLightingDefaults(); }},
    };
    ASSERT_TRUE(model_->SetCurrentProfile(1));
    // The second multicolour flag is set before the first load so that the checks start from a
    // record that has it.
    WriteByte(lighting_byte::kSecondMulticolour, 1);
    ASSERT_EQ(model_->LoadLighting(false), kLightingLoaded);
    for (const auto& [name, write] : writes) {
        write(*model_);
        const LightingState written = model_->State();
        // The partial load leaves the scheme index alone, so only the record bytes are compared.
        ASSERT_EQ(model_->LoadLighting(false), kLightingLoaded);
        EXPECT_EQ(written, model_->State()) << name;
    }
}

// Brightness 5 and report rate 9 are past their ranges. A field of 3 bytes at 40 runs past byte
// 41, and offset 42 is past the record. Profile 3 is refused. Every write must return nullopt,
// change nothing and send nothing.
TEST_F(LightingDeviceTest, OutOfRangeValuesAreRefusedWithNothingSent) {
    const std::array<std::uint8_t, 3> threeBytes{};
    const std::function<LightingWrite(LightingModel&)> writes[] = {
        [](auto& m) { return m.SetBrightness(5); },
        [](auto& m) { return m.SetSpeed(-1); },
        [](auto& m) { return m.SetDirection(1); },
        [](auto& m) { return m.SetPaletteColour(7); },
        [](auto& m) { return m.SetLampColour(0, 1); },
        [](auto& m) { return m.SetLampColour(7, 1); },
        [](auto& m) { return m.SetLampColour(1, 8); },
        [](auto& m) { return m.SetColourChoice(4); },
        [](auto& m) { return m.SetReportRate(9); },
        [&](auto& m) { return m.WriteLightingField(40, threeBytes); },
        [&](auto& m) { return m.WriteLightingField(42, std::span(threeBytes).first(1)); },
    };
    const LightingState before = model_->State();
    for (const auto& write : writes) {
        EXPECT_EQ(write(*model_), std::nullopt);
    }
    EXPECT_EQ(model_->State(), before);
    EXPECT_FALSE(model_->SetCurrentProfile(3));
    EXPECT_TRUE(keyboard_.Received().empty());
}

// The slider runs opposite to speed: position 4 writes speed 0, position 0 writes speed 4, and
// speed 4 reads back as position 0.
TEST_F(LightingDeviceTest, SpeedSliderEndsAreSpeedZeroAndFour) {
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    ASSERT_TRUE(model_->MoveSpeedSlider(4));
    EXPECT_EQ(Parameters(lighting_byte::kSpeed, 1), std::vector<std::uint8_t>{0});

    ASSERT_TRUE(model_->MoveSpeedSlider(0));
    EXPECT_EQ(Parameters(lighting_byte::kSpeed, 1), std::vector<std::uint8_t>{4});
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    EXPECT_EQ(SpeedSliderPosition(model_->State().speed), 0);
}

TEST_F(LightingDeviceTest, SliderMovesWithinOnePositionWriteNothing) {
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);  // brightness 4, speed 2
    keyboard_.ClearReceived();
    // Moving to the position already held returns false and sends nothing, however often it is
    // repeated. Position 5 returns false too.
    for (int repeat = 0; repeat < 3; ++repeat) {
        EXPECT_FALSE(model_->MoveBrightnessSlider(4));
        EXPECT_FALSE(model_->MoveSpeedSlider(2));
    }
    EXPECT_FALSE(model_->MoveBrightnessSlider(5));
    EXPECT_TRUE(keyboard_.Received().empty());

    // The first move to 1 writes one group; moving to 1 again writes nothing.
    EXPECT_TRUE(model_->MoveBrightnessSlider(1));
    EXPECT_FALSE(model_->MoveBrightnessSlider(1));
    EXPECT_EQ(Trace(), FieldGroup(lighting_byte::kBrightness, {1}));
}

TEST_F(LightingDeviceTest, ReportRateIndex9IsShownAs3) {
    // Byte 9 is kept in the record copy, while the state shows 3.
    WriteByte(lighting_byte::kReportRate, 9);
    ASSERT_EQ(model_->LoadLighting(false), kLightingLoaded);
    EXPECT_EQ(model_->State().reportRate, 3);
    EXPECT_EQ(model_->RecordCopy(0)[lighting_byte::kReportRate], 9);
}

TEST_F(LightingDeviceTest, OnlyTheFullLoadTakesTheSchemeIndexFromTheRecord) {
    ASSERT_TRUE(model_->SetCurrentProfile(2));
    WriteByte(lighting_byte::kSchemeIndex, 2);
    ASSERT_EQ(model_->LoadLighting(false), kLightingLoaded);
    EXPECT_EQ(model_->State().schemeIndex, 0);
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    EXPECT_EQ(model_->State().schemeIndex, 2);
    // After the full load, the record copy of profile 2 equals the keyboard's 42 bytes at 84.
    EXPECT_EQ(std::vector<std::uint8_t>(model_->RecordCopy(2).begin(), model_->RecordCopy(2).end()),
              Parameters(84, kLightingRecordSize));
}

TEST_F(LightingDeviceTest, AnEffectListOfZerosOffersNothing) {
    // An empty list reaches the firmware as zeros; no effect is offered and every position lookup
    // gives -1.
    OfferEffects({});
    ASSERT_EQ(model_->LoadLightingOnArrival(), kLightingLoaded);
    EXPECT_TRUE(model_->OfferedEffects().empty());
    EXPECT_EQ(model_->PositionOfEffect(2), -1);
    EXPECT_EQ(CommandsSent(), (std::vector<int>{3, 1, 5, 5, 5, 2}));
}

TEST_F(LightingDeviceTest, AnUnreadableEffectListEndsTheLoad) {
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    const LightingState before = model_->State();
    keyboard_.ClearReceived();
    // The effect list read is tried three times. The load then stops before any record read and
    // leaves the state as it was.
    keyboard_.RefuseCommands(0xFF, 3);
    EXPECT_EQ(model_->LoadLighting(true), kEffectListUnreadable);
    EXPECT_TRUE(model_->OfferedEffects().empty());
    EXPECT_EQ(model_->State(), before);
    EXPECT_EQ(CommandsSent(), (std::vector<int>{3, 3, 3}));
}

// The panel flag is stored per profile in the settings file. A fresh model opens the panel from
// it, and a later load with the stored flag cleared does not close the panel.
TEST_F(LightingDeviceTest, ALoadOpensThePanelOnlyForAStoredOne) {
    ASSERT_TRUE(model_->SetCurrentProfile(1));
    ASSERT_TRUE(model_->SetLightingPanelEnabled(true));
    EXPECT_TRUE(IsLightingPanelOpen(paths_.userSettingsFile, 1));

    LightingModel fresh(harness_.Port(), paths_);
    ASSERT_TRUE(fresh.SetCurrentProfile(1));
    ASSERT_EQ(fresh.LoadLighting(true), kLightingLoaded);
    EXPECT_TRUE(fresh.State().panelEnabled);

    ASSERT_TRUE(SetLightingPanelOpen(paths_.userSettingsFile, 1, false));
    ASSERT_EQ(fresh.LoadLighting(true), kLightingLoaded);
    EXPECT_TRUE(fresh.State().panelEnabled);
}

// Page 2 is active, pages 0 and 3 are named, and the brush uses tool 0. Each entry gives a slot as
// red,green,blue,flag.
constexpr char kSchemeOnPage2[] =
    "[PRESENTMODE]\nmode=2\n[MODENAME]\n0=Day\n3=Night\n"
    "[Mode2]\ntool=0\njcolor=0,255,0\ncolor=9,8,7\n0=0,0,255,7\n74=1,2,3,0\n105=0,255,0,0\n";

// Page 2 starts at 2 × 512. Nine chunks of 54 bytes cover 162 slots, and chunk 8 at byte 432
// covers slots 144 to 161. With the begin and end reports, that makes 11 reports.
TEST_F(LightingDeviceTest, TheSchemePageGoesAsNineChunksTheLastCovering144To161) {
    ASSERT_TRUE(model_->SetCurrentProfile(1));
    WriteFile(paths_.UserSchemeFile(1), kSchemeOnPage2);
    ASSERT_EQ(model_->LoadUserScheme(), result::kOk);

    const auto sent = keyboard_.Received();
    ASSERT_EQ(sent.size(), 11u);
    for (std::size_t n = 0; n < 9; ++n) {
        const auto& bytes = sent[n + 1].bytes;
        EXPECT_EQ(bytes[device::report_byte::kCommand], device::command::kWriteKeyColours);
        EXPECT_EQ(bytes[device::report_byte::kLength], 54);
        EXPECT_EQ(
            bytes[device::report_byte::kOffsetLow] | bytes[device::report_byte::kOffsetHigh] << 8,
            2 * 512 + 54 * n);
    }
    EXPECT_EQ(model_->State().schemeIndex, 2);
    EXPECT_EQ(PageColour(2, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(PageColour(2, 74), (Rgb{1, 2, 3}));
    // A slot with no entry is sent as red, while slots 13, 160 and 161 are sent black.
    EXPECT_EQ(PageColour(2, 119), (Rgb{255, 0, 0}));  // no entry
    for (const std::size_t unkeyed : {13, 160, 161}) {
        EXPECT_EQ(PageColour(2, unkeyed), kBlack) << unkeyed;
    }
    // Page 0 was not sent and still reads red.
    EXPECT_EQ(PageColour(0, 0), (Rgb{255, 0, 0}));

    EXPECT_EQ(model_->SlotColour(1, 0), (Rgb{0, 0, 255}));
    EXPECT_TRUE(model_->BaseFlag(1, 1022));
    EXPECT_FALSE(model_->BaseFlag(1, 1000));
    EXPECT_EQ(model_->CurrentBrush(), (Brush{0, {0, 255, 0}, {9, 8, 7}}));
}

TEST_F(LightingDeviceTest, ChoosingAPageStoresItSendsItsColoursAndTellsTheRecord) {
    WriteFile(paths_.UserSchemeFile(0), kSchemeOnPage2);
    ASSERT_EQ(model_->LoadUserScheme(), result::kOk);
    // Choosing page 3 writes the scheme file and the record's scheme byte, and sends the page. The
    // page has no entries, so it is red and its brush is empty.
    ASSERT_EQ(model_->SelectSchemePage(3), result::kOk);
    EXPECT_EQ(model_->State().schemeIndex, 3);
    EXPECT_EQ(ColourSchemeReader::Load(paths_.UserSchemeFile(0)).ReadSchemeIndex(), 3);
    EXPECT_EQ(Parameters(lighting_byte::kSchemeIndex, 1), std::vector<std::uint8_t>{3});
    EXPECT_EQ(PageColour(3, 0), (Rgb{255, 0, 0}));  // page 3 has no entries
    EXPECT_EQ(model_->CurrentBrush(), Brush{});
    EXPECT_EQ(model_->SchemeNames()[3], "Night");

    keyboard_.ClearReceived();
    // Page 4 is out of range and nothing is sent.
    EXPECT_EQ(model_->SelectSchemePage(4), std::nullopt);
    EXPECT_TRUE(keyboard_.Received().empty());
}

TEST_F(LightingDeviceTest, BrushChoicesAreKeptWithThePageInUse) {
    WriteFile(paths_.UserSchemeFile(0), kSchemeOnPage2);
    ASSERT_EQ(model_->LoadUserScheme(), result::kOk);
    EXPECT_TRUE(model_->SetPaintColour({1, 2, 3}));
    EXPECT_TRUE(model_->SetBrushTool(brush_tool::kBaseColour));
    // Tool 2 is refused. The tool and the paint colour are saved under page 2 of the file, and
    // only the 11 reports of the page load are sent.
    EXPECT_FALSE(model_->SetBrushTool(2));
    const Brush expected{brush_tool::kBaseColour, {0, 255, 0}, {1, 2, 3}};
    EXPECT_EQ(model_->CurrentBrush(), expected);
    EXPECT_EQ(ColourSchemeReader::Load(paths_.UserSchemeFile(0)).ReadBrush(2), expected);
    EXPECT_EQ(keyboard_.Received().size(), 11u);  // only the page load
}

TEST_F(LightingDeviceTest, FillingSendsThePageOnceAndStoresEveryKeyWithAColour) {
    WriteFile(paths_.UserSchemeFile(0), kSchemeOnPage2);
    ASSERT_EQ(model_->LoadUserScheme(), result::kOk);
    ASSERT_TRUE(model_->SetPaintColour({10, 20, 30}));
    keyboard_.ClearReceived();

    // Filling saves the file at once, so nothing is left unsaved. The page goes as one begin/end
    // group of nine chunks.
    EXPECT_EQ(model_->FillAllKeys(), result::kOk);
    EXPECT_EQ(model_->TakeUnsavedSchemeFile(), std::nullopt);
    const std::vector<int> writes{device::command::kBeginUpdate, 17, 17, 17, 17, 17, 17, 17, 17, 17,
                                  device::command::kEndUpdate};
    EXPECT_EQ(CommandsSent(), writes);
    const ColourSchemeReader scheme = ColourSchemeReader::Load(paths_.UserSchemeFile(0));
    for (const ColourSlot& key : ColourSlotTable) {
        // Every key that carries a colour gets the paint colour on the page and in the file, with
        // its flag cleared.
        if (CarriesColour(key.slot)) {
            EXPECT_EQ(PageColour(2, key.slot), (Rgb{10, 20, 30})) << int{key.slot};
            EXPECT_EQ(scheme.ReadKeyColour(2, key.slot), (KeyColour{{10, 20, 30}, false}));
        }
    }
    EXPECT_EQ(PageColour(2, 13), kBlack);  // no key's
}

TEST_F(LightingDeviceTest, ArrivalSendsTheSchemePageInsideTheRecordRead) {
    WriteFile(paths_.UserSchemeFile(0), kSchemeOnPage2);
    WriteByte(lighting_byte::kSchemeIndex, 1);
    keyboard_.ClearReceived();
    ASSERT_EQ(model_->LoadLightingOnArrival(), kLightingLoaded);

    // One command 3, a begin, a nested group holding the nine page chunks, then the three record
    // reads and their end. The page index and names come from the file; unnamed pages read as "0".
    std::vector<int> expected{3, 1, 1};
    expected.insert(expected.end(), 9, 17);
    expected.insert(expected.end(), {2, 5, 5, 5, 2});
    EXPECT_EQ(CommandsSent(), expected);
    EXPECT_EQ(model_->State().schemeIndex, 2);  // from the file, not the record
    EXPECT_EQ(model_->SchemeNames(), (std::array<std::string, 4>{"Day", "0", "0", "Night"}));
    EXPECT_EQ(model_->State().brightness, 4);
}

TEST_F(LightingDeviceTest, BaseFlagsFollowTheBaseColour) {
    WriteFile(paths_.UserSchemeFile(0), kSchemeOnPage2);
    ASSERT_EQ(model_->LoadUserScheme(), result::kOk);
    // Flags are as stored until RecomputeBaseFlags runs. After it, Fn's green, which equals
    // jcolor, is flagged and the blue key stored with the flag is not.
    EXPECT_FALSE(model_->BaseFlag(0, 1174));  // Fn: green, stored without the flag
    EXPECT_FALSE(model_->BaseFlag(0, 1000));

    model_->RecomputeBaseFlags();
    EXPECT_TRUE(model_->BaseFlag(0, 1174));
    EXPECT_FALSE(model_->BaseFlag(0, 1022));  // blue, stored with the flag
    EXPECT_FALSE(model_->BaseFlag(1, 1174));  // never loaded: black
}

TEST_F(LightingDeviceTest, PaintingRightWinOrG6ToG9ChangesNothing) {
    WriteFile(paths_.UserSchemeFile(0), kSchemeOnPage2);
    ASSERT_EQ(model_->LoadUserScheme(), result::kOk);
    keyboard_.ClearReceived();
    const auto memory = keyboard_.WithFirmware([](const Firmware& f) { return f.Memory(); });

    // None of these key ids paint. Nothing is sent, the keyboard memory is unchanged and the file
    // stays byte for byte the same.
    for (const std::uint16_t key : {1087, 1140, 1141, 1142, 1143, 999}) {
        EXPECT_EQ(model_->PaintKeyColour(key), std::nullopt) << key;
    }
    EXPECT_TRUE(keyboard_.Received().empty());
    EXPECT_TRUE(keyboard_.WithFirmware([&](const Firmware& f) { return f.Memory() == memory; }));
    EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(0)), kSchemeOnPage2);
}

TEST_F(LightingDeviceTest, PaintingAKeyReachesTheKeyboardAndTheFile) {
    struct Tool {
        const char* brush;
        std::optional<KeyColour> painted;
    };
    // Tool 0 paints color with the flag cleared, tool 1 paints jcolor with the flag set, and tool
    // 2 paints nothing.
    const Tool tools[] = {
        {"tool=0\njcolor=1,1,1\ncolor=0,255,0\n", KeyColour{{0, 255, 0}, false}},
        {"tool=1\njcolor=4,5,6\ncolor=0,255,0\n", KeyColour{{4, 5, 6}, true}},
        {"tool=2\njcolor=4,5,6\ncolor=0,255,0\n", std::nullopt},
    };
    // Key 1000 paints slot 74 of page 1, which is byte 512 + 222 = 734.
    constexpr std::size_t kG1Slot = 74;
    for (const Tool& tool : tools) {
        const std::string scheme = std::string("[PRESENTMODE]\nmode=1\n[Mode1]\n") + tool.brush;
        WriteFile(paths_.UserSchemeFile(0), scheme);
        ASSERT_EQ(model_->LoadUserScheme(), result::kOk);
        keyboard_.ClearReceived();

        const std::optional<Rgb> tint = model_->PaintKeyColour(1000);
        if (!tool.painted) {
            EXPECT_EQ(tint, std::nullopt);
            EXPECT_TRUE(keyboard_.Received().empty());
            EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(0)), scheme);
            continue;
        }
        const Rgb colour = tool.painted->colour;
        EXPECT_EQ(tint, colour);
        EXPECT_EQ(
            Trace(),
            kBegin + Line(17, 512 + kG1Slot * 3, {colour.red, colour.green, colour.blue}) + kEnd);
        EXPECT_EQ(PageColour(1, kG1Slot), colour);
        EXPECT_EQ(model_->BaseFlag(0, 1000), tool.painted->baseFlag);
        EXPECT_EQ(ColourSchemeReader::Load(paths_.UserSchemeFile(0)).ReadKeyColour(1, kG1Slot),
                  *tool.painted);
    }
}

// A template for page 3, with CRLF line endings.
constexpr char kTemplate[] = "[PRESENTMODE]\r\nmode=3\r\n[Mode3]\r\n0=0,0,255,1\r\n";

// With effect 5 not offered, the defaults write mode 2 and direction 0 in one group, then the
// 35-byte default record in another. Bytes 35 to 41 keep the tail and no scheme file changes.
TEST_F(LightingDeviceTest, DefaultsWhileEffect5IsNotOfferedLeaveTheSchemeFilesUntouched) {
    OfferEffects({1, 2, 3});
    WriteFile(paths_.TemplateSchemeFile(), kTemplate);
    for (int profile = 0; profile < kOnboardProfiles; ++profile) {
        WriteFile(paths_.UserSchemeFile(profile), kSchemeOnPage2);
    }
    const std::vector<std::uint8_t> tail{1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(model_->WriteLightingField(35, tail), result::kOk);
    ASSERT_EQ(model_->SelectEffect(10), result::kOk);
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    keyboard_.ClearReceived();

    EXPECT_EQ(model_->RestoreLightingDefaults(), result::kOk);
    const std::vector<std::uint8_t> record(kDefaultLightingRecord.begin(),
                                           kDefaultLightingRecord.end());
    EXPECT_EQ(Trace(), kBegin + Line(6, 0, {2}) + Line(6, 3, {0}) + kEnd + FieldGroup(0, record));
    EXPECT_EQ(Parameters(0, 35), record);
    EXPECT_EQ(Parameters(35, 7), tail);
    for (int profile = 0; profile < kOnboardProfiles; ++profile) {
        EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(profile)), kSchemeOnPage2) << profile;
    }
    const LightingState& state = model_->State();
    EXPECT_EQ(state.mode, 2);
    EXPECT_EQ(state.colour, (Rgb{7, 7, 7}));
    EXPECT_TRUE(state.multicolour);
    EXPECT_FALSE(state.secondMulticolour || state.thirdMulticolour);
}

// With effect 5 offered, the template replaces profile 0's file and its page 3 is sent in nine
// chunks. The record write follows. Effect 2 is not offered, so no selection is sent, and all six
// lamps read 7.
TEST_F(LightingDeviceTest, DefaultsWithEffect5CopyTheTemplateAndSendItsPage) {
    OfferEffects({5, 9});
    WriteFile(paths_.TemplateSchemeFile(), kTemplate);
    WriteFile(paths_.UserSchemeFile(0), kSchemeOnPage2);
    ASSERT_EQ(model_->LoadLighting(true), kLightingLoaded);
    keyboard_.ClearReceived();

    EXPECT_EQ(model_->RestoreLightingDefaults(), result::kOk);
    std::vector<int> expected{1};
    expected.insert(expected.end(), 9, 17);
    expected.insert(expected.end(), {2, 1, 6, 2});
    EXPECT_EQ(CommandsSent(), expected);  // effect 2 is not offered: no selection
    EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(0)), kTemplate);
    EXPECT_EQ(PageColour(3, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(model_->State().schemeIndex, 3);
    EXPECT_EQ(model_->State().lampColours, (std::array<std::uint8_t, kLamps>{7, 7, 7, 7, 7, 7}));
}

}  // namespace
}  // namespace orvantix::model
