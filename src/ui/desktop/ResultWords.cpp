/*
 * Turns what the keyboard session reports into language texts and shows them through Prompts.
 * ResultText looks a device result up in a fixed table and falls back to an "unknown" text with
 * the result's number filled in. CauseText checks the steps that are causes in themselves first,
 * then a profile that answered but is unknown, and otherwise uses ResultText. TellFailure gives
 * the file and macro steps their own messages and puts every other step under the caller's write
 * key with its cause. TellUnheldKeys and TellNotes turn lists into boxes.
 */
#include "ui/desktop/ResultWords.h"

#include <array>

#include "lang/LanguageKeys.h"
#include "platform/text/TextFormat.h"

namespace orvantix::ui {
namespace {

using session::Step;
namespace result = device::result;

struct ResultKey {
    device::DeviceResult result;
    std::string_view key;
};
// Several results share one text: both refusals and a bad block all read as refused. Lookup takes
// the first matching entry.
constexpr std::array<ResultKey, 8> kResultKeys{{
    {result::kNoKeyboard, lang::text::kDeviceErrorNoKeyboard},
    {result::kSendRefused, lang::text::kDeviceErrorSendRefused},
    {result::kNoAnswer, lang::text::kDeviceErrorNoAnswer},
    {result::kWrongAnswer, lang::text::kDeviceErrorWrongAnswer},
    {result::kRefusedFF, lang::text::kDeviceErrorRefused},
    {result::kRefusedFE, lang::text::kDeviceErrorRefused},
    {result::kBadBlock, lang::text::kDeviceErrorRefused},
    {result::kOtherWriter, lang::text::kDeviceErrorBusy},
}};

// Causes that are the step itself rather than the keyboard's answer.
struct StepKey {
    Step step;
    std::string_view key;
};
constexpr std::array<StepKey, 4> kStepKeys{{
    {Step::KeyboardUnread, lang::text::kDeviceErrorUnread},
    {Step::ChangedElsewhere, lang::text::kDeviceErrorChangedElsewhere},
    {Step::KeyTableNotKept, lang::text::kDeviceErrorKeysNotKept},
    {Step::MacroAreaNotKept, lang::text::kDeviceErrorMacrosNotKept},
}};

// Linear search. Null means the step has no text of its own, and CauseText then falls through to
// the result.
const StepKey* StepCause(Step step) {
    for (const StepKey& entry : kStepKeys) {
        if (entry.step == step) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

std::string ResultText(device::DeviceResult deviceResult, const Prompts& prompts) {
    for (const ResultKey& entry : kResultKeys) {
        if (entry.result == deviceResult) {
            return prompts.Text(entry.key);
        }
    }
    // Any result not in the table, kOk included, gets the unknown text with its numeric value
    // filled in.
    return text::FormatText(prompts.Text(lang::text::kDeviceErrorUnknown),
                            {static_cast<std::int64_t>(deviceResult)});
}

std::string CauseText(const session::Failure& failure, const Prompts& prompts) {
    if (const StepKey* cause = StepCause(failure.step)) {
        const std::string text = prompts.Text(cause->key);
        if (failure.step == Step::KeyTableNotKept) {
            // keyTable counts from zero, and the text counts from one: table 0 is shown as 1.
            return text::FormatText(text, {static_cast<std::int64_t>(failure.keyTable + 1)});
        }
        // What the keyboard did when it was read, where that is known.
        if (failure.step == Step::KeyboardUnread && failure.result != result::kOk) {
            // Gives for example "<unread text>: <no answer text>". With kOk only the unread text
            // is shown.
            return text + ": " + ResultText(failure.result, prompts);
        }
        return text;
    }
    // Unless reading it failed for a reason of its own.
    if (failure.step == Step::ActiveProfileUnknown && failure.result == result::kOk) {
        return prompts.Text(lang::text::kDeviceErrorNoProfile);
    }
    return ResultText(failure.result, prompts);
}

void TellFailure(Prompts& prompts, std::string_view writeKey, const session::Failure& failure) {
    const std::string file = failure.file.string();
    switch (failure.step) {
        case Step::MacrosTooLong:
            prompts.Tell(lang::text::kMacroTooLongForKeyboard);
            return;
        case Step::NotOurFormat:
            // Two boxes, in order: the format error naming the file, then the import prompt.
            prompts.Tell(lang::text::kProfileFormatError, {std::string_view(file)});
            prompts.Tell(lang::text::kMainPromptImport);
            return;
        case Step::ReadFile:
        case Step::NotAProfileFile:
            prompts.Tell(lang::text::kMainPromptImport);
            return;
        case Step::FileContent:
            prompts.Tell(lang::text::kProfileContentError, {std::string_view(file)});
            return;
        case Step::SaveWorkingFile:
            prompts.Tell(lang::text::kMainSaveFailed, {std::string_view(file)});
            return;
        case Step::WriteFile: {
            // The file and the error's detail are joined as "file: detail" into the one argument.
            const std::string why = file + ": " + failure.detail;
            prompts.Tell(lang::text::kMainExportFailed, {std::string_view(why)});
            return;
        }
        default:
            break;
    }
    // Every step not handled above is shown under writeKey, with its cause as the argument.
    const std::string cause = CauseText(failure, prompts);
    prompts.Tell(writeKey, {std::string_view(cause)});
}

void TellUnheldKeys(Prompts& prompts, const std::vector<model::UnheldKey>& keys) {
    // No box at all when every key was held.
    if (keys.empty()) {
        return;
    }
    // key.layer picks the profile's name. at() throws std::out_of_range for a layer outside 0..2.
    constexpr std::array<std::string_view, 3> kProfiles{
        lang::text::kProfile1, lang::text::kProfile2, lang::text::kProfile3};
    // Lets SlotKeyName look up key names in the current language.
    const model::TextLookup lookup = [&](std::string_view key) { return prompts.Text(key); };
    std::string lines;
    for (const model::UnheldKey& key : keys) {
        const std::string where =
            prompts.Text(kProfiles.at(key.layer)) + ", " + model::SlotKeyName(key.slot, lookup);
        // Each key adds one line that starts with a newline, so all of them go into the single box
        // below.
        lines += "\n" + text::FormatText(
                            prompts.Text(key.doesNothing ? lang::text::kImportKeyDoesNothing
                                                         : lang::text::kImportKeyKeepsDefault),
                            {std::string_view(where)});
    }
    prompts.Tell(lang::text::kImportKeysNotHeld, {std::string_view(lines)});
}

void TellNotes(Prompts& prompts, const std::vector<session::Note>& notes) {
    // One box for each note, in the notes' order.
    for (const session::Note& note : notes) {
        const std::string file = note.file.string();
        switch (note.kind) {
            case session::Note::Kind::BackupNotSaved:
                prompts.Tell(lang::text::kBackupNotSaved, {std::string_view(file)});
                break;
            case session::Note::Kind::MacroNamesLeftOut:
                prompts.Tell(lang::text::kProfileSpaceTight);
                break;
            case session::Note::Kind::KeyColoursNotSaved:
                prompts.Tell(lang::text::kLightingSchemeNotSaved, {std::string_view(file)});
                break;
        }
    }
}

}  // namespace orvantix::ui
