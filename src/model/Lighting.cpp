/*
 * Keeps the program's copy of the keyboard's lighting and writes each change to the keyboard at
 * once. Free functions look up the effect table, count positions in the keyboard's effect list and
 * turn a 42-byte record into a LightingState. LightingModel holds, per profile, the records read,
 * the per-slot colours and the base flags, and also the current profile, state, brush and scheme
 * names. Every keyboard write goes through InUpdate's begin/end group, at the current profile
 * times 42 plus the field's byte. Scheme-file writes pass through Saved, which keeps any failure
 * until TakeUnsavedSchemeFile hands out the file's path.
 */
#include "model/Lighting.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "device/Sequence.h"
#include "model/KeyAssignment.h"
#include "model/KeyboardPort.h"

namespace orvantix::model {
namespace {

using device::DeviceResult;
namespace result = device::result;

// A colour page transfer covers 162 slots, nine reports of 18 slots (54 bytes) each; the two
// slots past the last key's carry zeros.
constexpr std::size_t kPageSlots = 162;
// 9 transfers of 18 slots cover the 162 slots of a page, and each transfer carries 18 × 3 = 54
// bytes.
constexpr std::size_t kSlotsPerTransfer = 18;
constexpr std::size_t kBytesPerSlot = 3;

// Reads three consecutive bytes as red, green and blue, so `at + 2` must stay below 42.
Rgb ColourAt(const LightingRecord& record, std::size_t at) {
    return {record[at], record[at + 1], record[at + 2]};
}

std::array<std::uint8_t, kBytesPerSlot> Bytes(Rgb colour) {
    return {colour.red, colour.green, colour.blue};
}

}  // namespace

// Linear search that returns the first row with the code, or nullptr when no row has it.
const Effect* FindEffect(std::uint8_t code) {
    const auto* row = std::find_if(kEffectTable.begin(), kEffectTable.end(),
                                   [code](const Effect& effect) { return effect.code == code; });
    return row == kEffectTable.end() ? nullptr : row;
}

// An effect whose direction is nullopt keeps the state's direction byte as it was.
void TakeEffect(LightingState& state, const Effect& effect) {
    state.mode = effect.mode;
    if (effect.direction) {
        state.direction = *effect.direction;
    }
}

// A mode byte that two effects share needs the direction byte to match one of them. A mode byte
// of one effect gives that effect whatever the direction. A mode byte of no effect reads as the
// effect of that code, if there is one (modes 6 and 7).
std::optional<std::uint8_t> EffectFromRecord(std::uint8_t mode, std::uint8_t direction) {
    const auto sameMode = [mode](const Effect& effect) { return effect.mode == mode; };
    // Counts the rows with this mode byte, which decides how the direction byte is used.
    const auto sharing = std::count_if(kEffectTable.begin(), kEffectTable.end(), sameMode);
    // For example, mode 2 with direction 255 matches code 6, while mode 2 with direction 7 matches
    // no row and gives nullopt.
    if (sharing > 1) {
        const auto* row =
            std::find_if(kEffectTable.begin(), kEffectTable.end(), [&](const Effect& effect) {
                return effect.mode == mode && effect.direction == direction;
            });
        return row == kEffectTable.end() ? std::nullopt : std::optional(row->code);
    }
    // For example, mode 10 gives code 10 whatever the direction byte holds.
    if (sharing == 1) {
        return std::find_if(kEffectTable.begin(), kEffectTable.end(), sameMode)->code;
    }
    // No row has this mode byte, so the byte is tried as a code; mode 6 finds code 6 this way.
    const Effect* byCode = FindEffect(mode);
    return byCode == nullptr ? std::nullopt : std::optional(byCode->code);
}

int PositionOfEffect(EffectListView list, std::uint8_t code) {
    // Code 0 marks an empty place in the list, so it is never treated as offered.
    if (code == 0) {
        return -1;
    }
    int position = 0;
    for (const std::uint8_t listed : list) {
        if (listed == code) {
            return position;
        }
        // Only non-zero codes advance the position; with the list {3, 0, 5, 9}, code 9 is at
        // position 2.
        position += listed != 0 ? 1 : 0;
    }
    return -1;
}

std::optional<std::uint8_t> EffectAtPosition(EffectListView list, int position) {
    // Builds the list of offered codes and indexes into it, so a position beyond the offered count
    // or below zero gives nullopt.
    const std::vector<std::uint8_t> offered = OfferedEffects(list);
    if (position < 0 || static_cast<std::size_t>(position) >= offered.size()) {
        return std::nullopt;
    }
    return offered[static_cast<std::size_t>(position)];
}

bool IsEffectOffered(EffectListView list, std::uint8_t code) {
    return PositionOfEffect(list, code) >= 0;
}

// Drops the empty places but keeps the keyboard's order, so index n here agrees with
// PositionOfEffect.
std::vector<std::uint8_t> OfferedEffects(EffectListView list) {
    std::vector<std::uint8_t> offered;
    std::copy_if(list.begin(), list.end(), std::back_inserter(offered),
                 [](std::uint8_t code) { return code != 0; });
    return offered;
}

void FillStateFromRecord(LightingState& state, const LightingRecord& record, bool withSchemeIndex) {
    namespace at = lighting_byte;
    state.mode = record[at::kMode];
    state.brightness = record[at::kBrightness];
    state.speed = record[at::kSpeed];
    state.direction = record[at::kDirection];
    state.multicolour = record[at::kMulticolour] != 0;
    state.colour = ColourAt(record, at::kColour);
    // Copies bytes 4..9 into the lamps, which are the same bytes just read as the multicolour flag
    // and the colour.
    std::copy_n(record.begin() + at::kFirstLamp, kLamps, state.lampColours.begin());
    state.paletteColour = record[at::kPaletteColour];
    // A stored report rate of 5 reads as 3.
    state.reportRate = std::min<std::uint8_t>(record[at::kReportRate], kMaxReportRate);
    const std::uint8_t choice = record[at::kColourChoice];
    state.colourChoice = choice < kColourChoices ? choice : 0;
    // A trigger kind of 2 or more leaves the state's earlier value.
    if (record[at::kTriggerKind] <= 1) {
        state.triggerKind = record[at::kTriggerKind];
    }
    // When the flag is off, the scheme index set by TakeScheme or by an earlier load is kept.
    if (withSchemeIndex) {
        const std::uint8_t scheme = record[at::kSchemeIndex];
        state.schemeIndex = scheme < kSchemePages ? scheme : 0;
    }
    state.secondColour = ColourAt(record, at::kSecondColour);
    state.secondMulticolour = record[at::kSecondMulticolour] != 0;
    state.thirdColour = ColourAt(record, at::kThirdColour);
    state.thirdMulticolour = record[at::kThirdMulticolour] != 0;
}

void TakeSingleColour(LightingState& state, Rgb colour) {
    state.multicolour = false;
    state.colour = colour;
    // Lamp 1 is the multicolour flag byte, so clearing the flag also sets lamp 1 to off.
    state.lampColours[0] = 0;
    state.lampColours[1] = colour.red;
    state.lampColours[2] = colour.green;
    state.lampColours[3] = colour.blue;
}

void TakeMulticolour(LightingState& state, bool on) {
    state.multicolour = on;
    // Lamp 1 mirrors the flag as 1 or 0.
    state.lampColours[0] = on ? 1 : 0;
}

// A lamp outside 1..6 changes nothing.
void TakeLampColour(LightingState& state, int lamp, std::uint8_t index) {
    if (lamp < 1 || lamp > kLamps) {
        return;
    }
    state.lampColours[static_cast<std::size_t>(lamp - 1)] = index;
    const std::array<std::uint8_t*, 3> colour{&state.colour.red, &state.colour.green,
                                              &state.colour.blue};
    // For example, lamp 3 with index 6 sets lampColours[2] and colour.green to 6; lamps 5 and 6
    // change only their lamp entries.
    if (lamp == 1) {
        state.multicolour = index != 0;
    } else if (lamp <= 1 + static_cast<int>(colour.size())) {
        *colour[static_cast<std::size_t>(lamp - 2)] = index;
    }
}

void TakeDefaultRecord(LightingState& state) {
    // Bytes 35..41 of this record stay zero, and passing false to FillStateFromRecord keeps the
    // state's scheme index; panelEnabled is never touched.
    LightingRecord record{};
    std::copy(kDefaultLightingRecord.begin(), kDefaultLightingRecord.end(), record.begin());
    FillStateFromRecord(state, record, false);
}

int BrightnessSliderPosition(std::uint8_t brightness) {
    // A brightness above 4 is held at the slider's right end, position 4.
    return std::min<int>(brightness, kMaxBrightness);
}

int SpeedSliderPosition(std::uint8_t speed) {
    // For example, speed 4 gives position 0 and speed 1 gives position 3; a speed above 4 gives 0.
    return kMaxSpeed - std::min<int>(speed, kMaxSpeed);
}

LightingModel::LightingModel(KeyboardPort& keyboard, paths::AppPaths paths)
    : port_(keyboard), paths_(std::move(paths)) {}

bool LightingModel::SetCurrentProfile(int profile) {
    if (!IsOnboardProfile(profile)) {
        return false;
    }
    profile_ = profile;
    return true;
}

// std::array::at throws std::out_of_range for a profile outside 0..2.
const LightingRecord& LightingModel::RecordCopy(int profile) const {
    return records_.at(static_cast<std::size_t>(profile));
}

bool LightingModel::IsEffectOffered(std::uint8_t code) const {
    return model::IsEffectOffered(effects_, code);
}

int LightingModel::PositionOfEffect(std::uint8_t code) const {
    return model::PositionOfEffect(effects_, code);
}

std::optional<std::uint8_t> LightingModel::EffectAtPosition(int position) const {
    return model::EffectAtPosition(effects_, position);
}

std::vector<std::uint8_t> LightingModel::OfferedEffects() const {
    return model::OfferedEffects(effects_);
}

// A refused begin or write does not keep the later ones from being sent; a keyboard that cannot
// be reached ends the group, which still ends with command 2 while the keyboard is there.
template <class Writes>
DeviceResult LightingModel::InUpdate(Writes&& writes) {
    // Every step of this group reports through the same Sequence, which keeps the first result
    // that was not success.
    device::Sequence group;
    group.Then([&] { return port_.BeginUpdate(); });
    // The caller's steps are added between begin and end through the group passed to it.
    std::forward<Writes>(writes)(group);
    group.EndGroup([&] { return port_.EndUpdate(); });
    return group.First();
}

bool LightingModel::ReadEffectList() {
    // The list is cleared first, so a failed read leaves no effect offered.
    effects_.fill(0);
    device::DeviceInfoBlock info;
    if (port_.ReadDeviceInfo(info) != result::kOk) {
        return false;
    }
    std::copy(info.EffectList().begin(), info.EffectList().end(), effects_.begin());
    return true;
}

// Reads the three records into their copies, as far as the keyboard answers; true when the
// current profile's was read.
bool LightingModel::ReadRecords(device::Sequence& group) {
    bool currentRead = false;
    for (int profile = 0; profile < kOnboardProfiles; ++profile) {
        // Each read answers with 56 bytes but only the first 42 are the record; profile 2 starts
        // at offset 2 × 42 = 84.
        std::array<std::uint8_t, device::kPayloadSize> answer{};
        const auto offset = static_cast<std::uint16_t>(profile * kLightingRecordSize);
        if (group.Then([&] {
                return port_.ReadParameters(device::kPayloadSize, offset, answer);
            }) != result::kOk) {
            // A failed read keeps the earlier copy of that profile's record and moves on to the
            // next profile.
            continue;
        }
        auto& copy = records_[static_cast<std::size_t>(profile)];
        std::copy_n(answer.begin(), kLightingRecordSize, copy.begin());
        currentRead = currentRead || profile == profile_;
    }
    return currentRead;
}

int LightingModel::LoadLighting(bool full) {
    return Load(full, false);
}

int LightingModel::LoadLightingOnArrival() {
    return Load(false, true);
}

// On arrival the scheme page goes out inside the records' begin/end group, before they are read.
int LightingModel::Load(bool withSchemeIndex, bool withSchemeFile) {
    // Without the effect list, nothing else is read and the state is unchanged.
    if (!ReadEffectList()) {
        return kEffectListUnreadable;
    }
    bool recordRead = false;
    // The group's result is not returned, so a load whose record reads fail still reports
    // kLightingLoaded.
    InUpdate([&](device::Sequence& group) {
        // The scheme file sets the state's scheme index here, and its page goes out before the
        // records are read.
        if (withSchemeFile && IsEffectOffered(kPerKeyEffect)) {
            const ColourSchemeReader scheme = SchemeReader();
            ReadSchemeNames(scheme);
            TakeScheme(scheme);
            group.Then([&] { return SendSchemePage(); });
        }
        recordRead = ReadRecords(group);
    });
    // Only a record that was actually read is taken into the state.
    if (recordRead) {
        FillStateFromRecord(state_, records_[static_cast<std::size_t>(profile_)], withSchemeIndex);
    }
    // Only a stored 1 changes the flag; closing the panel is the window's business.
    if (IsLightingPanelOpen(paths_.userSettingsFile, profile_)) {
        state_.panelEnabled = true;
    }
    return kLightingLoaded;
}

DeviceResult LightingModel::WriteAt(std::size_t offset, std::span<const std::uint8_t> bytes) {
    // The field's offset is counted from the current profile's record; brightness in profile 1 is
    // at 1 × 42 + 1 = 43.
    const auto at = static_cast<std::uint16_t>(
        static_cast<std::size_t>(profile_) * kLightingRecordSize + offset);
    return port_.WriteParameters(bytes, at);
}

LightingWrite LightingModel::WriteLightingField(std::size_t offset,
                                                std::span<const std::uint8_t> bytes) {
    // Comparing the size with the room left, and not adding offset and size, cannot overflow; for
    // example, 3 bytes at offset 40 are refused because only 2 bytes remain.
    if (bytes.empty() || offset >= kLightingRecordSize ||
        bytes.size() > kLightingRecordSize - offset) {
        return std::nullopt;
    }
    return InUpdate(
        [&](device::Sequence& group) { group.Then([&] { return WriteAt(offset, bytes); }); });
}

LightingWrite LightingModel::WriteStateByte(std::size_t offset, int value, int low, int high,
                                            std::uint8_t& field) {
    // Out of range sends nothing and leaves `field` as it was.
    if (value < low || value > high) {
        return std::nullopt;
    }
    // The field is changed before the write, so the state keeps the value even when the keyboard
    // refuses it.
    field = static_cast<std::uint8_t>(value);
    const std::array<std::uint8_t, 1> byte{field};
    return WriteLightingField(offset, byte);
}

LightingWrite LightingModel::SelectEffect(std::uint8_t code) {
    const Effect* effect = FindEffect(code);
    if (effect == nullptr) {
        return std::nullopt;
    }
    // The state takes the effect before the keyboard is written, whatever the keyboard answers.
    TakeEffect(state_, *effect);
    return InUpdate([&](device::Sequence& group) {
        const std::array<std::uint8_t, 1> mode{effect->mode};
        group.Then([&] { return WriteAt(lighting_byte::kMode, mode); });
        // Both bytes go in the same begin/end group, the mode byte first.
        if (effect->direction) {
            const std::array<std::uint8_t, 1> direction{*effect->direction};
            group.Then([&] { return WriteAt(lighting_byte::kDirection, direction); });
        }
    });
}

LightingWrite LightingModel::SetBrightness(int brightness) {
    return WriteStateByte(lighting_byte::kBrightness, brightness, 0, kMaxBrightness,
                          state_.brightness);
}

LightingWrite LightingModel::SetSpeed(int speed) {
    return WriteStateByte(lighting_byte::kSpeed, speed, 0, kMaxSpeed, state_.speed);
}

LightingWrite LightingModel::SetDirection(int direction) {
    // Only 0 and 255 are allowed, so WriteStateByte's range check sees only these two values.
    if (direction != kDirectionNormal && direction != kDirectionReversed) {
        return std::nullopt;
    }
    return WriteStateByte(lighting_byte::kDirection, direction, kDirectionNormal,
                          kDirectionReversed, state_.direction);
}

LightingWrite LightingModel::SetSingleColour(Rgb colour) {
    // The state changes first, including lamps 1..4, because the same record bytes hold both
    // readings.
    TakeSingleColour(state_, colour);
    return InUpdate([&](device::Sequence& group) {
        const std::array<std::uint8_t, 1> single{0};
        group.Then([&] { return WriteAt(lighting_byte::kMulticolour, single); });
        group.Then([&] { return WriteAt(lighting_byte::kColour, Bytes(colour)); });
    });
}

LightingWrite LightingModel::SetMulticolour(bool on) {
    TakeMulticolour(state_, on);
    // One byte at byte 4, which is also lamp 1.
    const std::array<std::uint8_t, 1> flag{static_cast<std::uint8_t>(on ? 1 : 0)};
    return WriteLightingField(lighting_byte::kMulticolour, flag);
}

LightingWrite LightingModel::SetPaletteColour(int index) {
    return WriteStateByte(lighting_byte::kPaletteColour, index, 0,
                          static_cast<int>(kPaletteColours.size()) - 1, state_.paletteColour);
}

LightingWrite LightingModel::SetLampColour(int lamp, int index) {
    if (lamp < 1 || lamp > kLamps) {
        return std::nullopt;
    }
    if (index < 0 || index >= static_cast<int>(kLampColours.size())) {
        return std::nullopt;
    }
    TakeLampColour(state_, lamp, static_cast<std::uint8_t>(index));
    const std::array<std::uint8_t, 1> byte{static_cast<std::uint8_t>(index)};
    // Lamp n is byte 3 + n, so lamp 1 is byte 4 and lamp 6 is byte 9.
    return WriteLightingField(lighting_byte::kDirection + static_cast<std::size_t>(lamp), byte);
}

LightingWrite LightingModel::SetColourChoice(int choice) {
    return WriteStateByte(lighting_byte::kColourChoice, choice, 0, kColourChoices - 1,
                          state_.colourChoice);
}

LightingWrite LightingModel::SetReportRate(int index) {
    return WriteStateByte(lighting_byte::kReportRate, index, 0, kMaxReportRate, state_.reportRate);
}

LightingWrite LightingModel::MoveBrightnessSlider(int position) {
    // Moving to the position the brightness already has writes nothing.
    if (position < 0 || position >= kSliderPositions || position == state_.brightness) {
        return std::nullopt;
    }
    return SetBrightness(position);
}

LightingWrite LightingModel::MoveSpeedSlider(int position) {
    // The slider runs against the speed: position 1 stands for speed 3.
    const int speed = kMaxSpeed - position;
    if (position < 0 || position >= kSliderPositions || speed == state_.speed) {
        return std::nullopt;
    }
    return SetSpeed(speed);
}

DeviceResult LightingModel::RestoreLightingDefaults() {
    // The state takes what the default record leaves on the keyboard, whatever the keyboard does;
    // a keyboard that cannot be reached is not asked again for every write.
    device::Sequence writes;
    if (IsEffectOffered(kDefaultEffect)) {
        // Effect 2 has a row in the table, so SelectEffect sends its write; value_or only covers
        // the refused case.
        writes.Then([&] { return SelectEffect(kDefaultEffect).value_or(result::kOk); });
    }
    if (IsEffectOffered(kPerKeyEffect)) {
        // The template replaces the profile's scheme file before that file is read and its page
        // sent.
        paths::CopyTemplateScheme(paths_, profile_);
        const ColourSchemeReader scheme = SchemeReader();
        ReadSchemeNames(scheme);
        TakeScheme(scheme);
        writes.Then([&] { return SendSchemePage(); });
    }
    // The state takes the default record before the write and keeps it whatever the keyboard
    // answers.
    TakeDefaultRecord(state_);
    // 35 bytes at offset 0 fit the 42-byte record, so the field write always has a value to
    // dereference.
    writes.Then([&] { return *WriteLightingField(0, kDefaultLightingRecord); });
    return writes.First();
}

bool LightingModel::SetLightingPanelEnabled(bool on) {
    // Memory takes the flag before the settings file is written, whether or not that write
    // succeeds.
    state_.panelEnabled = on;
    return SetLightingPanelOpen(paths_.userSettingsFile, profile_, on);
}

ColourSchemeReader LightingModel::SchemeReader() const {
    return ColourSchemeReader::Load(paths_.UserSchemeFile(profile_));
}

void LightingModel::ReadSchemeNames(const ColourSchemeReader& scheme) {
    // Reads every one of the four page names, not only the page in use.
    for (int page = 0; page < kSchemePages; ++page) {
        schemeNames_[static_cast<std::size_t>(page)] = scheme.ReadSchemeName(page);
    }
}

DeviceResult LightingModel::LoadUserScheme() {
    return LoadScheme(SchemeReader());
}

DeviceResult LightingModel::LoadScheme(const ColourSchemeReader& scheme) {
    TakeScheme(scheme);
    return SendSchemePage();
}

void LightingModel::TakeScheme(const ColourSchemeReader& scheme) {
    TakeScheme(scheme, scheme.ReadSchemeIndex());
}

void LightingModel::TakeScheme(const ColourSchemeReader& scheme, int page) {
    // The page is taken as given; the callers pass the file's own index or a page already checked
    // to be 0..3.
    state_.schemeIndex = static_cast<std::uint8_t>(page);
    brush_ = scheme.ReadBrush(page);
    auto& colours = slotColours_[static_cast<std::size_t>(profile_)];
    auto& flags = baseFlags_[static_cast<std::size_t>(profile_)];
    // Slots without a colour keep whatever they held before.
    for (const ColourSlot& key : ColourSlotTable) {
        if (CarriesColour(key.slot)) {
            const KeyColour entry = scheme.ReadKeyColour(page, key.slot);
            colours[key.slot] = entry.colour;
            flags[key.slot] = entry.baseFlag;
        }
    }
}

DeviceResult LightingModel::SendSchemePage() {
    // The buffer starts zeroed, so the slots after the last colour slot go out as zeros.
    std::array<std::uint8_t, kPageSlots * kBytesPerSlot> page{};
    const auto& colours = slotColours_[static_cast<std::size_t>(profile_)];
    for (std::size_t slot = 0; slot < colours.size(); ++slot) {
        std::ranges::copy(Bytes(colours[slot]), page.begin() + slot * kBytesPerSlot);
    }
    return InUpdate([&](device::Sequence& group) {
        // first = 0, 18, ..., 144 gives nine 54-byte chunks of the 486-byte page, all within one
        // begin/end group.
        for (std::size_t first = 0; first < kPageSlots; first += kSlotsPerTransfer) {
            const auto chunk =
                std::span(page).subspan(first * kBytesPerSlot, kSlotsPerTransfer * kBytesPerSlot);
            group.Then([&] {
                // The slot offset of each transfer is the index of its first slot on the current
                // scheme page.
                return port_.WriteKeyColours(chunk, state_.schemeIndex,
                                             static_cast<std::uint16_t>(first));
            });
        }
    });
}

std::optional<Rgb> LightingModel::PaintKeyColour(std::uint16_t controlId) {
    const std::optional<std::uint8_t> slot = ColourSlotOf(controlId);
    // A control without a slot, or a slot without a colour, paints nothing and touches neither the
    // keyboard nor the file.
    if (!slot || !CarriesColour(*slot)) {
        return std::nullopt;
    }
    KeyColour entry;
    if (brush_.tool == brush_tool::kPaintColour) {
        entry = {brush_.paintColour, false};
    } else if (brush_.tool == brush_tool::kBaseColour) {
        entry = {brush_.baseColour, true};
    } else {
        return std::nullopt;
    }
    // The keyboard's result is not checked; memory and the scheme file take the colour either way.
    InUpdate([&](device::Sequence& group) {
        group.Then(
            [&] { return port_.WriteKeyColours(Bytes(entry.colour), state_.schemeIndex, *slot); });
    });
    slotColours_[static_cast<std::size_t>(profile_)][*slot] = entry.colour;
    baseFlags_[static_cast<std::size_t>(profile_)][*slot] = entry.baseFlag;
    // A failed file write is remembered for TakeUnsavedSchemeFile.
    Saved(WriteKeyColour(paths_.UserSchemeFile(profile_), state_.schemeIndex, *slot, entry));
    return entry.colour;
}

bool LightingModel::SetBrushTool(int tool) {
    // Any other tool leaves the brush and the file unchanged.
    if (tool != brush_tool::kPaintColour && tool != brush_tool::kBaseColour) {
        return false;
    }
    brush_.tool = tool;
    return Saved(WriteBrush(paths_.UserSchemeFile(profile_), state_.schemeIndex, brush_));
}

bool LightingModel::SetPaintColour(Rgb colour) {
    brush_.paintColour = colour;
    return Saved(WriteBrush(paths_.UserSchemeFile(profile_), state_.schemeIndex, brush_));
}

// The page is taken as asked even when the file keeps the old one, so that what is sent and what
// the record shows agree with the user's choice.
LightingWrite LightingModel::SelectSchemePage(int page) {
    if (page < 0 || page >= kSchemePages) {
        return std::nullopt;
    }
    // The index is stored first, so the reader below sees the new page when the write succeeded.
    Saved(WriteSchemeIndex(paths_.UserSchemeFile(profile_), page));
    const ColourSchemeReader scheme = SchemeReader();
    ReadSchemeNames(scheme);
    // Passing `page` directly, rather than the file's index, covers a failed write of the index.
    TakeScheme(scheme, page);
    device::Sequence writes;
    // The page send and the record byte are separate groups; a refusal in the first does not keep
    // the second from being tried.
    writes.Then([&] { return SendSchemePage(); });
    const std::array<std::uint8_t, 1> index{static_cast<std::uint8_t>(page)};
    // One byte at offset 23 fits the record, so the field write always has a value.
    writes.Then([&] { return *WriteLightingField(lighting_byte::kSchemeIndex, index); });
    return writes.First();
}

DeviceResult LightingModel::FillAllKeys() {
    // The paint colour is used even when the brush tool is the base colour, and every filled slot
    // gets a base flag of false.
    const Rgb colour = brush_.paintColour;
    auto& colours = slotColours_[static_cast<std::size_t>(profile_)];
    auto& flags = baseFlags_[static_cast<std::size_t>(profile_)];
    std::vector<SlotEntry> entries;
    entries.reserve(ColourSlotTable.size());
    for (const ColourSlot& key : ColourSlotTable) {
        if (CarriesColour(key.slot)) {
            colours[key.slot] = colour;
            flags[key.slot] = false;
            entries.push_back({key.slot, {colour, false}});
        }
    }
    // All slots go to the file in one write, and then the page goes to the keyboard in one
    // transfer.
    Saved(WriteKeyColours(paths_.UserSchemeFile(profile_), state_.schemeIndex, entries));
    return SendSchemePage();
}

bool LightingModel::Saved(bool saved) {
    // Once set, the failure stays until TakeUnsavedSchemeFile clears it, even if later writes
    // succeed.
    unsaved_ = unsaved_ || !saved;
    return saved;
}

std::optional<std::filesystem::path> LightingModel::TakeUnsavedSchemeFile() {
    // Clears the flag as it reads it, so each failure is reported at most once.
    if (!std::exchange(unsaved_, false)) {
        return std::nullopt;
    }
    return paths_.UserSchemeFile(profile_);
}

void LightingModel::RecomputeBaseFlags() {
    for (std::size_t profile = 0; profile < slotColours_.size(); ++profile) {
        for (const ColourSlot& key : ColourSlotTable) {
            if (CarriesColour(key.slot)) {
                // A slot is flagged exactly when its colour equals the brush's current base
                // colour, in every profile and not only the current one.
                baseFlags_[profile][key.slot] =
                    slotColours_[profile][key.slot] == brush_.baseColour;
            }
        }
    }
}

Rgb LightingModel::SlotColour(int profile, std::size_t slot) const {
    // Out-of-range arguments give black rather than reading past the arrays.
    if (!IsOnboardProfile(profile) || slot >= kColourSlots) {
        return kBlack;
    }
    return slotColours_[static_cast<std::size_t>(profile)][slot];
}

bool LightingModel::BaseFlag(int profile, std::uint16_t controlId) const {
    const std::optional<std::uint8_t> slot = ColourSlotOf(controlId);
    // An unknown control, a slot without colour or a profile outside 0..2 gives false.
    if (!IsOnboardProfile(profile) || !slot || !CarriesColour(*slot)) {
        return false;
    }
    return baseFlags_[static_cast<std::size_t>(profile)][*slot];
}

}  // namespace orvantix::model
