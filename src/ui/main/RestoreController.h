#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/main/Desktop.h"
#include "ui/main/MessageRouter.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::session {
class KeyboardSession;
}
namespace orvantix::model {
struct BackupRow;
}

namespace orvantix::ui {

class ApplyController;

// "Restore a backup..." of the button menu: the backups are listed (on the device thread, which
// knows what the keyboard holds) with what restoring each would change; the one chosen is written
// like an import, after a question.
class RestoreController {
public:
    static constexpr int kCommandRestore = 32780;

    struct Window {
        std::function<std::string(std::string_view languageKey)> text;
        // Yes/No with No preselected; true on Yes.
        std::function<bool(const QString& question)> ask;
        std::function<QWidget*()> promptParent;
    };

    RestoreController(session::KeyboardSession& session, WindowHandle window, MessageRouter& router,
                      Desktop& desktop, ApplyController& apply, Window host);

    // Lists the backups; nothing while a write runs.
    void ShowBackups();

private:
    LResult OnListed(const WindowMessage& message);

    session::KeyboardSession& session_;
    const WindowHandle window_;
    Desktop& desktop_;
    ApplyController& apply_;
    const Window host_;
};

// The list as the window shows it: the local date and time of each backup, and what restoring it
// would change in the words of the language file.
BackupChoice BackupChoiceOf(const std::vector<model::BackupRow>& rows,
                            const std::function<std::string(std::string_view)>& text);

// "2026-12-13 02:53:38" in the computer's time zone.
QString BackupTakenText(const model::BackupRow& row);

}  // namespace orvantix::ui
