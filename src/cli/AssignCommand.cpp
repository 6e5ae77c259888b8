/*
 * Turns the words of the assign command into a key change for the keyboard session, and turns an
 * assignment back into words or JSON. ParseAssign checks the profile number and resolves the key
 * through SlotNamed. It then picks the ActionForms entry whose word matches ACTION and lets that
 * entry's take function fill the change from VALUE. The same table gives the help forms through
 * AssignForms, so an entry added there is both parsed and listed. DescribeAssignment is the
 * reverse mapping used in reports, and AssignedAsJson wraps it with the raw type and value for
 * scripts.
 */
#include "cli/AssignCommand.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

#include "cli/ExitStatus.h"
#include "cli/Parse.h"
#include "cli/ProfileReport.h"
#include "model/KeyButtonTable.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

namespace orvantix::cli {
namespace {

namespace assignment = model::assignment;
using model::KeyCode;

// The highest code CodeOf accepts. Zero is rejected separately, so accepted codes run from 1 to
// 0x1FF.
constexpr KeyCode kLastKeyCode = 0x1FF;
// Bank B's G keys follow bank A's directly in slot numbering, nine after nine.
constexpr int kGKeysPerBank = 9;
// The office functions' text keys run from FUNC_KEY_DESC1 to FUNC_KEY_DESC11.
constexpr int kOfficeFunctions = 11;

// The comparison uses ASCII case folding only. An empty `a` never matches, so an entry with no
// text can't be picked by an empty argument.
bool SameName(std::string_view a, std::string_view b) {
    return !a.empty() && text::AsciiLower(a) == text::AsciiLower(b);
}

// "0x1E" or "30"; nothing for anything else.
std::optional<KeyCode> CodeOf(std::string_view text) {
    // Only a "0x" or "0X" prefix switches to base 16. "0x" alone leaves the digits empty, and the
    // value is rejected.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::string_view digits = hex ? text.substr(2) : text;
    unsigned value = 0;
    // from_chars accepts no sign and no whitespace, and stops at the first non-digit. Requiring
    // `end` to reach the last character therefore rejects trailing text such as "30a". Example:
    // "0x1E" gives 30, while "512" is above 0x1FF and gives nothing.
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        value < 1 || value > kLastKeyCode) {
        return std::nullopt;
    }
    return static_cast<KeyCode>(value);
}

// The code of the key with this name; a code as it is.
std::optional<KeyCode> KeyCodeNamed(std::string_view name, const model::TextLookup& text) {
    // A numeric argument is taken as a code without checking that any catalogue row has it.
    if (const std::optional<KeyCode> code = CodeOf(name)) {
        return code;
    }
    // By catalogue row, so that a name gives the code the key assignment dialog would.
    for (std::uint16_t index = 0; index < model::kCatalogueRows; ++index) {
        // Rows with code 0 or with no language key have nothing to match and are skipped. The
        // first matching row wins, so a name shared by two rows gives the lower one.
        const KeyCode code = model::KeyCodeFromIndex(index);
        const std::string_view key = model::KeyInfoFromCode(code).languageKey;
        if (code != 0 && !key.empty() && SameName(text(key), name)) {
            return code;
        }
    }
    return std::nullopt;
}

// A key of the keyboard: a key button by name or code, or a G key.
std::optional<std::uint16_t> SlotNamed(std::string_view name, const model::TextLookup& text) {
    // A leading "A:" or "B:", in either case, chooses the bank, but only when something follows
    // it. Without a prefix the bank is A.
    std::size_t bank = 0;
    std::string_view g = name;
    if (g.size() > 2 && (g[0] == 'A' || g[0] == 'a' || g[0] == 'B' || g[0] == 'b') && g[1] == ':') {
        bank = (g[0] == 'B' || g[0] == 'b') ? 1 : 0;
        g.remove_prefix(2);
    }
    // Only a G followed by a single digit from 1 to 9 names a G key. "G10" and "G0" fall through
    // to the key-button lookup. Example: "B:G3" gives kFirstGKeySlot + 9 + 2, that is, 11 slots
    // after the first G key slot.
    if (g.size() == 2 && (g[0] == 'G' || g[0] == 'g')) {
        if (const std::optional<int> n = ParseNumber(g.substr(1), 1, kGKeysPerBank)) {
            return static_cast<std::uint16_t>(model::kFirstGKeySlot + bank * kGKeysPerBank +
                                              static_cast<std::size_t>(*n - 1));
        }
    }
    // After a prefix was removed, the shorter `g` shows that a bank was given. Key buttons have no
    // bank, so a prefix in front of anything but a G key is refused.
    if (g.size() != name.size()) {
        return std::nullopt;  // a bank before anything but a G key
    }
    // A code must equal a button's code exactly; otherwise the name `show` prints for the button
    // is compared. Only keys in KeyButtonTable qualify, so a valid code that no button has gives
    // nothing.
    const std::optional<KeyCode> code = CodeOf(name);
    for (const model::KeyButton& button : model::KeyButtonTable) {
        if (code ? button.code == *code : SameName(model::KeyNameByCode(button.code, text), name)) {
            return model::KeyIndexFromCode(button.code);
        }
    }
    return std::nullopt;
}

// The 1-based number, or the name as `names(i)` gives entry i; the 0-based entry.
std::optional<std::uint32_t> EntryNamed(std::string_view given, std::size_t count,
                                        const std::function<std::string(std::size_t)>& names) {
    // A number in range is tried before any name, so an entry whose name is all digits is reached
    // by position, not by name. Example: with 18 entries, "3" gives entry 2.
    if (const std::optional<int> n = ParseNumber(given, 1, static_cast<int>(count))) {
        return static_cast<std::uint32_t>(*n - 1);
    }
    // `names` is called once per entry until one matches. The first match wins.
    for (std::size_t i = 0; i < count; ++i) {
        if (SameName(names(i), given)) {
            return static_cast<std::uint32_t>(i);
        }
    }
    return std::nullopt;
}

// Entries are 0-based but their text keys are 1-based: function 0 reads FUNC_KEY_DESC1.
std::string FunctionKey(std::size_t function) {
    return "FUNC_KEY_DESC" + std::to_string(function + 1);
}

// One ACTION. It holds the word matched on the command line, the usage form shown in errors and
// help, whether a VALUE must follow, and the function that fills the change.
struct ActionForm {
    std::string_view word;
    std::string_view form;
    bool takesValue;
    // Fills the change from the value; false when the value names nothing of its kind.
    std::function<bool(std::string_view, const model::TextLookup&, session::KeyChange&)> take;
};

// The designated initialiser sets only the type. Every other member of the assignment takes its
// default, so no value from an earlier action remains.
bool Simple(session::KeyChange& change, std::int16_t type) {
    change.assignment = {.type = type};
    return true;
}

// The table is built once, on first use, and shared by parsing and by AssignForms. ParseAssign
// takes the first entry whose word matches, and help lists the forms in this order.
const std::vector<ActionForm>& ActionForms() {
    static const std::vector<ActionForm> forms{
        {"key", "key NAME|CODE", true,
         [](std::string_view value, const model::TextLookup& text, session::KeyChange& change) {
             const std::optional<KeyCode> code = KeyCodeNamed(value, text);
             // The change is filled even when the lookup fails, with value 0. ParseAssign throws
             // the request away whenever take returns false.
             change.assignment = {.type = assignment::kKey, .value = code.value_or(0)};
             return code.has_value();
         }},
        {"mouse", "mouse \"Left Button\"|\"Wheel Up\"|...", true,
         [](std::string_view value, const model::TextLookup& text, session::KeyChange& change) {
             const std::optional<KeyCode> code = KeyCodeNamed(value, text);
             // Any key name or code is looked up, but only one whose usage kind is Mouse is
             // accepted. The stored assignment is an ordinary kKey assignment.
             const bool mouse =
                 code && model::DeviceUsageFromCode(*code).kind == model::UsageKind::Mouse;
             change.assignment = {.type = assignment::kKey, .value = code.value_or(0)};
             return mouse;
         }},
        {"media", "media NAME|1..18", true,
         [](std::string_view value, const model::TextLookup& text, session::KeyChange& change) {
             const auto& media = model::MultimediaList();
             // A media entry is chosen by its 1-based number up to the list's size, or by its
             // translated name.
             const std::optional<std::uint32_t> entry = EntryNamed(
                 value, media.size(), [&](std::size_t i) { return text(media[i].languageKey); });
             change.assignment = {.type = assignment::kMultimedia, .value = entry.value_or(0)};
             return entry.has_value();
         }},
        {"function", "function NAME|1..11", true,
         [](std::string_view value, const model::TextLookup& text, session::KeyChange& change) {
             const std::optional<std::uint32_t> entry = EntryNamed(
                 value, kOfficeFunctions, [&](std::size_t i) { return text(FunctionKey(i)); });
             change.assignment = {.type = assignment::kFunction, .value = entry.value_or(0)};
             return entry.has_value();
         }},
        {"macro", "macro NAME|#ID", true,
         [](std::string_view value, const model::TextLookup&, session::KeyChange& change) {
             change.assignment = {.type = assignment::kMacro};
             // The '#' is optional. A number from 1 to 0xFFFF is stored as a macro id. Anything
             // else is kept as a UTF-16 name, including any leading '#', for the session to look
             // up. Example: "#2" sets value 2, and "Fire" sets macroName.
             const std::string_view id = value.starts_with('#') ? value.substr(1) : value;
             if (const std::optional<int> n = ParseNumber(id, 1, 0xFFFF)) {
                 change.assignment.value = static_cast<std::uint32_t>(*n);
             } else {
                 change.macroName = text::Utf16FromUtf8(value);
             }
             // Only an empty value fails here. Whether a named macro exists is learnt from the
             // keyboard, when RunAssign gets a NoSuchMacro step back.
             return !value.empty();
         }},
        {"stop-macro", "stop-macro", false,
         [](std::string_view, const model::TextLookup&, session::KeyChange& change) {
             return Simple(change, assignment::kStopMacro);
         }},
        {"disabled", "disabled", false,
         [](std::string_view, const model::TextLookup&, session::KeyChange& change) {
             return Simple(change, assignment::kDisabled);
         }},
        {"default", "default", false,
         [](std::string_view, const model::TextLookup&, session::KeyChange& change) {
             return Simple(change, assignment::kDefault);
         }},
    };
    return forms;
}

// The status is kUsage and the change and key name keep their defaults, so callers test only the
// status.
AssignRequest Usage(std::string reason) {
    return {exit_status::kUsage, std::move(reason), {}, {}};
}

}  // namespace

