#include "ui/prompts/DevicePrompts.h"

#include <string_view>
#include <utility>

#include "lang/LanguageKeys.h"
#include "ui/desktop/Prompts.h"

namespace orvantix::ui {
namespace {

std::string_view ProblemKey(device::ArrivalProblem problem) {
    return problem == device::ArrivalProblem::KeyboardUnread ? lang::text::kMainKeyboardUnread
                                                             : lang::text::kMainDefaultTablePrompt;
}

}  // namespace

DevicePrompts::DevicePrompts(Desktop& desktop, Prompts& prompts, QString caption,
                             std::function<std::uint64_t()> presenceChange)
    : desktop_(desktop),
      prompts_(prompts),
      caption_(std::move(caption)),
      presenceChange_(std::move(presenceChange)) {}

void DevicePrompts::Tell(device::ArrivalProblem problem, std::uint64_t change) {
    if (change != presenceChange_()) {
        return;
    }
    notice_.reset();
    notice_ = desktop_.Notify(prompts_.PromptParent(), caption_,
                              QString::fromStdString(prompts_.Text(ProblemKey(problem))));
    noticeChange_ = change;
}

void DevicePrompts::PresenceChanged() {
    if (notice_ && noticeChange_ != presenceChange_()) {
        notice_.reset();
    }
}

}  // namespace orvantix::ui
