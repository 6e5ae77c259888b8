/*
 * Turns a profile image into readable text or JSON. For each onboard layer it walks only the slots
 * whose assignment is not the default, and prints the key's name, the kind of assignment and a
 * detail, such as the key it sends, the macro number and name, a stored string, or a multimedia or
 * function text. It then lists each macro with its steps. Both formats go through ForEachAssigned,
 * TypeNameOf and FunctionOf, so they report the same slots in the same words. DescribeUnheldKey
 * words a single key the keyboard cannot hold, and JsonString escapes text for the JSON output.
 */
#include "cli/ProfileReport.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/text/Utf16.h"

namespace orvantix::cli {
namespace {

using model::KeyAssignment;
using model::ProfileImage;
namespace assignment = model::assignment;

// Function values below this have language entries FUNC_KEY_DESC1..FUNC_KEY_DESC11. For example,
// value 3 looks up "FUNC_KEY_DESC4", while value 11 or more is printed as a bare number.
constexpr std::size_t kOfficeFunctions = 11;

struct TypeName {
    std::int16_t type;
    std::string_view name;
};
// Searched linearly by TypeNameOf. A type missing from this table, including the default, reads as
// kUnknownType.
constexpr std::array<TypeName, 8> kTypeNames{{
    {assignment::kDisabled, "disabled"},
    {assignment::kKey, "key"},
    {assignment::kLaunch, "launch program"},
    {assignment::kMacro, "macro"},
    {assignment::kStopMacro, "stop macro"},
    {assignment::kText, "text block"},
    {assignment::kMultimedia, "multimedia"},
    {assignment::kFunction, "function"},
}};

// DescribeUnheldKey compares TypeNameOf's result against this by content to find types the table
// does not list.
constexpr std::string_view kUnknownType = "unknown";

std::string_view TypeNameOf(std::int16_t type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return kUnknownType;
}

}  // namespace

// Picks the wording by assignment type. Key codes are shown in hex, multimedia entries by number,
// unlisted types by their number, and the rest by type name. The layer is shown 1-based. For
// example, type kKey with value 0x1FF on layer 0 gives "profile 1 key ...: key code 0x1FF, which
// names no key the keyboard can send; ...".
std::string DescribeUnheldKey(const model::UnheldKey& key, const model::TextLookup& text) {
    const model::KeyAssignment& assigned = key.assignment;
    std::string what;
    if (assigned.type == assignment::kKey) {
        // Holds "0x", up to eight hex digits and the terminator; snprintf limits the write to this
        // size.
        char code[16];
        std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(assigned.value));
        what = "key code " + std::string(code) + ", which names no key the keyboard can send";
    } else if (assigned.type == assignment::kMultimedia) {
        what = "multimedia entry " + std::to_string(assigned.value) +
               ", which the keyboard cannot hold";
    } else if (TypeNameOf(assigned.type) == kUnknownType) {
        what = "an assignment of unknown kind " + std::to_string(assigned.type) +
               ", which the keyboard cannot hold";
    } else {
        what = std::string(TypeNameOf(assigned.type)) + ", which the keyboard cannot hold";
    }
    return "profile " + std::to_string(key.layer + 1) + " key " +
           model::SlotKeyName(key.slot, text) + ": " + what + "; " +
           (key.doesNothing ? "it does nothing" : "it keeps its default");
}

namespace {

// Returns the first macro with this id. It returns an empty name when none matches, so a slot
// pointing at a missing macro prints as #5 "".
std::string MacroName(const ProfileImage& image, std::uint32_t id) {
    for (const model::Macro& macro : image.macros) {
        if (macro.id == id) {
            return text::Utf8FromUtf16(macro.name);
        }
    }
    return {};
}

// What the slot does, in words; empty for the default.
std::string FunctionOf(const ProfileImage& image, std::size_t index, const KeyAssignment& slot,
                       const model::TextLookup& text) {
    // Launch and text entries are found by the table index, not the slot, so each layer keeps its
    // own strings. A missing string, an out-of-range multimedia entry or an unlisted type all
    // yield an empty detail.
    const auto& media = model::MultimediaList();
    switch (slot.type) {
        case assignment::kKey:
            return model::KeyNameByCode(static_cast<model::KeyCode>(slot.value), text);
        case assignment::kMacro:
            return "#" + std::to_string(slot.value) + " \"" + MacroName(image, slot.value) + "\"";
        case assignment::kLaunch:
        case assignment::kText: {
            const auto found = image.texts.find(static_cast<std::uint16_t>(index));
            return found == image.texts.end() ? std::string{} : text::Utf8FromUtf16(found->second);
        }
        case assignment::kMultimedia:
            // Checking the value against the list size comes before indexing, so an entry beyond
            // the list gives an empty detail rather than a lookup.
            return slot.value < media.size() ? text(media[slot.value].languageKey) : std::string{};
        case assignment::kFunction:
            return slot.value < kOfficeFunctions
                       ? text("FUNC_KEY_DESC" + std::to_string(slot.value + 1))
                       : std::to_string(slot.value);
        default:
            return {};
    }
}

// Calls visit in slot order for one layer, skipping default slots. It passes the slot within the
// layer, used for naming, and the table index across all layers, used for image.keys and
// image.texts.
template <typename Visit>
void ForEachAssigned(const ProfileImage& image, std::size_t layer, Visit visit) {
    for (std::size_t slot = 0; slot < model::kSlotsPerLayer; ++slot) {
        const std::size_t index = model::TableIndex(layer, slot);
        if (image.keys[index].type != assignment::kDefault) {
            visit(slot, index, image.keys[index]);
        }
    }
}

// Only release == 1 counts as a release. Any other value is shown as a press, and release lines
// carry two extra leading spaces.
std::string_view StepArrow(const model::MacroAction& step) {
    return step.release == 1 ? "  \u2191" : "\u2193";
}

}  // namespace

