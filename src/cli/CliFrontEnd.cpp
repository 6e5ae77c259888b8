#include "cli/CliFrontEnd.h"

#include <iostream>

namespace orvantix::cli {
void CliFrontEnd::ShowMessage(std::string_view languageKey,
                              const std::vector<text::FormatArg>& args) {
    std::cerr << text::FormatText(language_.LookupText(languageKey), args) << '\n';
}

bool CliFrontEnd::AskYesNo(std::string_view languageKey) {
    std::cerr << language_.LookupText(languageKey) << " -> No\n";
    return false;
}

}  // namespace orvantix::cli
