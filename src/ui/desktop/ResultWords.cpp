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
    {result::kNoKeyboard, lang::TextKey("DEVICE_ERROR_NO_KEYBOARD")},
    {result::kSendRefused, lang::TextKey("DEVICE_ERROR_NO_KEYBOARD")},
    {result::kNoAnswer, lang::TextKey("DEVICE_ERROR_NO_ANSWER")},
    {result::kRefusedFF, lang::TextKey("DEVICE_ERROR_REFUSED")},
    {result::kRefusedFE, lang::TextKey("DEVICE_ERROR_REFUSED")},
    {result::kBadBlock, lang::TextKey("DEVICE_ERROR_REFUSED")},
    {result::kOtherWriter, lang::TextKey("DEVICE_ERROR_BUSY")},
}};

// Causes that are the step itself rather than the keyboard's answer.
struct StepKey {
    Step step;
    std::string_view key;
};
constexpr std::array<StepKey, 3> kStepKeys{{
    {Step::KeyboardUnread, lang::TextKey("DEVICE_ERROR_UNREAD")},
    {Step::KeyTableNotKept, lang::TextKey("DEVICE_ERROR_KEYS_NOT_KEPT")},
    {Step::MacroAreaNotKept, lang::TextKey("DEVICE_ERROR_MACROS_NOT_KEPT")},
}};

std::string_view CauseKey(const session::Failure& failure) {
    for (const StepKey& entry : kStepKeys) {
        if (entry.step == failure.step) {
            return entry.key;
        }
    }
    // Unless reading it failed for a reason of its own.
    if (failure.step == Step::ActiveProfileUnknown && failure.result == result::kOk) {
        return lang::TextKey("DEVICE_ERROR_NO_PROFILE");
    }
    for (const ResultKey& entry : kResultKeys) {
        if (entry.result == failure.result) {
            return entry.key;
        }
    }
    return lang::TextKey("DEVICE_ERROR_NO_ANSWER");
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
            prompts.Tell(lang::TextKey("EXTRA_MACRO_TOO_LONG"));
            return;
        case Step::NotOurFormat:
            prompts.Tell(lang::TextKey("PROFILE_FORMAT_ERROR"), {std::string_view(file)});
            prompts.Tell(lang::TextKey("MAIN_PROMPT_INPORT"));
            return;
        case Step::ReadFile:
        case Step::NotAProfileFile:
            prompts.Tell(lang::TextKey("MAIN_PROMPT_INPORT"));
            return;
        case Step::FileContent:
            prompts.Tell(lang::TextKey("PROFILE_CONTENT_ERROR"), {std::string_view(file)});
            return;
        case Step::SaveWorkingFile:
            prompts.Tell(lang::TextKey("MAIN_SAVE_FAILED"), {std::string_view(file)});
            return;
        case Step::WriteFile: {
            const std::string why = file + ": " + failure.detail;
            prompts.Tell(lang::TextKey("MAIN_EXPORT_FAILED"), {std::string_view(why)});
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
                prompts.Tell(lang::TextKey("BACKUP_NOT_SAVED"), {std::string_view(file)});
                break;
            case session::Note::Kind::MacroNamesLeftOut:
                prompts.Tell(lang::TextKey("EXTRA_PROFILE_SPACE_TIGHT"));
                break;
            case session::Note::Kind::KeyColoursNotSaved:
                prompts.Tell(lang::TextKey("LIGHTING_SCHEME_NOT_SAVED"), {std::string_view(file)});
                break;
        }
    }
}

}  // namespace orvantix::ui