// Each layer gets a 1-based header. A layer with no visited slot gets a single line saying every
// key is unchanged, so no layer is left empty.
std::string ProfileAsText(const ProfileImage& image, const model::TextLookup& text) {
    std::string out;
    for (std::size_t layer = 0; layer < model::kOnboardLayers; ++layer) {
        out += "Profile " + std::to_string(layer + 1) + ":\n";
        bool any = false;
        ForEachAssigned(image, layer,
                        [&](std::size_t slot, std::size_t index, const KeyAssignment& assigned) {
                            any = true;
                            const std::string function = FunctionOf(image, index, assigned, text);
                            out += "  " + model::SlotKeyName(slot, text) + ": " +
                                   std::string(TypeNameOf(assigned.type)) +
                                   (function.empty() ? "" : " " + function) + "\n";
                        });
        if (!any) {
            out += "  (every key does what it says)\n";
        }
    }
    // Macros are listed once for the whole image, in the image's order, not per layer.
    out += "Macros: " + std::to_string(image.macros.size()) + "\n";
    for (const model::Macro& macro : image.macros) {
        out += "  #" + std::to_string(macro.id) + " \"" + text::Utf8FromUtf16(macro.name) +
               "\", played " + std::to_string(macro.repeatCount) + "x, " +
               std::to_string(macro.actions.size()) + " steps\n";
        for (const model::MacroAction& step : macro.actions) {
            out += "    " + std::string(StepArrow(step)) + " " +
                   model::KeyNameByCode(step.keyCode, text) + ", then " +
                   std::to_string(step.delayMs) + " ms\n";
        }
    }
    return out;
}

std::string JsonString(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Gives the numeric type and, under "function", its name. "detail" holds the FunctionOf text,
// which may be an empty string. Releases are booleans, and the whole text ends with a newline.
std::string ProfileAsJson(const ProfileImage& image, const model::TextLookup& text) {
    std::string out = "{\"profiles\":[";
    for (std::size_t layer = 0; layer < model::kOnboardLayers; ++layer) {
        out += std::string(layer == 0 ? "" : ",") + "{\"profile\":" + std::to_string(layer + 1) +
               ",\"keys\":[";
        bool first = true;
        // Default slots are skipped, so the first key written can be any slot; the comma therefore
        // rests on this flag rather than on slot == 0.
        ForEachAssigned(
            image, layer, [&](std::size_t slot, std::size_t index, const KeyAssignment& assigned) {
                out += std::string(first ? "" : ",") + "{\"slot\":" + std::to_string(slot) +
                       ",\"key\":" + JsonString(model::SlotKeyName(slot, text)) +
                       ",\"type\":" + std::to_string(assigned.type) +
                       ",\"function\":" + JsonString(TypeNameOf(assigned.type)) +
                       ",\"value\":" + std::to_string(assigned.value) +
                       ",\"detail\":" + JsonString(FunctionOf(image, index, assigned, text)) + "}";
                first = false;
            });
        out += "]}";
    }
    out += "],\"macros\":[";
    for (std::size_t m = 0; m < image.macros.size(); ++m) {
        const model::Macro& macro = image.macros[m];
        out += std::string(m == 0 ? "" : ",") + "{\"id\":" + std::to_string(macro.id) +
               ",\"name\":" + JsonString(text::Utf8FromUtf16(macro.name)) +
               ",\"repeat\":" + std::to_string(macro.repeatCount) + ",\"steps\":[";
        for (std::size_t s = 0; s < macro.actions.size(); ++s) {
            const model::MacroAction& step = macro.actions[s];
            out += std::string(s == 0 ? "" : ",") + "{\"code\":" + std::to_string(step.keyCode) +
                   ",\"key\":" + JsonString(model::KeyNameByCode(step.keyCode, text)) +
                   ",\"release\":" + (step.release == 1 ? "true" : "false") +
                   ",\"delayMs\":" + std::to_string(step.delayMs) + "}";
        }
        out += "]}";
    }
    return out + "]}\n";
}

}  // namespace orvantix::cli
