#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextFormat.h"

class QWidget;

namespace orvantix::ui {

// The window's own message boxes, by language key: what the editors and the features tell the
// user and ask. On the window's thread only.
class Prompts {
public:
    // The text of a language key in the current language.
    virtual std::string Text(std::string_view languageKey) const = 0;
    // A message box with an OK button; `args` fill the language text where it is a format.
    virtual void Tell(std::string_view languageKey, const std::vector<text::FormatArg>& args) = 0;
    void Tell(std::string_view languageKey) { Tell(languageKey, {}); }
    // A Yes/No question with No preselected; true on Yes. `args` fill the text as Tell's do.
    virtual bool Ask(std::string_view languageKey, const std::vector<text::FormatArg>& args) = 0;
    bool Ask(std::string_view languageKey) { return Ask(languageKey, {}); }
    // What the window's own boxes and choosers sit over: the window while it shows.
    virtual QWidget* PromptParent() = 0;

protected:
    ~Prompts() = default;
};

}  // namespace orvantix::ui
