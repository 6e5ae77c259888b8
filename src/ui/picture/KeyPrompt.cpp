/*
 * Builds a key button's tooltip from its assignment. The tooltip is the key's name, an arrow text,
 * then a description chosen by assignment type through language lookups. A default assignment
 * gives only the name and leaves the button unassigned. Macro names come from the profile's macro
 * list, and multimedia and function names come from their own lists.
 */
#include "ui/picture/KeyPrompt.h"

#include <algorithm>

#include "lang/LanguageKeys.h"
#include "platform/text/Utf16.h"

namespace orvantix::ui {
namespace {

namespace assignment = model::assignment;

// The office functions in the order of their values, "FUNC_KEY_DESC1" for value 0.
constexpr std::string_view kFunctionKeyPrefix = "FUNC_KEY_DESC";
// Function values from 0 to 10 have a description key; any higher value gets an empty name.
constexpr std::uint32_t kFunctionKeys = 11;

std::string MacroName(const model::MacroList& macros, std::uint32_t value) {
    // Only the low 16 bits name the macro. For example, a value of 0x10005 looks for id 5. When no
    // macro matches, the name is empty.
    const auto id = static_cast<std::uint16_t>(value & 0xFFFF);
    const auto found = std::find_if(macros.begin(), macros.end(),
                                    [id](const model::Macro& macro) { return macro.id == id; });
    return found == macros.end() ? std::string() : text::Utf8FromUtf16(found->name);
}

// What the assignment does, after "KEY_PROMPT_SET"; empty for a type without a description.
std::string Described(const model::KeyAssignment& a, const model::MacroList& macros,
                      const model::TextLookup& text) {
    switch (a.type) {
        case assignment::kKey:
            // Each description ends by appending ")" after the looked-up text and the name.
            return text(lang::text::kKeyPromptSingle) +
                   model::KeyNameByCode(static_cast<model::KeyCode>(a.value), text) + ")";
        case assignment::kMacro:
            return text(lang::text::kKeyPromptMacro) + MacroName(macros, a.value) + ")";
        case assignment::kMultimedia: {
            const auto& list = model::MultimediaList();
            const std::string name =
                a.value < list.size() ? model::KeyNameByCode(list[a.value].code, text) : "";
            return text(lang::text::kKeyPromptMedia) + name + ")";
        }
        case assignment::kFunction: {
            const std::string name =
                a.value < kFunctionKeys
                    ? text(std::string(kFunctionKeyPrefix) + std::to_string(a.value + 1))
                    : "";
            return text(lang::text::kKeyPromptFunction) + name + ")";
        }
        // Another type still counts as assigned, with nothing after the arrow.
        default:
            return {};
    }
}

}  // namespace

KeyPrompt KeyPromptText(const std::string& keyName, const model::KeyAssignment& a,
                        const model::MacroList& macros, const model::TextLookup& text) {
    if (a.type == assignment::kDefault) {
        return {keyName, false};
    }
    return {keyName + text(lang::text::kKeyPromptArrow) + Described(a, macros, text), true};
}

std::string GKeyName(std::size_t position) {
    // The position counts from 0, so position 0 gives "G1".
    return "G" + std::to_string(position + 1);
}

}  // namespace orvantix::ui
