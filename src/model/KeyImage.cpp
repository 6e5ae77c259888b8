#include "model/KeyImage.h"

#include <algorithm>

#include "device/Sequence.h"
#include "model/ByteOrder.h"
#include "model/KeyboardPort.h"
#include "model/MacroList.h"
#include "model/WriteCheck.h"

namespace orvantix::model {
namespace {

using device::kKeyTableSize;
using KeyTableView = std::span<const std::uint8_t, kKeyTableSize>;

// Mouse buttons and wheel steps: the key code a key assignment holds, the device usage a macro
// step's key maps to, and the descriptor bytes both are written as.
struct MouseFunction {
    KeyCode code;
    std::uint16_t usage;
    std::uint8_t a;
    std::uint8_t b;
};

constexpr std::array<MouseFunction, 5> kMouseFunctions = {{
    {keys::kMouseLeft, 0xF1, descriptor::kMouseButton, 0x01},
    {keys::kMouseRight, 0xF2, descriptor::kMouseButton, 0x02},
    {keys::kMouseMiddle, 0xF3, descriptor::kMouseButton, 0x04},
    {keys::kWheelUp, 0xF4, descriptor::kMouseWheel, 0x01},
    {keys::kWheelDown, 0xF5, descriptor::kMouseWheel, 0xFF},
}};

constexpr std::uint16_t kDelayMask = 0x0FFF;
constexpr unsigned kClassShift = 12;
constexpr std::uint16_t kClassMask = 0x7;
constexpr std::uint16_t kPressBit = 0x8000;

constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kSizeAt = 2;
constexpr std::size_t kCountAt = 4;
constexpr std::size_t kNamesFlagAt = 6;
// Record head: action count (u16), repeat count, name length.
constexpr std::size_t kRecordHeadSize = 4;
constexpr std::size_t kRecordOffsetSize = 2;

constexpr KeyCode kGKeyCodeBase = 0x200;

std::uint8_t LowByte(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t HighByte(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::uint16_t Word(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | (high << 8));
}

// The modifier byte's bit for one of the eight modifier keys; 0 for every other key.
std::uint8_t ModifierBitOf(KeyCode code) {
    for (unsigned bit = 0; bit < 8; ++bit) {
        const auto mask = static_cast<std::uint8_t>(1u << bit);
        if (KeyCodeFromModifierBits(mask) == code) {
            return mask;
        }
    }
    return 0;
}

template <class Match>
const MouseFunction* FindMouseFunction(Match match) {
    const auto* found = std::find_if(kMouseFunctions.begin(), kMouseFunctions.end(), match);
    return found != kMouseFunctions.end() ? found : nullptr;
}

KeyDescriptor MouseDescriptor(const MouseFunction& mouse) {
    return {descriptor::kMouse, mouse.a, mouse.b};
}

KeyCode MouseCodeOf(KeyDescriptor d) {
    const MouseFunction* mouse =
        FindMouseFunction([d](const MouseFunction& m) { return m.a == d.a && m.b == d.b; });
    return mouse != nullptr ? mouse->code : 0;
}

KeyDescriptor KeyboardDescriptor(KeyCode code, std::uint16_t usage) {
    if (const std::uint8_t bit = ModifierBitOf(code); bit != 0) {
        return {descriptor::kKeyboard, descriptor::kModifier, bit};
    }
    return {descriptor::kKeyboard, descriptor::kKeyUsage, LowByte(usage)};
}

KeyDescriptor SystemDescriptor(std::uint16_t usage) {
    return {descriptor::kSystem, LowByte(usage), HighByte(usage)};
}

// A key assignment of type "key". System keys get the system class, as macro steps do, so that
// Power, Sleep and Wake work on an assigned key too and read back as themselves.
KeyDescriptor KeyDescriptorOfCode(KeyCode code) {
    if (const MouseFunction* mouse =
            FindMouseFunction([code](const MouseFunction& m) { return m.code == code; })) {
        return MouseDescriptor(*mouse);
    }
    const DeviceUsage usage = DeviceUsageFromCode(code);
    if (usage.kind == UsageKind::GenericDesktop) {
        return SystemDescriptor(usage.usage);
    }
    return KeyboardDescriptor(code, usage.kind == UsageKind::Keyboard ? usage.usage : 0);
}

KeyDescriptor StepDescriptorOfCode(KeyCode code) {
    const DeviceUsage usage = DeviceUsageFromCode(code);
    switch (usage.kind) {
        case UsageKind::Keyboard:
            return KeyboardDescriptor(code, usage.usage);
        case UsageKind::GenericDesktop:
            return SystemDescriptor(usage.usage);
        case UsageKind::Mouse: {
            const MouseFunction* mouse = FindMouseFunction(
                [&usage](const MouseFunction& m) { return m.usage == usage.usage; });
            return mouse != nullptr ? MouseDescriptor(*mouse) : KeyDescriptor{};
        }
        default:
            return {};
    }
}

// The macro's position in the list; nothing for an id the list does not hold.
std::optional<std::uint8_t> MacroNumber(const MacroList& macros, std::uint32_t value) {
    const auto id = static_cast<std::uint16_t>(value & 0xFFFF);
    const auto found = std::find_if(macros.begin(), macros.end(),
                                    [id](const Macro& macro) { return macro.id == id; });
    if (found == macros.end()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(found - macros.begin());
}

KeyDescriptor MultimediaDescriptor(std::uint32_t position, KeyDescriptor defaultDescriptor) {
    if (position >= kMultimediaKeys) {
        return defaultDescriptor;  // only a foreign file holds such a position
    }
    const std::uint16_t usage = MultimediaList()[position].consumerUsage;
    return {descriptor::kConsumer, LowByte(usage), HighByte(usage)};
}

std::size_t StepCount(const Macro& macro) {
    return std::min(macro.actions.size(), kMaxMacroSteps);
}

std::size_t NameLength(const Macro& macro) {
    return std::min(macro.name.size(), kMaxMacroNameChars);
}

std::size_t RecordSize(const Macro& macro, bool withNames) {
    return kRecordHeadSize + kMacroImageActionSize * StepCount(macro) +
           (withNames ? 2 * NameLength(macro) : 0);
}

// Writes the record at `at` and returns where the next one starts.
std::size_t WriteRecord(std::span<std::uint8_t> image, std::size_t at, const Macro& macro,
                        bool withNames) {
    const std::size_t steps = StepCount(macro);
    const std::size_t nameLength = withNames ? NameLength(macro) : 0;
    StoreU16(image, at, static_cast<std::uint16_t>(steps));
    image[at + 2] = macro.repeatCount;
    image[at + 3] = static_cast<std::uint8_t>(nameLength);
    at += kRecordHeadSize;
    for (std::size_t i = 0; i < steps; ++i) {
        const auto action = EncodeMacroStep(macro.actions[i]);
        std::copy(action.begin(), action.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        at += kMacroImageActionSize;
    }
    for (std::size_t i = 0; i < nameLength; ++i) {
        StoreU16(image, at, macro.name[i]);
        at += 2;
    }
    return at;
}

// Macro k of an image already cut to its stated size. Whatever of the record runs past the
// image is left out; an unreadable record still takes its place, so that key references by
// position stay right.
Macro DecodeRecord(std::span<const std::uint8_t> image, std::size_t k,
                   std::u16string_view namePrefix) {
    Macro macro;
    macro.id = static_cast<std::uint16_t>(k + 1);
    const std::size_t at = LoadU16(image, kMacroImageHeaderSize + kRecordOffsetSize * k);
    if (at + kRecordHeadSize <= image.size()) {
        // A repeat count of 0 is not one the editors can hold; the keyboard plays it once.
        macro.repeatCount = std::max<std::uint8_t>(image[at + 2], 1);
        const std::size_t actionsAt = at + kRecordHeadSize;
        const std::size_t storedSteps = LoadU16(image, at);
        const std::size_t fitSteps = (image.size() - actionsAt) / kMacroImageActionSize;
        const std::size_t steps = std::min({storedSteps, fitSteps, kMaxMacroSteps});
        macro.actions.reserve(steps);
        for (std::size_t i = 0; i < steps; ++i) {
            macro.actions.push_back(
                DecodeMacroStep(image.subspan(actionsAt + i * kMacroImageActionSize)
                                    .first<kMacroImageActionSize>()));
        }
        const std::size_t nameAt = actionsAt + storedSteps * kMacroImageActionSize;
        const std::size_t nameLength = std::min<std::size_t>(image[at + 3], kMaxMacroNameChars);
        for (std::size_t i = 0; i < nameLength && nameAt + 2 * i + 2 <= image.size(); ++i) {
            const char16_t unit = LoadU16(image, nameAt + 2 * i);
            if (unit == 0) {
                break;  // the profile file's record would end the name here anyway
            }
            macro.name += unit;
        }
    }
    if (macro.name.empty()) {
        macro.name = NumberedMacroName(namePrefix, static_cast<std::uint32_t>(k + 1));
    }
    return macro;
}

// The slot for a descriptor that differs from the position's default. Starts as disabled,
// which is also what every descriptor the program cannot name stays.
KeyAssignment DecodeSlot(KeyDescriptor d) {
    KeyAssignment slot;
    slot.type = assignment::kDisabled;
    const auto becomeKey = [&slot](KeyCode code) {
        if (code != 0) {
            slot.type = assignment::kKey;
            slot.value = code;
        }
    };
    switch (d.kind) {
        case descriptor::kMacro:
            if (d.a == descriptor::kPlayMacro) {
                slot.type = assignment::kMacro;
                slot.value = d.b + 1u;  // macro k of the image reads back with id k + 1
            } else if (d.a == descriptor::kStopMacro) {
                slot.type = assignment::kStopMacro;
            } else if (d.a == descriptor::kKeyboardFunction) {
                slot.type = assignment::kFunction;
                slot.value = d.b;
            }
            break;
        case descriptor::kConsumer: {
            const auto& list = MultimediaList();
            const std::uint16_t usage = Word(d.a, d.b);
            const auto found = std::find_if(list.begin(), list.end(), [usage](const auto& key) {
                return key.consumerUsage == usage;
            });
            if (found != list.end()) {
                slot.type = assignment::kMultimedia;
                slot.value = static_cast<std::uint32_t>(found - list.begin());
            }
            break;
        }
        case descriptor::kMouse:
        case descriptor::kKeyboard:
        case descriptor::kSystem:
            becomeKey(KeyCodeFromDescriptor(d));
            break;
        default:
            break;
    }
    return slot;
}

// The key tables to write, in ascending order; nothing when the active one cannot be read, and
// `read` then says why.
std::optional<std::vector<std::uint32_t>> ChooseProfiles(KeyboardPort& keyboard,
                                                         device::KeyboardFacts& facts,
                                                         bool allProfiles,
                                                         device::DeviceResult& read) {
    if (allProfiles) {
        return std::vector<std::uint32_t>{0, 1, 2};
    }
    const std::int32_t active = ActiveProfile(keyboard, facts, &read);
    if (!IsOnboardProfile(active)) {
        return std::nullopt;
    }
    return std::vector<std::uint32_t>{static_cast<std::uint32_t>(active)};
}

std::vector<KeyTableImage> EncodeKeyTables(const ProfileImage& model,
                                           const std::vector<std::uint32_t>& profiles,
                                           const KeyTableImage& defaults) {
    std::vector<KeyTableImage> tables;
    for (const std::uint32_t profile : profiles) {
        tables.push_back(EncodeKeyTable(model.keys, profile, defaults, model.macros));
    }
    return tables;
}

// A refused command does not stop the sequence: the keyboard may still take the rest. One that
// cannot be reached ends it, and the group still ends with command 2 while the keyboard is there.
// An empty image leaves the macro area alone.
TransferResult SendKeysAndMacros(KeyboardPort& keyboard, std::span<const std::uint8_t> image,
                                 const std::vector<std::uint32_t>& profiles,
                                 const std::vector<KeyTableImage>& tables) {
    device::Sequence sequence;
    TransferResult sent;
    const auto noted = [&](TransferStep step, device::DeviceResult result, std::uint32_t block) {
        sent.Note(step, result, block);
        return result;
    };
    sequence.Then([&] { return noted(TransferStep::BeginUpdate, keyboard.BeginUpdate(), 0); });
    if (!image.empty()) {
        sequence.Then(
            [&] { return noted(TransferStep::WriteMacroArea, keyboard.WriteMacroArea(image), 0); });
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        sequence.Then([&] {
            return noted(TransferStep::WriteKeyTable,
                         keyboard.WriteKeyTable(profiles[i], tables[i]), profiles[i]);
        });
    }
    sequence.EndGroup([&] { return noted(TransferStep::EndUpdate, keyboard.EndUpdate(), 0); });
    return sent;
}

// The macro area as far as its header says, but never beyond the capacity: the header is the
// keyboard's and may say anything. Without the magic word the keyboard holds no macros.
device::DeviceResult ReadMacroArea(KeyboardPort& keyboard, std::size_t capacity,
                                   std::vector<std::uint8_t>& area) {
    area.assign(kMacroImageHeaderSize, 0);
    if (const device::DeviceResult read = keyboard.ReadMacroArea(area);
        read != device::result::kOk) {
        return read;
    }
    if (LoadU16(area, kMagicAt) != kMacroImageMagic) {
        area.clear();
        return device::result::kOk;
    }
    const std::size_t limit = capacity != 0 ? capacity : kLargestMacroArea;
    area.resize(std::min<std::size_t>(LoadU16(area, kSizeAt), limit));
    return keyboard.ReadMacroArea(area);
}

// The blocks of a write that the keyboard does not already hold.
struct Blocks {
    std::span<const std::uint8_t> macroArea;  // empty when the keyboard holds it
    std::vector<std::uint32_t> profiles;
    std::vector<KeyTableImage> tables;
};

// Known contents are trusted only while the macro area's header reads as they say: a change
// the lock did not count (a program that does not take it, a keyboard that lost a write) most
// often moves the macros' size or count.
bool HeaderAsKnown(KeyboardPort& keyboard, const KeyboardContents& known) {
    std::array<std::uint8_t, kMacroImageHeaderSize> header{};
    if (keyboard.ReadMacroArea(header) != device::result::kOk) {
        return false;
    }
    if (known.macroArea.size() < header.size()) {
        return known.macroArea.empty() && LoadU16(header, kMagicAt) != kMacroImageMagic;
    }
    return std::equal(header.begin(), header.end(), known.macroArea.begin());
}

// Everything when what the keyboard holds is not known (which a header read that disagrees
// makes it); else only the blocks that differ from it.
Blocks BlocksToSend(KeyboardPort& keyboard, std::span<const std::uint8_t> image,
                    const std::vector<std::uint32_t>& profiles,
                    const std::vector<KeyTableImage>& tables,
                    std::optional<KeyboardContents>* contents) {
    Blocks all{image, profiles, tables};
    if (contents == nullptr || !contents->has_value()) {
        return all;
    }
    if (!HeaderAsKnown(keyboard, **contents)) {
        contents->reset();
        return all;
    }
    const KeyboardContents& known = **contents;
    Blocks changed;
    if (!std::equal(image.begin(), image.end(), known.macroArea.begin(), known.macroArea.end())) {
        changed.macroArea = image;
    }
    for (std::size_t i = 0; i < profiles.size() && i < tables.size(); ++i) {
        if (profiles[i] >= kOnboardLayers || known.keyTables[profiles[i]] != tables[i]) {
            changed.profiles.push_back(profiles[i]);
            changed.tables.push_back(tables[i]);
        }
    }
    return changed;
}
}  // namespace

KeyDescriptor DescriptorAt(std::span<const std::uint8_t, kKeyTableSize> table,
                           std::size_t position) {
    if (position >= kKeyTablePositions) {
        return {};
    }
    const std::size_t at = position * kDescriptorSize;
    return {table[at], table[at + 1], table[at + 2]};
}

KeyCode KeyCodeFromDescriptor(KeyDescriptor d) {
    switch (d.kind) {
        case descriptor::kMouse:
            return MouseCodeOf(d);
        case descriptor::kKeyboard:
            return d.a == descriptor::kKeyUsage ? KeyCodeFromDeviceUsage({UsageKind::Keyboard, d.b})
                                                : KeyCodeFromModifierBits(d.b);
        case descriptor::kConsumer:
            return KeyCodeFromDeviceUsage({UsageKind::Consumer, Word(d.a, d.b)});
        case descriptor::kSystem:
            return KeyCodeFromDeviceUsage({UsageKind::GenericDesktop, Word(d.a, d.b)});
        case descriptor::kGKey:
            return d.a == descriptor::kGKeyFunction ? static_cast<KeyCode>(kGKeyCodeBase + d.b) : 0;
        default:
            return 0;
    }
}

KeyDescriptor EncodeSlot(const KeyAssignment& slot, KeyDescriptor defaultDescriptor,
                         const MacroList& macros) {
    switch (slot.type) {
        case assignment::kDisabled:
        case assignment::kText:  // the keyboard cannot type texts
            return {};
        case assignment::kKey:
            return KeyDescriptorOfCode(static_cast<KeyCode>(slot.value));
        case assignment::kMacro: {
            // A key never plays another macro than its own: without it, it keeps its default.
            const std::optional<std::uint8_t> number = MacroNumber(macros, slot.value);
            return number ? KeyDescriptor{descriptor::kMacro, descriptor::kPlayMacro, *number}
                          : defaultDescriptor;
        }
        case assignment::kStopMacro:
            return {descriptor::kMacro, descriptor::kStopMacro, 0};
        case assignment::kMultimedia:
            return MultimediaDescriptor(slot.value, defaultDescriptor);
        case assignment::kFunction:
            return {descriptor::kMacro, descriptor::kKeyboardFunction, LowByte(slot.value)};
        default:  // default, launch program (the keyboard cannot), and unknown types
            return defaultDescriptor;
    }
}

namespace {

// The slot whose key sits at `position` of the factory table; none for a position without one,
// which keeps its factory meaning.
std::optional<std::uint16_t> SlotAtPosition(KeyTableView defaults, std::size_t position) {
    const KeyCode code = KeyCodeFromDescriptor(DescriptorAt(defaults, position));
    const std::uint16_t slot = KeyIndexFromCode(code);
    if (code == 0 || slot >= kSlotsPerLayer) {
        return std::nullopt;
    }
    return slot;
}

// A code whose catalogue row has no key to send (F13, say): it is written as no key at all.
bool NamesNoKey(KeyCode code) {
    const KeyDescriptor written = KeyDescriptorOfCode(code);
    return written == KeyDescriptor{} ||
           written == KeyDescriptor{descriptor::kKeyboard, descriptor::kKeyUsage, 0};
}

// What EncodeSlot makes of an assignment the keyboard cannot hold: nothing (true) or the factory
// meaning (false); no value for one it holds.
std::optional<bool> UnheldDoesNothing(const KeyAssignment& slot) {
    switch (slot.type) {
        case assignment::kText:
            return true;
        case assignment::kKey:
            return slot.value != 0 && NamesNoKey(static_cast<KeyCode>(slot.value))
                       ? std::optional<bool>(true)
                       : std::nullopt;
        case assignment::kLaunch:
            return false;
        case assignment::kMultimedia:
            return slot.value >= kMultimediaKeys ? std::optional<bool>(false) : std::nullopt;
        default:
            return slot.type >= assignment::kDefault && slot.type <= assignment::kFunction
                       ? std::nullopt
                       : std::optional<bool>(false);
    }
}

}  // namespace

std::vector<UnheldKey> KeysTheKeyboardCannotHold(const KeyAssignmentTable& table,
                                                 KeyTableView defaults) {
    std::vector<UnheldKey> unheld;
    for (std::size_t layer = 0; layer < kOnboardLayers; ++layer) {
        for (std::size_t position = 0; position < kKeyTablePositions; ++position) {
            const std::optional<std::uint16_t> slot = SlotAtPosition(defaults, position);
            if (!slot) {
                continue;
            }
            const KeyAssignment& assigned = table[TableIndex(layer, *slot)];
            if (const std::optional<bool> nothing = UnheldDoesNothing(assigned)) {
                unheld.push_back({layer, *slot, assigned, *nothing});
            }
        }
    }
    return unheld;
}

KeyTableImage EncodeKeyTable(const KeyAssignmentTable& table, std::size_t layer,
                             KeyTableView defaults, const MacroList& macros) {
    KeyTableImage image{};
    std::copy(defaults.begin(), defaults.end(), image.begin());
    if (layer >= kLayers) {
        return image;
    }
    for (std::size_t position = 0; position < kKeyTablePositions; ++position) {
        const KeyDescriptor defaultDescriptor = DescriptorAt(defaults, position);
        const std::optional<std::uint16_t> slot = SlotAtPosition(defaults, position);
        if (!slot) {
            continue;
        }
        const KeyDescriptor encoded =
            EncodeSlot(table[TableIndex(layer, *slot)], defaultDescriptor, macros);
        const std::size_t at = position * kDescriptorSize;
        image[at] = encoded.kind;
        image[at + 1] = encoded.a;
        image[at + 2] = encoded.b;
    }
    return image;
}

void DecodeKeyTable(KeyTableView image, KeyTableView defaults, KeyAssignmentTable& table,
                    std::size_t layer) {
    if (layer >= kLayers) {
        return;
    }
    ClearLayer(table, layer);
    for (std::size_t position = 0; position < kKeyTablePositions; ++position) {
        const KeyDescriptor defaultDescriptor = DescriptorAt(defaults, position);
        const KeyDescriptor stored = DescriptorAt(image, position);
        if (stored == defaultDescriptor) {
            continue;
        }
        const std::uint16_t slot = KeyIndexFromCode(KeyCodeFromDescriptor(defaultDescriptor));
        if (slot == 0 || slot >= kSlotsPerLayer) {
            continue;
        }
        KeyAssignment& target = table[TableIndex(layer, slot)];
        const KeyAssignment decoded = DecodeSlot(stored);
        target.type = decoded.type;
        target.value = decoded.value;
    }
}

std::array<std::uint8_t, kMacroImageActionSize> EncodeMacroStep(const MacroAction& step) {
    const KeyDescriptor d = StepDescriptorOfCode(step.keyCode);
    // A recorded pause beyond the field keeps the longest pause that fits rather than its low
    // bits, which could be any pause at all.
    const std::uint32_t units = std::min(step.delayMs / kMacroDelayUnitMs, kMaxMacroDelayUnits);
    std::uint16_t word = static_cast<std::uint16_t>(units | (d.kind & kClassMask) << kClassShift);
    if (step.release != 1) {
        word |= kPressBit;
    }
    return {LowByte(word), HighByte(word), d.a, d.b};
}

MacroAction DecodeMacroStep(std::span<const std::uint8_t, kMacroImageActionSize> action) {
    const std::uint16_t word = Word(action[0], action[1]);
    const KeyDescriptor d{static_cast<std::uint8_t>((word >> kClassShift) & kClassMask), action[2],
                          action[3]};
    MacroAction step;
    step.delayMs = (word & kDelayMask) * kMacroDelayUnitMs;
    step.keyCode = KeyCodeFromDescriptor(d);
    step.release = (word & kPressBit) != 0 ? 0 : 1;
    return step;
}

MacroImageSizes MeasureMacroImage(const MacroList& macros) {
    MacroImageSizes sizes;
    sizes.shortSize = kMacroImageHeaderSize;
    for (const Macro& macro : macros) {
        sizes.shortSize += kRecordOffsetSize + RecordSize(macro, false);
        sizes.fullSize += 2 * NameLength(macro);
    }
    sizes.fullSize += sizes.shortSize;
    return sizes;
}

std::vector<std::uint8_t> BuildMacroImage(const MacroList& macros, bool withNames) {
    const MacroImageSizes sizes = MeasureMacroImage(macros);
    const std::size_t size = withNames ? sizes.fullSize : sizes.shortSize;
    if (size > 0xFFFF) {
        return {};
    }
    std::vector<std::uint8_t> image(size, 0);
    StoreU16(image, kMagicAt, kMacroImageMagic);
    StoreU16(image, kSizeAt, static_cast<std::uint16_t>(size));
    StoreU16(image, kCountAt, static_cast<std::uint16_t>(macros.size()));
    StoreU16(image, kNamesFlagAt, withNames ? 1 : 0);
    std::size_t at = kMacroImageHeaderSize + kRecordOffsetSize * macros.size();
    for (std::size_t k = 0; k < macros.size(); ++k) {
        StoreU16(image, kMacroImageHeaderSize + kRecordOffsetSize * k,
                 static_cast<std::uint16_t>(at));
        at = WriteRecord(image, at, macros[k], withNames);
    }
    return image;
}

MacroList DecodeMacroImage(std::span<const std::uint8_t> image, std::u16string_view namePrefix) {
    if (image.size() < kMacroImageHeaderSize || LoadU16(image, kMagicAt) != kMacroImageMagic) {
        return {};
    }
    image = image.first(std::min<std::size_t>(LoadU16(image, kSizeAt), image.size()));
    if (image.size() < kMacroImageHeaderSize) {
        return {};
    }
    const std::size_t fitOffsets = (image.size() - kMacroImageHeaderSize) / kRecordOffsetSize;
    const std::size_t count =
        std::min({static_cast<std::size_t>(LoadU16(image, kCountAt)), fitOffsets, kMaxMacros});
    MacroList macros;
    macros.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        macros.push_back(DecodeRecord(image, k, namePrefix));
    }
    return macros;
}

ProfileImage DecodeKeyboardContents(const KeyboardContents& contents, KeyTableView defaults,
                                    std::u16string_view macroNamePrefix) {
    ProfileImage profile;
    for (std::size_t layer = 0; layer < kOnboardLayers; ++layer) {
        DecodeKeyTable(contents.keyTables[layer], defaults, profile.keys, layer);
    }
    // The keyboard has no fourth layer: a read-back leaves it as zero as a new file's, without
    // the G keys' ids the editor gives its layers.
    for (std::size_t slot = 0; slot < kSlotsPerLayer; ++slot) {
        profile.keys[TableIndex(kOnboardLayers, slot)] = KeyAssignment{};
    }
    profile.macros = DecodeMacroImage(contents.macroArea, macroNamePrefix);
    return profile;
}

TransferResult WriteKeysAndMacros(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                                  const ProfileCopy& snapshot, bool allProfiles,
                                  WriteChecks checks) {
    TransferResult written;
    if (!facts.read) {
        written.failedStep = TransferStep::KeyboardUnread;
        return written;
    }
    const auto snapshotLock = snapshot.Take();
    const ProfileImage& model = snapshot.Image();
    const MacroImageSizes sizes = MeasureMacroImage(model.macros);
    if (sizes.shortSize > facts.macroCapacity) {
        written.failedStep = TransferStep::MacrosTooLong;
        return written;
    }
    const bool withNames = sizes.fullSize <= facts.macroCapacity;
    const std::vector<std::uint8_t> image = BuildMacroImage(model.macros, withNames);
    if (image.empty()) {
        written.failedStep = TransferStep::MacrosTooLong;
        return written;
    }
    device::DeviceResult read = device::result::kOk;
    const auto profiles = ChooseProfiles(keyboard, facts, allProfiles, read);
    if (!profiles) {
        written.failedStep = TransferStep::ActiveProfileUnknown;
        written.result = read;
        return written;
    }
    const Blocks changed =
        BlocksToSend(keyboard, image, *profiles,
                     EncodeKeyTables(model, *profiles, facts.defaultKeyTable), checks.contents);
    if (changed.macroArea.empty() && changed.tables.empty()) {
        written.nothingSent = true;
        written.macroNamesLeftOut = !withNames;
        return written;
    }
    written = SendKeysAndMacros(keyboard, changed.macroArea, changed.profiles, changed.tables);
    const WrittenBlocks sent{changed.macroArea, changed.profiles, changed.tables};
    if (checks.contents != nullptr && !checks.contents->has_value() &&
        !changed.macroArea.empty() && changed.tables.size() == kOnboardLayers) {
        // Every block is read back below: what the keyboard holds becomes known again.
        *checks.contents = KeyboardContents{};
    }
    if (written.Ok() && checks.verify) {
        written = VerifyWritten(keyboard, sent, checks.contents);
    } else if (checks.contents != nullptr) {
        // Unchecked, what the keyboard holds now is not known: the next backup reads it.
        checks.contents->reset();
    }
    written.macroNamesLeftOut = !withNames;
    return written;
}

TransferResult WriteKeyTableAlone(KeyboardPort& keyboard, std::uint32_t profile,
                                  const KeyTableImage& table, WriteChecks checks) {
    TransferResult written;
    if (profile >= kOnboardLayers) {
        written.failedStep = TransferStep::ActiveProfileUnknown;
        return written;
    }
    if (checks.contents != nullptr && checks.contents->has_value() &&
        (*checks.contents)->keyTables[profile] == table) {
        written.nothingSent = true;
        return written;
    }
    const std::vector<std::uint32_t> profiles{profile};
    const std::vector<KeyTableImage> tables{table};
    written = SendKeysAndMacros(keyboard, {}, profiles, tables);
    if (written.Ok() && checks.verify) {
        return VerifyWritten(keyboard, WrittenBlocks{{}, profiles, tables}, checks.contents);
    }
    if (checks.contents != nullptr) {
        checks.contents->reset();
    }
    return written;
}

ReadBackResult ReadBackProfile(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                               std::u16string_view macroNamePrefix) {
    ReadBackResult read;
    if (!facts.read) {
        read.transfer.failedStep = TransferStep::KeyboardUnread;
        return read;
    }
    if (!IsOnboardProfile(ActiveProfile(keyboard, facts, &read.transfer.result))) {
        read.transfer.failedStep = TransferStep::ActiveProfileUnknown;
        return read;
    }
    read.transfer = ReadKeyboardBlocks(keyboard, facts, read.contents);
    if (read.transfer.Ok()) {
        read.profile =
            DecodeKeyboardContents(read.contents, facts.defaultKeyTable, macroNamePrefix);
    }
    return read;
}

TransferResult ReadKeyboardBlocks(KeyboardPort& keyboard, const device::KeyboardFacts& facts,
                                  KeyboardContents& contents) {
    TransferResult read;
    if (!facts.read) {
        read.failedStep = TransferStep::KeyboardUnread;
        return read;
    }
    for (std::uint32_t block = 0; block < kOnboardLayers; ++block) {
        read.Note(TransferStep::ReadKeyTable,
                  keyboard.ReadKeyTable(block, contents.keyTables[block]), block);
        if (!read.Ok()) {
            return read;
        }
    }
    read.Note(TransferStep::ReadMacroArea,
              ReadMacroArea(keyboard, facts.macroCapacity, contents.macroArea));
    return read;
}

}  // namespace orvantix::model
