#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/desktop/BackupChoice.h"

namespace orvantix::session {
class KeyboardSession;
}
namespace orvantix::model {
struct BackupList;
struct BackupRow;
}  // namespace orvantix::model

namespace orvantix::ui {

class Desktop;
class Prompts;
class WindowThread;

// "Restore a backup..." of the button menu: the backups are listed by the session (which knows
// what the keyboard holds) with what restoring each would change; the one chosen is written like
// an import, after a question.
class RestoreController : public QObject {
    Q_OBJECT

public:
    RestoreController(session::KeyboardSession& session, const WindowThread& thread,
                      Desktop& desktop, Prompts& prompts);

    // Lists the backups; nothing while a write runs.
    void ShowBackups();
    void SetBusy(bool busy) { busy_ = busy; }

signals:
    // The user chose to restore `file`.
    void RestoreChosen(const std::filesystem::path& file);

private:
    void OnListed(const model::BackupList& list);

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    Desktop& desktop_;
    Prompts& prompts_;
    bool busy_ = false;
};

// The list as the window shows it: the local date and time of each backup, and what restoring it
// would change in the words of the language file; why the folder could not be listed, if so.
BackupChoice BackupChoiceOf(const model::BackupList& list,
                            const std::function<std::string(std::string_view)>& text);

// "2026-12-13 02:53:38" in the computer's time zone.
QString BackupTakenText(const model::BackupRow& row);

}  // namespace orvantix::ui
