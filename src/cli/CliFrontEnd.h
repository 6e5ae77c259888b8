#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lang/LanguageTable.h"
#include "model/FrontEnd.h"

// Messages of the model are kept, in the user's language, so the tool can report them with its
// own outcome on one line; nothing is asked, since a script cannot answer: every question is
// answered No.
namespace orvantix::cli {

class CliFrontEnd final : public model::FrontEnd {
public:
    explicit CliFrontEnd(const lang::LanguageTable& language) : language_(language) {}

    using FrontEnd::ShowMessage;
    void ShowMessage(std::string_view languageKey,
                     const std::vector<text::FormatArg>& args) override;
    bool AskYesNo(std::string_view languageKey) override;
    void SetApplyEnabled(bool) override {}
    void ShowAssignments(std::int32_t) override {}
    void SlotReset(std::uint16_t) override {}

    // The messages since the last call, in order.
    std::vector<std::string> TakeMessages() { return std::exchange(messages_, {}); }

private:
    const lang::LanguageTable& language_;
    std::vector<std::string> messages_;
};

}  // namespace orvantix::cli