AssignRequest ParseAssign(const std::vector<std::string>& args, const model::TextLookup& text) {
    // `args` starts after "assign" and no longer holds --json. That leaves three words without
    // VALUE, or four with it.
    if (args.size() < 3 || args.size() > 4) {
        return Usage("usage: orvantix-cli assign PROFILE KEY ACTION [VALUE]");
    }
    // The profile is typed 1-based and stored 0-based in the change.
    const std::optional<int> profile = ParseNumber(args[0], 1, 3);
    if (!profile) {
        return Usage("the profile is 1, 2 or 3");
    }
    const std::optional<std::uint16_t> slot = SlotNamed(args[1], text);
    if (!slot) {
        return Usage("the keyboard has no key \"" + args[1] +
                     "\" (a key as orvantix-cli show names it, a key code, G1..G9 or B:G1..B:G9)");
    }
    // ACTION is lower-cased before the comparison, so it matches in any case against the
    // lower-case words of the table.
    for (const ActionForm& form : ActionForms()) {
        if (form.word != text::AsciiLower(args[2])) {
            continue;
        }
        // A VALUE given to an action that takes none, or missing from one that needs it, is a
        // usage error that shows that action's form.
        if (form.takesValue != (args.size() == 4)) {
            return Usage("usage: orvantix-cli assign PROFILE KEY " + std::string(form.form));
        }
        AssignRequest request;
        request.change.profile = *profile - 1;
        request.change.slot = *slot;
        // The key is named from the resolved slot rather than echoed from the command line.
        // Reports therefore show the name `show` uses even when a code was typed.
        request.keyName = model::SlotKeyName(*slot, text);
        // The actions that take no value always return true. The message that reads args[3] is
        // therefore reached only with four words present.
        if (!form.take(form.takesValue ? std::string_view(args[3]) : std::string_view(), text,
                       request.change)) {
            return Usage("no " + std::string(form.word) + " \"" + args[3] + "\"; the form is " +
                         std::string(form.form));
        }
        return request;
    }
    return Usage("unknown action \"" + args[2] + "\"; see orvantix-cli assign --help");
}

