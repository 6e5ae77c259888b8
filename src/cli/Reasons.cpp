#include "cli/Reasons.h"

#include <array>
#include <string_view>

#include "cli/ExitStatus.h"

namespace orvantix::cli {
namespace {

struct ResultWords {
    device::DeviceResult result;
    std::string_view words;
};
constexpr std::array<ResultWords, 8> kResultWords{{
    {device::result::kOk, "done"},
    {device::result::kNoKeyboard, "no keyboard"},
    {device::result::kSendRefused, "the library refused to send"},
    {device::result::kNoAnswer, "the keyboard did not answer"},
    {device::result::kRefusedFF, "the keyboard refused the command (status 0xFF)"},
    {device::result::kRefusedFE, "the keyboard refused the command (status 0xFE)"},
    {device::result::kBadBlock, "no such key table"},
    {device::result::kOtherWriter, "another program kept the keyboard busy"},
}};

using model::TransferStep;

struct StepWords {
    TransferStep step;
    std::string_view words;
    bool withResult;  // the step talked to the keyboard, whose answer says why
};
constexpr std::array<StepWords, 13> kStepWords{{
    {TransferStep::None, "done", false},
    {TransferStep::NoProfile, "there is no profile to write", false},
    {TransferStep::KeyboardUnread, kKeyboardUnread, false},
    {TransferStep::MacrosTooLong, "the macros do not fit into the keyboard's memory", false},
    {TransferStep::ActiveProfileUnknown, "the keyboard did not tell which profile is active", true},
    {TransferStep::BeginUpdate, "beginning the update", true},
    {TransferStep::WriteMacroArea, "writing the macro area", true},
    {TransferStep::WriteKeyTable, "writing key table", true},
    {TransferStep::EndUpdate, "ending the update", true},
    {TransferStep::ReadKeyTable, "reading key table", true},
    {TransferStep::ReadMacroArea, "reading the macro area", true},
    {TransferStep::KeyTableNotKept, "the keyboard did not keep the key table of profile", false},
    {TransferStep::MacroAreaNotKept, "the keyboard did not keep the macro area", false},
}};

bool NamesKeyTable(TransferStep step) {
    return step == TransferStep::WriteKeyTable || step == TransferStep::ReadKeyTable ||
           step == TransferStep::KeyTableNotKept;
}

}  // namespace

std::string DescribeResult(device::DeviceResult result) {
    for (const ResultWords& entry : kResultWords) {
        if (entry.result == result) {
            return std::string(entry.words) + " (" + std::to_string(result) + ")";
        }
    }
    return "device result " + std::to_string(result);
}

std::string DescribeTransfer(const model::TransferResult& transfer) {
    for (const StepWords& entry : kStepWords) {
        if (entry.step != transfer.failedStep) {
            continue;
        }
        std::string words(entry.words);
        if (NamesKeyTable(entry.step)) {
            words += " " + std::to_string(transfer.keyTable + 1);
        }
        const bool why = entry.withResult && transfer.result != device::result::kOk;
        return why ? words + ": " + DescribeResult(transfer.result) : words;
    }
    return DescribeResult(transfer.result);
}

int ExitStatusOf(const model::TransferResult& transfer) {
    return transfer.result == device::result::kNoKeyboard ? exit_status::kNoKeyboard
                                                          : exit_status::kDeviceFailed;
}

}  // namespace orvantix::cli
