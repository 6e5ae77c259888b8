#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "ui/main/Desktop.h"
#include "ui/main/MessageRouter.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::session {
class KeyboardSession;
}
namespace orvantix::model {
struct TransferResult;
}

namespace orvantix::ui {

// The writes of the editing copy to the keyboard: Apply (and OK, and Default's last step), and
// the profile files of the button menu, import and export. Each write runs as a job on the
// device thread while the window goes on painting and the busy indicator turns; the controls
// that would start another write are off until it ends. A write that fails says why in one box
// and leaves the unapplied-changes flag set, so the user can apply again.
class ApplyController {
public:
    // Button-menu commands.
    static constexpr int kCommandImport = 32776;
    static constexpr int kCommandExport = 32777;

    struct Window {
        // The unapplied-changes flag, and setting it together with the Apply button.
        std::function<bool()> changesPending;
        std::function<void(bool)> setChangesPending;
        // A write starts (true) or ends: the busy indicator and the controls that write.
        std::function<void(bool busy)> showBusy;
        // The key picture shows the editing copy again.
        std::function<void()> refreshKeys;
        // A box with the text of a language key, filled with `argument` where it is a format.
        std::function<void(std::string_view languageKey, const std::string& argument)> tell;
        std::function<std::string(std::string_view languageKey)> text;
        std::function<QWidget*()> promptParent;
        std::filesystem::path workingFile;
    };

    ApplyController(session::KeyboardSession& session, WindowHandle window, MessageRouter& router,
                    Desktop& desktop, Window host);

    // Saves the working file and writes the active profile's key table and the macros (read back
    // and compared unless that is turned off); then `done` with whether both happened. Without
    // unapplied changes nothing is written. `backUpFirst` (Default) keeps what the keyboard holds
    // as a backup before the write. Ignored while another write runs.
    void Apply(std::function<void(bool applied)> done = {}, bool backUpFirst = false);
    // Asks for a profile file and writes all three profiles from it.
    void Import();
    void ImportFile(const std::filesystem::path& file);
    // Asks for a file and writes the editing copy to it.
    void Export();
    void ExportFile(const std::filesystem::path& file);

    bool Busy() const { return busy_; }

private:
    void Begin();
    void End();
    LResult OnApplied(const WindowMessage& message);
    LResult OnImported(const WindowMessage& message);
    void TellFailure(std::string_view languageKey, const model::TransferResult& transfer);

    session::KeyboardSession& session_;
    const WindowHandle window_;
    Desktop& desktop_;
    const Window host_;
    bool busy_ = false;
    std::function<void(bool)> applied_;
};

// The language key that says why a transfer failed ("DEVICE_ERROR_..."); empty when the model has
// already said so (the macros do not fit).
std::string_view TransferFailureKey(const model::TransferResult& transfer);
// Its text, with the profile filled in where the text names one.
std::string TransferFailureText(const model::TransferResult& transfer,
                                const std::function<std::string(std::string_view)>& text);

}  // namespace orvantix::ui