// Known types get their words. Values outside the media or function lists, and unknown types, fall
// back to their numbers, so anything read from the keyboard can still be printed.
std::string DescribeAssignment(const model::KeyAssignment& assigned,
                               const model::TextLookup& text) {
    const auto& media = model::MultimediaList();
    switch (assigned.type) {
        case assignment::kDefault:
            return "default";
        case assignment::kDisabled:
            return "disabled";
        case assignment::kKey:
            return "key " + model::KeyNameByCode(static_cast<KeyCode>(assigned.value), text);
        case assignment::kMacro:
            return "macro #" + std::to_string(assigned.value);
        case assignment::kStopMacro:
            return "stop macro";
        case assignment::kMultimedia:
            return assigned.value < media.size()
                       ? "multimedia " + text(media[assigned.value].languageKey)
                       : "multimedia entry " + std::to_string(assigned.value);
        case assignment::kFunction:
            return assigned.value < kOfficeFunctions
                       ? "function " + text(FunctionKey(assigned.value))
                       : "function " + std::to_string(assigned.value);
        default:
            // Example: a type 9 that no case handles prints as "kind 9".
            return "kind " + std::to_string(assigned.type);
    }
}

// Gives one JSON object followed by a newline. The profile is shown 1-based again, and "written"
// is false exactly when the keyboard already held the assignment.
std::string AssignedAsJson(const AssignRequest& request, const session::KeyAssigned& assigned,
                           const model::TextLookup& text) {
    // Each side carries the raw type and value, for scripts, and the described text, for people.
    const auto side = [&](const model::KeyAssignment& slot) {
        return "{\"type\":" + std::to_string(slot.type) +
               ",\"value\":" + std::to_string(slot.value) +
               ",\"function\":" + JsonString(DescribeAssignment(slot, text)) + "}";
    };
    return "{\"profile\":" + std::to_string(request.change.profile + 1) +
           ",\"key\":" + JsonString(request.keyName) +
           ",\"slot\":" + std::to_string(request.change.slot) +
           ",\"before\":" + side(assigned.before) + ",\"after\":" + side(assigned.after) +
           ",\"written\":" + (assigned.alreadyHeld ? "false" : "true") + "}\n";
}

// The usage forms in table order, one string each, for help lines and the manual.
std::vector<std::string> AssignForms() {
    std::vector<std::string> forms;
    for (const ActionForm& form : ActionForms()) {
        forms.emplace_back(form.form);
    }
    return forms;
}

}  // namespace orvantix::cli
