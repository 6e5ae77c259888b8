#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/TextFormat.h"

// What model code needs from whoever shows it to the user: the window or the command-line
// tool. Model code shows nothing itself.
namespace orvantix::model {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // A message box with an OK button; `args` fill the language text where it is a format.
    virtual void ShowMessage(std::string_view languageKey,
                             const std::vector<text::FormatArg>& args) = 0;
    void ShowMessage(std::string_view languageKey) { ShowMessage(languageKey, {}); }
    // A Yes/No question with No preselected; true on Yes.
    virtual bool AskYesNo(std::string_view languageKey) = 0;

    // The unapplied-changes flag and the Apply button, together.
    virtual void SetApplyEnabled(bool enabled) = 0;
    // Show the editing copy's assignments of `profile` on the key buttons. Called with the
    // editing copy's lock held.
    virtual void ShowAssignments(std::int32_t profile) = 0;
    // A slot of the current profile's layer was reset to its default.
    virtual void SlotReset(std::uint16_t slot) = 0;
};

// For callers without a window: messages go nowhere and questions are answered No.
class SilentFrontEnd : public FrontEnd {
public:
    using FrontEnd::ShowMessage;
    void ShowMessage(std::string_view, const std::vector<text::FormatArg>&) override {}
    bool AskYesNo(std::string_view) override { return false; }
    void SetApplyEnabled(bool) override {}
    void ShowAssignments(std::int32_t) override {}
    void SlotReset(std::uint16_t) override {}
};

}  // namespace orvantix::model
