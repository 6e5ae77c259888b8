/*
 * Maps a failed session step to the tool's one-line message and exit status. kResultWords gives
 * known device results their words. kStepWords gives each listed step its words, a Detail saying
 * what WithDetail appends, and whether it is a file step. DescribeFailure and ExitStatusOf both
 * look the step up with WordsOf. When the step is not found, DescribeFailure falls back to the
 * device result's words. DescribeNote takes its wording from the language table instead of these
 * tables.
 */
#include "cli/Reasons.h"

#include <array>
#include <string_view>

#include "cli/ExitStatus.h"
#include "lang/LanguageKeys.h"
#include "platform/text/TextFormat.h"

namespace orvantix::cli {
namespace {

using session::Step;

struct ResultWords {
    device::DeviceResult result;
    std::string_view words;
};
// Searched linearly by DescribeResult, and the first entry with a matching result wins.
constexpr std::array<ResultWords, 9> kResultWords{{
    {device::result::kOk, "done"},
    {device::result::kNoKeyboard, "no keyboard"},
    {device::result::kSendRefused, "the library refused to send"},
    {device::result::kNoAnswer, "the keyboard did not answer"},
    {device::result::kWrongAnswer, "the keyboard answered another command"},
    {device::result::kRefusedFF, "the keyboard refused the command (status 0xFF)"},
    {device::result::kRefusedFE, "the keyboard refused the command (status 0xFE)"},
    {device::result::kBadBlock, "no such key table"},
    {device::result::kOtherWriter, "another program kept the keyboard busy"},
}};

// Chooses what WithDetail appends after a step's words.
enum class Detail {
    None,      // the words say it all
    Result,    // the keyboard's answer follows, when there was one
    KeyTable,  // the profile follows, then the keyboard's answer
    Profile,   // the profile follows
    File,      // the words, the file and the system's reason: "cannot read FILE: reason"
    FileAfter  // the words, the file and the reason in brackets: "not a profile file: FILE (why)"
};

struct StepWords {
    Step step;
    std::string_view words;
    Detail detail;
    bool file;  // a file step: exit status 4
};
// Searched by WordsOf. The file flag is what sends a failure to the file exit status, whatever its
// device result.
constexpr std::array<StepWords, 27> kStepWords{{
    {Step::NoProfile, "there is no profile to write", Detail::None, false},
    {Step::KeyboardUnread, "the keyboard could not be read when it was connected", Detail::Result,
     false},
    {Step::ChangedElsewhere, "another program changed the keyboard since it was read", Detail::None,
     false},
    {Step::MacrosTooLong, "the macros do not fit into the keyboard's memory", Detail::None, false},
    {Step::ValueRefused, "value out of range", Detail::None, false},
    {Step::NoSuchMacro, "the keyboard holds no such macro", Detail::None, false},
    {Step::ActiveProfileUnknown, "the keyboard did not tell which profile is active",
     Detail::Result, false},
    {Step::BeginUpdate, "beginning the update", Detail::Result, false},
    {Step::WriteMacroArea, "writing the macro area", Detail::Result, false},
    {Step::WriteKeyTable, "writing key table", Detail::KeyTable, false},
    {Step::EndUpdate, "ending the update", Detail::Result, false},
    {Step::ReadKeyTable, "reading key table", Detail::KeyTable, false},
    {Step::ReadMacroArea, "reading the macro area", Detail::Result, false},
    {Step::KeyTableNotKept, "the keyboard did not keep the key table of profile", Detail::Profile,
     false},
    {Step::MacroAreaNotKept, "the keyboard did not keep the macro area", Detail::None, false},
    {Step::ReadInformation, "reading the information block", Detail::Result, false},
    {Step::SwitchProfile, "switching the profile", Detail::Result, false},
    {Step::ReadLighting, "cannot read the keyboard's effect list", Detail::None, false},
    {Step::WriteLighting, "writing the lighting", Detail::Result, false},
    {Step::ReadFile, "cannot read", Detail::File, true},
    {Step::NotOurFormat, "not a profile file:", Detail::FileAfter, true},
    {Step::NotAProfileFile, "not a profile file:", Detail::FileAfter, true},
    {Step::FileContent, "cannot import", Detail::File, true},
    {Step::WriteFile, "cannot write", Detail::File, true},
    {Step::SaveWorkingFile, "cannot save the working profile file", Detail::File, true},
}};

// Returns the first entry for the step, or nullptr when the step is not listed; both callers
// handle nullptr.
const StepWords* WordsOf(Step step) {
    for (const StepWords& entry : kStepWords) {
        if (entry.step == step) {
            return &entry;
        }
    }
    return nullptr;
}

// The key table index is 0-based and shown 1-based. For example, WriteKeyTable with keyTable 1 and
// result kRefusedFE gives "writing key table 2: the keyboard refused the command (status 0xFE)". A
// Result step drops the answer when it is kOk. File omits the colon when there is no detail, but
// FileAfter always adds brackets, even around an empty detail.
std::string WithDetail(const StepWords& entry, const session::Failure& failure) {
    std::string words(entry.words);
    const std::string file = failure.file.string();
    switch (entry.detail) {
        case Detail::None:
            return words;
        case Detail::Result:
            return failure.result == device::result::kOk
                       ? words
                       : words + ": " + DescribeResult(failure.result);
        case Detail::KeyTable:
            return words + " " + std::to_string(failure.keyTable + 1) + ": " +
                   DescribeResult(failure.result);
        case Detail::Profile:
            return words + " " + std::to_string(failure.keyTable + 1);
        case Detail::File:
            return failure.detail.empty() ? words + " " + file
                                          : words + " " + file + ": " + failure.detail;
        case Detail::FileAfter:
            return words + " " + file + " (" + failure.detail + ")";
    }
    // Reached only when the detail holds a value outside the listed enumerators.
    return words;
}

}  // namespace

// Falls back to a message carrying the raw code only for a result the table does not list.
std::string DescribeResult(device::DeviceResult result) {
    for (const ResultWords& entry : kResultWords) {
        if (entry.result == result) {
            return std::string(entry.words);
        }
    }
    // Only a result the program does not know keeps its number, to be reported.
    return "the keyboard could not be reached (code " + std::to_string(result) + ")";
}

// A step missing from kStepWords is still described, by its device result alone.
std::string DescribeFailure(const session::Failure& failure) {
    const StepWords* entry = WordsOf(failure.step);
    return entry != nullptr ? WithDetail(*entry, failure) : DescribeResult(failure.result);
}

// A file step wins over any device result. Otherwise only kNoKeyboard maps to the no-keyboard
// status, and every other result, kOk included, maps to device failure.
int ExitStatusOf(const session::Failure& failure) {
    const StepWords* entry = WordsOf(failure.step);
    if (entry != nullptr && entry->file) {
        return exit_status::kInvalidFile;
    }
    return failure.result == device::result::kNoKeyboard ? exit_status::kNoKeyboard
                                                         : exit_status::kDeviceFailed;
}

// The backup and key-colour notes substitute the file path into the language text, while the
// macro-names note takes no argument. A kind outside the switch yields an empty string.
std::string DescribeNote(const session::Note& note, const lang::LanguageTable& language) {
    const std::string file = note.file.string();
    switch (note.kind) {
        case session::Note::Kind::BackupNotSaved:
            return text::FormatText(language.LookupText(lang::text::kBackupNotSaved),
                                    {std::string_view(file)});
        case session::Note::Kind::MacroNamesLeftOut:
            return language.LookupText(lang::text::kProfileSpaceTight);
        case session::Note::Kind::KeyColoursNotSaved:
            return text::FormatText(language.LookupText(lang::text::kLightingSchemeNotSaved),
                                    {std::string_view(file)});
    }
    return {};
}

}  // namespace orvantix::cli
