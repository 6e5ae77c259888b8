#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lang/LanguageTable.h"
#include "model/FrontEnd.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::ui {

// What the front end does on the window's own thread.
class FrontEndWindow {
public:
    // An information box with the application title as caption.
    virtual void ShowText(const QString& text) = 0;
    // Yes/No with No preselected.
    virtual bool AskText(const QString& text) = 0;
    virtual void SetApplyEnabled(bool enabled) = 0;
    virtual void ShowAssignments(std::int32_t profile) = 0;
    virtual void SlotReset(std::uint16_t slot) = 0;

protected:
    ~FrontEndWindow() = default;
};

// The model's front end for the main window, usable from any thread. On the window's thread it
// acts at once. From a worker it posts, so a worker holding the editing copy's lock never waits
// for the window; only AskYesNo waits for the answer, so it must not be called with that lock
// held.
class WindowFrontEnd final : public model::FrontEnd {
public:
    // Made on the window's thread.
    WindowFrontEnd(FrontEndWindow& window, const lang::LanguageTable& texts);

    // Where calls from workers go; until then they are dropped (questions answered No).
    void Attach(WindowHandle window) { handle_ = std::move(window); }
    // The window hands every msg::kFrontEndCall message here.
    LResult HandleMessage(const WindowMessage& message);

    using model::FrontEnd::ShowMessage;
    void ShowMessage(std::string_view languageKey,
                     const std::vector<text::FormatArg>& args) override;
    bool AskYesNo(std::string_view languageKey) override;
    void SetApplyEnabled(bool enabled) override;
    void ShowAssignments(std::int32_t profile) override;
    void SlotReset(std::uint16_t slot) override;

private:
    enum class Call : WParam { ShowText, AskText, SetApplyEnabled, ShowAssignments, SlotReset };

    bool OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }
    void Post(Call call, LParam argument, std::any text = {});

    FrontEndWindow& window_;
    const lang::LanguageTable& texts_;
    const std::thread::id windowThread_;
    WindowHandle handle_;
};

}  // namespace orvantix::ui
