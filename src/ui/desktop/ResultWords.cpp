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
constexpr std::array<ResultKey, 7> kResultKeys{{
    {result::kNoKeyboard, lang::text::kDeviceErrorNoKeyboard},
    {result::kSendRefused, lang::text::kDeviceErrorNoKeyboard},
    {result::kNoAnswer, lang::text::kDeviceErrorNoAnswer},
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

std::string_view CauseKey(const session::Failure& failure) {
    for (const StepKey& entry : kStepKeys) {
        if (entry.step == failure.step) {
            return entry.key;
        }
    }
    // Unless reading it failed for a reason of its own.
    if (failure.step == Step::ActiveProfileUnknown && failure.result == result::kOk) {
        return lang::text::kDeviceErrorNoProfile;
    }
    for (const ResultKey& entry : kResultKeys) {
        if (entry.result == failure.result) {
            return entry.key;
        }
    }
    return lang::text::kDeviceErrorNoAnswer;
}

}  // namespace

std::string CauseText(const session::Failure& failure, const Prompts& prompts) {
    const std::string text = prompts.Text(CauseKey(failure));
    if (failure.step == Step::KeyTableNotKept) {
        return text::FormatText(text, {static_cast<std::int64_t>(failure.keyTable + 1)});
    }
    return text;
}

void TellFailure(Prompts& prompts, std::string_view writeKey, const session::Failure& failure) {
    const std::string file = failure.file.string();
    switch (failure.step) {
        case Step::MacrosTooLong:
            prompts.Tell(lang::text::kMacroTooLongForKeyboard);
            return;
        case Step::NotOurFormat:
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
            const std::string why = file + ": " + failure.detail;
            prompts.Tell(lang::text::kMainExportFailed, {std::string_view(why)});
            return;
        }
        default:
            break;
    }
    const std::string cause = CauseText(failure, prompts);
    prompts.Tell(writeKey, {std::string_view(cause)});
}

void TellNotes(Prompts& prompts, const std::vector<session::Note>& notes) {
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
