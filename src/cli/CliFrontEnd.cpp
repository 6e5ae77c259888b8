/*
 * Keeps each of the model's messages as formatted text in the user's language for later reporting,
 * and answers every yes/no question No, recording the question.
 */
#include "cli/CliFrontEnd.h"

namespace orvantix::cli {
void CliFrontEnd::ShowMessage(std::string_view languageKey,
                              const std::vector<text::FormatArg>& args) {
    messages_.push_back(text::FormatText(language_.LookupText(languageKey), args));
}

bool CliFrontEnd::AskYesNo(std::string_view languageKey) {
    messages_.push_back(language_.LookupText(languageKey) + " (answered No)");
    return false;
}

}  // namespace orvantix::cli
