#pragma once

#include <cstdio>
#include <string>

#include "model/FrontEnd.h"
#include "ui/lang/LanguageTable.h"

// Messages of the model go to standard error in the user's language; nothing is asked, since
// a script cannot answer: every question is answered No.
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

private:
    const lang::LanguageTable& language_;
};

}  // namespace orvantix::cli
