/*
 * Turns the model's transfer results and file refusals into the session's Failure and Note values.
 * Two constant tables map the model's steps and refusal kinds onto Step. A key table number is
 * kept only for steps that name one, and AddNotes turns the transfer's flags into notes whether or
 * not the transfer failed. FromTransfer in the header combines these two helpers.
 */
#include "session/Outcomes.h"

#include <array>

namespace orvantix::session {
namespace {

using model::TransferStep;

struct StepOf {
    TransferStep transfer;
    Step step;
};
// Scanned linearly with no break, so a later entry would win. A TransferStep missing from the
// table keeps the NoProfile default.
constexpr std::array<StepOf, 12> kSteps{{
    {TransferStep::NoProfile, Step::NoProfile},
    {TransferStep::KeyboardUnread, Step::KeyboardUnread},
    {TransferStep::MacrosTooLong, Step::MacrosTooLong},
    {TransferStep::ActiveProfileUnknown, Step::ActiveProfileUnknown},
    {TransferStep::BeginUpdate, Step::BeginUpdate},
    {TransferStep::WriteMacroArea, Step::WriteMacroArea},
    {TransferStep::WriteKeyTable, Step::WriteKeyTable},
    {TransferStep::EndUpdate, Step::EndUpdate},
    {TransferStep::ReadKeyTable, Step::ReadKeyTable},
    {TransferStep::ReadMacroArea, Step::ReadMacroArea},
    {TransferStep::KeyTableNotKept, Step::KeyTableNotKept},
    {TransferStep::MacroAreaNotKept, Step::MacroAreaNotKept},
}};

// Only these steps carry a profile number; every other failure keeps keyTable at -1.
bool NamesKeyTable(Step step) {
    return step == Step::WriteKeyTable || step == Step::ReadKeyTable ||
           step == Step::KeyTableNotKept;
}

struct RefusalStep {
    model::FileRefusal refusal;
    Step step;
};
constexpr std::array<RefusalStep, 4> kRefusals{{
    {model::FileRefusal::Unreadable, Step::ReadFile},
    {model::FileRefusal::NotOurFormat, Step::NotOurFormat},
    {model::FileRefusal::NotAProfileFile, Step::NotAProfileFile},
    {model::FileRefusal::Content, Step::FileContent},
}};

}  // namespace

// Example: failedStep WriteKeyTable with keyTable 2 gives Step::WriteKeyTable and keyTable 2,
// while MacrosTooLong leaves keyTable at -1.
Failure FailureOf(const model::TransferResult& transfer) {
    Failure failure{Step::NoProfile, transfer.result, -1, {}, {}};
    for (const StepOf& entry : kSteps) {
        if (entry.transfer == transfer.failedStep) {
            failure.step = entry.step;
        }
    }
    if (NamesKeyTable(failure.step)) {
        failure.keyTable = static_cast<std::int32_t>(transfer.keyTable);
    }
    return failure;
}

// The backup note names the backups folder; the macro-names note carries an empty path. When both
// flags are set, the backup note comes first.
void AddNotes(const model::TransferResult& transfer, const std::filesystem::path& backups,
              std::vector<Note>& notes) {
    if (transfer.backupNotSaved) {
        notes.push_back({Note::Kind::BackupNotSaved, backups});
    }
    if (transfer.macroNamesLeftOut) {
        notes.push_back({Note::Kind::MacroNamesLeftOut, {}});
    }
}

// A refusal missing from the table stays ReadFile. The result is always kOk because no keyboard
// was involved.
Failure FailureOf(model::FileRefusal refusal, const std::filesystem::path& file,
                  std::string reason) {
    Failure failure{Step::ReadFile, device::result::kOk, -1, file, std::move(reason)};
    for (const RefusalStep& entry : kRefusals) {
        if (entry.refusal == refusal) {
            failure.step = entry.step;
        }
    }
    return failure;
}

}  // namespace orvantix::session
