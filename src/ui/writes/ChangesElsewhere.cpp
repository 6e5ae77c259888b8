/*
 * Reacts to other programs' writes to the keyboard. A watcher on the session's turn file makes the
 * session check for such writes. `Changed` asks the moment callback what the user is doing, then
 * does one of three things: leaves it to a running write, keeps the edits and marks the lighting
 * stale, or rereads the keys and tells the user.
 */
#include "ui/writes/ChangesElsewhere.h"

#include <QString>
#include <utility>

#include "lang/LanguageKeys.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/WindowThread.h"

namespace orvantix::ui {

ChangesElsewhere::ChangesElsewhere(session::KeyboardSession& session, const WindowThread& thread,
                                   Prompts& prompts, MomentOf moment)
    : session_(session), thread_(thread), prompts_(prompts), moment_(std::move(moment)) {
    // Every write bumps the lock's count, the window's own too; the session tells them apart.
    connect(&turnWatch_, &QFileSystemWatcher::fileChanged, this,
            [this] { session_.CheckForChangesElsewhere(); });
}

void ChangesElsewhere::Watch() {
    const QString file = QString::fromStdString(session_.TurnFile().string());
    // The file name is empty until the lock exists, so Watch has to be called again later. The
    // contains check keeps the path from being added twice.
    if (!file.isEmpty() && !turnWatch_.files().contains(file)) {
        turnWatch_.addPath(file);
    }
}

void ChangesElsewhere::Changed(bool nothingWritten) {
    const Moment now = moment_();
    if (now.writing) {
        return;
    }
    if (now.editing) {
        emit LightingStale();
        if (nothingWritten) {
            Tell(lang::text::kMainChangedElsewhereKept);
        }
        return;
    }
    // The reply runs once the keys are read again, so the message follows the refreshed picture.
    session_.ReloadKeys(
        thread_.Reply<session::Done>([this, nothingWritten](const session::Result<>& reload) {
            emit Reread(reload);
            if (nothingWritten) {
                Tell(lang::text::kMainChangedElsewhereNothingWritten);
            } else if (prompts_.PromptParent() != nullptr) {
                // Only while the window shows: hidden, it shows nothing out of date.
                Tell(lang::text::kMainChangedElsewhere);
            }
        }));
}

void ChangesElsewhere::Tell(std::string_view languageKey) {
    // `exchange` marks a box as open and returns the earlier flag. News that comes while a box is
    // still open returns here, so at most one box shows at a time.
    if (std::exchange(telling_, true)) {
        return;
    }
    prompts_.Tell(languageKey);
    telling_ = false;
}

}  // namespace orvantix::ui
