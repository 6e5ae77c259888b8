/*
 * Shows at most one non-blocking notice about an arriving keyboard, tagged with the
 * presence-change count it was raised for. Tell ignores a word whose count is no longer current
 * and replaces any open notice. PresenceChanged closes a notice once the count has moved on.
 */
#include "ui/prompts/DevicePrompts.h"

#include <string_view>
#include <utility>

#include "lang/LanguageKeys.h"
#include "platform/text/TextFormat.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/ResultWords.h"

namespace orvantix::ui {

DevicePrompts::DevicePrompts(Desktop& desktop, Prompts& prompts, QString caption,
                             std::function<std::uint64_t()> presenceChange,
                             std::function<device::DeviceResult()> arrivalCause)
    : desktop_(desktop),
      prompts_(prompts),
      caption_(std::move(caption)),
      presenceChange_(std::move(presenceChange)),
      arrivalCause_(std::move(arrivalCause)) {}

std::string DevicePrompts::ProblemText(device::ArrivalProblem problem) const {
    if (problem == device::ArrivalProblem::DefaultKeyTableFromBefore) {
        return prompts_.Text(lang::text::kMainDefaultTablePrompt);
    }
    // Every problem other than the earlier default-table one is worded as an unreadable keyboard,
    // with the last arrival result filled into the text.
    const std::string cause = ResultText(arrivalCause_(), prompts_);
    return text::FormatText(prompts_.Text(lang::text::kMainKeyboardUnread),
                            {std::string_view(cause)});
}

void DevicePrompts::Tell(device::ArrivalProblem problem, std::uint64_t change) {
    if (change != presenceChange_()) {
        return;
    }
    // The open notice closes before the new one opens, so two never show together.
    notice_.reset();
    notice_ = desktop_.Notify(prompts_.PromptParent(), caption_,
                              QString::fromStdString(ProblemText(problem)));
    noticeChange_ = change;
}

void DevicePrompts::PresenceChanged() {
    if (notice_ && noticeChange_ != presenceChange_()) {
        notice_.reset();
    }
}

}  // namespace orvantix::ui
