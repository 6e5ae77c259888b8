#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <functional>

#include "session/KeyboardSession.h"

namespace orvantix::ui {

class Prompts;
class WindowThread;

// What the window does when another program (the command-line tool, another user session's
// window) writes to the keyboard: the window's copy is then out of date, and writing from it
// would mix the two. The keyboard is read again and shown at once, and the user told once, unless
// the user is in the middle of changes: those are kept, and Apply asks before it writes them over
// what the other program wrote.
//
// The lock the programs take in turn counts every write; watching it lets the window notice a
// foreign write as it happens instead of at its own next write.
class ChangesElsewhere : public QObject {
    Q_OBJECT

public:
    // What the user is doing when the news comes.
    struct Moment {
        // A write of the window's own runs: its answer deals with the news.
        bool writing = false;
        // Unapplied changes, or an editor open on the editing copy.
        bool editing = false;
    };
    using MomentOf = std::function<Moment()>;

    ChangesElsewhere(session::KeyboardSession& session, const WindowThread& thread,
                     Prompts& prompts, MomentOf moment);

    // Starts watching the lock once it exists (it is made by the first exchange).
    void Watch();
    // `nothingWritten`: the news came as the refusal of a write the user asked for, so the
    // user hears of it even while the window is hidden.
    void Changed(bool nothingWritten);

signals:
    // The keyboard was read again into the editing copy; `reload` says how.
    void Reread(const session::Result<>& reload);
    // The keys are kept as they are, but the lighting is read again.
    void LightingStale();

private:
    void Tell(std::string_view languageKey);

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    Prompts& prompts_;
    const MomentOf moment_;
    QFileSystemWatcher turnWatch_;
    // A box about it is open: the next news only reads the keyboard again.
    bool telling_ = false;
};

}  // namespace orvantix::ui
