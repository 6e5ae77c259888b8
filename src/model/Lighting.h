#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/DeviceInfoBlock.h"
#include "device/DeviceResult.h"
#include "model/ColourScheme.h"
#include "model/ColourSlotTable.h"
#include "platform/paths/AppPaths.h"

namespace orvantix::device {
class Sequence;
}
namespace orvantix::model {
class KeyboardPort;
}

// The keyboard's lighting: the 42-byte record per profile that selects an effect and its
// parameters, the effects the keyboard offers, and the per-key colour pages. The keyboard keeps
// all of it and runs the effects; the program writes each change at once.
namespace orvantix::model {

inline constexpr std::size_t kLightingRecordSize = 42;
using LightingRecord = std::array<std::uint8_t, kLightingRecordSize>;

// Byte offsets of the fields in a LightingRecord. Bytes 4..9 mean either the multicolour flag
// and the single colour (effects 10 and 16) or the six lamp colours (effect 5).
namespace lighting_byte {
inline constexpr std::size_t kMode = 0;
inline constexpr std::size_t kBrightness = 1;
inline constexpr std::size_t kSpeed = 2;
inline constexpr std::size_t kDirection = 3;
inline constexpr std::size_t kMulticolour = 4;
inline constexpr std::size_t kColour = 5;  // red, green, blue
// Lamp n (1..6) is byte kDirection + n.
inline constexpr std::size_t kFirstLamp = 4;
inline constexpr std::size_t kPaletteColour = 10;
inline constexpr std::size_t kReportRate = 15;
inline constexpr std::size_t kColourChoice = 17;
inline constexpr std::size_t kTriggerKind = 19;
inline constexpr std::size_t kSchemeIndex = 23;
inline constexpr std::size_t kSecondColour = 25;
inline constexpr std::size_t kSecondMulticolour = 28;
inline constexpr std::size_t kThirdColour = 30;
inline constexpr std::size_t kThirdMulticolour = 33;
}  // namespace lighting_byte

inline constexpr int kMaxBrightness = 4;
inline constexpr int kMaxSpeed = 4;
// Brightness and speed sliders have positions 0..4.
inline constexpr int kSliderPositions = 5;
inline constexpr int kLamps = 6;
inline constexpr int kMaxReportRate = 3;
// The rate each report-rate index stands for; index 0 is the keyboard's default and fastest.
inline constexpr std::array<int, kMaxReportRate + 1> kReportRateHz{1000, 500, 250, 125};
// Colour choice of effect 17: red, yellow, green, blue.
inline constexpr int kColourChoices = 4;

// The two values of the direction byte.
inline constexpr std::uint8_t kDirectionNormal = 0;
inline constexpr std::uint8_t kDirectionReversed = 255;

// The effect that carries per-key colours, and the one the defaults select.
inline constexpr std::uint8_t kPerKeyEffect = 5;
inline constexpr std::uint8_t kDefaultEffect = 2;

// Which controls of the lighting panel an effect uses besides brightness.
struct EffectOffers {
    bool speed = false;
    bool paletteColour = false;
    bool lampColours = false;   // the six lamps and the per-key colours
    bool singleColour = false;  // a colour and the multicolour flag
    bool colourChoice = false;
    bool direction = false;
};

struct Effect {
    std::uint8_t code;
    std::uint8_t mode;
    // Written to the direction byte together with the mode byte; none leaves it alone.
    std::optional<std::uint8_t> direction;
    EffectOffers offers;
};

// Codes 2 and 6 share a mode byte, as do 4 and 7; the direction byte tells them apart.
inline constexpr std::array<Effect, 18> kEffectTable{{
    {1, 1, kDirectionNormal, {.speed = true}},
    {2, 2, kDirectionNormal, {.speed = true}},
    {3, 3, kDirectionNormal, {.paletteColour = true}},
    {4, 4, kDirectionReversed, {.speed = true}},
    {5, 5, kDirectionNormal, {.lampColours = true}},
    {6, 2, kDirectionReversed, {.speed = true}},
    {7, 4, kDirectionNormal, {.speed = true}},
    {9, 9, kDirectionNormal, {.speed = true}},
    {10, 10, std::nullopt, {.speed = true, .singleColour = true}},
    {11, 11, std::nullopt, {.speed = true}},
    {12, 12, std::nullopt, {.speed = true}},
    {13, 13, kDirectionNormal, {.speed = true}},
    {14, 14, kDirectionNormal, {.speed = true}},
    {15, 15, kDirectionNormal, {.speed = true}},
    {16, 16, std::nullopt, {.singleColour = true}},
    {17, 17, std::nullopt, {.colourChoice = true}},
    {18, 18, std::nullopt, {.direction = true}},
    {32, 32, kDirectionNormal, {.speed = true}},
}};

// The row of a code; nullptr for a code the program does not know.
const Effect* FindEffect(std::uint8_t code);
// The effect a record selects: its mode byte, and for a shared mode byte its direction byte.
// Nullopt when the pair selects no known effect.
std::optional<std::uint8_t> EffectFromRecord(std::uint8_t mode, std::uint8_t direction);

// Effect 3's colours, by the index in byte 10.
inline constexpr std::array<Rgb, 7> kPaletteColours{{
    {255, 255, 255},
    {255, 0, 255},
    {255, 0, 0},
    {0, 0, 255},
    {255, 255, 0},
    {0, 255, 255},
    {0, 255, 0},
}};

// Effect 5's lamp colours, by the index in bytes 4..9; index 0 is off.
inline constexpr std::array<Rgb, 8> kLampColours{{
    {0, 0, 0},
    {255, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
}};

// What the defaults write over bytes 0..34 of a record: effect 2 at brightness 4 and speed 2,
// bytes 4..9 at 7, everything else 0. Bytes 35..41 are kept.
inline constexpr std::array<std::uint8_t, 35> kDefaultLightingRecord{2, 4, 2, 0, 7, 7, 7, 7, 7, 7};

// The effect codes the keyboard offers, in its order; 0 marks an empty place.
using EffectList = std::array<std::uint8_t, device::DeviceInfoBlock::kEffectSlots>;
using EffectListView = std::span<const std::uint8_t, device::DeviceInfoBlock::kEffectSlots>;

// Positions count only the offered codes: position n is the n-th non-zero code of the list.
int PositionOfEffect(EffectListView list, std::uint8_t code);  // -1 when not offered
std::optional<std::uint8_t> EffectAtPosition(EffectListView list, int position);
bool IsEffectOffered(EffectListView list, std::uint8_t code);
// The codes by position, as the effect list control shows them.
std::vector<std::uint8_t> OfferedEffects(EffectListView list);

// The program's working copy of the current profile's record.
struct LightingState {
    std::uint8_t mode = 0;  // the mode byte, not the effect code
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;
    std::uint8_t direction = 0;
    bool multicolour = false;
    Rgb colour;
    std::array<std::uint8_t, kLamps> lampColours{};  // indexes into kLampColours
    std::uint8_t paletteColour = 0;                  // index into kPaletteColours
    std::uint8_t reportRate = 0;                     // 0..3
    std::uint8_t colourChoice = 0;                   // 0..3
    std::uint8_t triggerKind = 0;
    std::uint8_t schemeIndex = 0;  // the colour page of effect 5, 0..3
    Rgb secondColour;
    bool secondMulticolour = false;
    Rgb thirdColour;
    bool thirdMulticolour = false;
    bool panelEnabled = false;

    friend bool operator==(const LightingState&, const LightingState&) = default;
};

// The state's mode byte, and its direction byte where the effect has one, as selecting `effect`
// leaves them.
void TakeEffect(LightingState& state, const Effect& effect);

// What a write of the single colour, the multicolour flag or a lamp colour leaves in the state.
// Bytes 4..9 of the record are both the flag with the colour and the six lamps, so each of these
// writes changes the other reading too: a colour sets lamps 1..4 to 0, red, green, blue; lamp 1
// is the flag and lamps 2..4 the colour.
void TakeSingleColour(LightingState& state, Rgb colour);
void TakeMulticolour(LightingState& state, bool on);
void TakeLampColour(LightingState& state, int lamp, std::uint8_t index);  // lamp 1..6
// The state as the default record leaves it (the scheme index and the panel flag are kept).
void TakeDefaultRecord(LightingState& state);

// Takes a record into the state: a report rate above 3 reads as 3, a colour choice above 3 as 0,
// a trigger kind other than 0 or 1 leaves the state's, and a scheme index above 3 reads as 0.
// The scheme index is taken only when `withSchemeIndex` is set.
void FillStateFromRecord(LightingState& state, const LightingRecord& record, bool withSchemeIndex);

// Slider positions 0..4 of a value, held to the slider's ends: brightness is the position, speed
// runs the other way (the left end is speed 4).
int BrightnessSliderPosition(std::uint8_t brightness);
int SpeedSliderPosition(std::uint8_t speed);

// What a lighting write did: nullopt when its argument was out of range and nothing was sent;
// otherwise the first result of its group (begin, writes, end) that was not success, or success.
using LightingWrite = std::optional<device::DeviceResult>;

inline constexpr int kLightingLoaded = 0;
inline constexpr int kEffectListUnreadable = -1;

// The lighting of the keyboard as the lighting panel and the command-line tool work with it.
// Every operation talks to the keyboard at once through `device`; none is thread-safe, and
// none touches a window.
class LightingModel {
public:
    LightingModel(KeyboardPort& keyboard, paths::AppPaths paths);

    // The profile the operations work on, 0..2; false (and nothing changes) for another number.
    bool SetCurrentProfile(int profile);
    int CurrentProfile() const { return profile_; }

    // Reads the effect list and the three records. kEffectListUnreadable (the effect list stays
    // empty) or kLightingLoaded. `full` also takes the scheme index from the record.
    int LoadLighting(bool full);
    // As LoadLighting(false); when effect 5 is offered, also the scheme names and the current
    // profile's scheme file, whose page is sent to the keyboard.
    int LoadLightingOnArrival();

    const LightingState& State() const { return state_; }
    const EffectList& Effects() const { return effects_; }
    // The records as last read; a record whose read failed keeps its earlier copy.
    const LightingRecord& RecordCopy(int profile) const;

    bool IsEffectOffered(std::uint8_t code) const;
    int PositionOfEffect(std::uint8_t code) const;
    std::optional<std::uint8_t> EffectAtPosition(int position) const;
    std::vector<std::uint8_t> OfferedEffects() const;

    // Writes the effect's mode byte, and its direction byte where it has one. A code without a
    // row in the effect table is refused.
    LightingWrite SelectEffect(std::uint8_t code);

    // Writes `bytes` at `offset` of the current profile's record in one begin/end group. Refused
    // when they do not fit the record.
    LightingWrite WriteLightingField(std::size_t offset, std::span<const std::uint8_t> bytes);

    // The panel's field writes; each updates the state whether or not the keyboard accepts it.
    LightingWrite SetBrightness(int brightness);  // 0..4
    LightingWrite SetSpeed(int speed);            // 0..4
    LightingWrite SetDirection(int direction);    // 0 or 255
    // Clears the multicolour flag and writes the colour.
    LightingWrite SetSingleColour(Rgb colour);
    LightingWrite SetMulticolour(bool on);
    LightingWrite SetPaletteColour(int index);         // 0..6
    LightingWrite SetLampColour(int lamp, int index);  // lamp 1..6, index 0..7
    LightingWrite SetColourChoice(int choice);         // 0..3
    LightingWrite SetReportRate(int index);            // 0..3

    // A slider moved to `position` (0..4): writes only when the value it stands for differs from
    // the state's; nullopt when it did not write.
    LightingWrite MoveBrightnessSlider(int position);
    LightingWrite MoveSpeedSlider(int position);

    // The Default button while the panel is enabled: effect 2 when offered, the state's defaults,
    // the template scheme when effect 5 is offered, then the default record.
    device::DeviceResult RestoreLightingDefaults();

    // Remembers per profile whether the lighting panel is open. False when the settings file
    // could not be written (the state takes the flag anyway).
    bool SetLightingPanelEnabled(bool on);

    // Loads the current profile's scheme file (page, brush, every key's colour and flag) and sends
    // the page's 162 slots to the keyboard in nine transfers of 18; slots 160 and 161 carry
    // zeros.
    device::DeviceResult LoadUserScheme();

    // Paints one key button with the brush: on the keyboard, in memory and in the scheme file.
    // Returns the colour to tint the button with; nullopt when nothing was painted (a key without
    // colour, an unknown control or a brush tool that is neither). The caller paints only while
    // the effect list's selection is effect 5.
    std::optional<Rgb> PaintKeyColour(std::uint16_t controlId);

    // The brush is chosen on the panel and kept with the page in use in the scheme file. False
    // when the file could not be written (memory takes the choice anyway); a tool that is neither
    // is refused.
    bool SetBrushTool(int tool);
    bool SetPaintColour(Rgb colour);
    // Makes `page` (0..3) the page in use: stored in the scheme file, its colours and brush taken
    // and sent, and the record told to show it. Refused for another page.
    LightingWrite SelectSchemePage(int page);
    // Every key with a colour takes the paint colour: one page transfer and one write of the
    // scheme file.
    device::DeviceResult FillAllKeys();
    // The scheme file when a write of it failed since the last call, so that the user can be
    // told; the keyboard and memory have the colours, the file does not.
    std::optional<std::filesystem::path> TakeUnsavedSchemeFile();

    // Every profile's base flags from its slot colours and the current base colour.
    void RecomputeBaseFlags();

    const std::array<std::string, kSchemePages>& SchemeNames() const { return schemeNames_; }
    const Brush& CurrentBrush() const { return brush_; }
    // Black for a slot beyond 159 or a profile beyond 2.
    Rgb SlotColour(int profile, std::size_t slot) const;
    // False for a key without colour or a profile beyond 2.
    bool BaseFlag(int profile, std::uint16_t controlId) const;

private:
    using SlotColours = std::array<Rgb, kColourSlots>;
    using SlotFlags = std::array<bool, kColourSlots>;

    template <class Writes>
    device::DeviceResult InUpdate(Writes&& writes);
    device::DeviceResult WriteAt(std::size_t offset, std::span<const std::uint8_t> bytes);
    // Writes `value` (refused outside low..high) to one byte of the record and to `field`.
    LightingWrite WriteStateByte(std::size_t offset, int value, int low, int high,
                                 std::uint8_t& field);
    // A record that cannot be read leaves the state as it was.
    int Load(bool withSchemeIndex, bool withSchemeFile);
    bool ReadEffectList();
    bool ReadRecords(device::Sequence& group);
    ColourSchemeReader SchemeReader() const;
    void ReadSchemeNames(const ColourSchemeReader& scheme);
    device::DeviceResult LoadScheme(const ColourSchemeReader& scheme);
    // The scheme's page, brush and every key's colour and flag, into memory only.
    void TakeScheme(const ColourSchemeReader& scheme);
    void TakeScheme(const ColourSchemeReader& scheme, int page);
    device::DeviceResult SendSchemePage();
    // Notes a scheme-file write that failed; gives back `saved`.
    bool Saved(bool saved);

    KeyboardPort& port_;
    const paths::AppPaths paths_;
    int profile_ = 0;
    LightingState state_;
    EffectList effects_{};
    std::array<LightingRecord, kOnboardProfiles> records_{};
    std::array<SlotColours, kOnboardProfiles> slotColours_{};
    std::array<SlotFlags, kOnboardProfiles> baseFlags_{};
    std::array<std::string, kSchemePages> schemeNames_{};
    Brush brush_;
    bool unsaved_ = false;
};

}  // namespace orvantix::model
