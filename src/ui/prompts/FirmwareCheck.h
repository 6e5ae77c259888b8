#pragma once

#include <QObject>
#include <filesystem>

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

class Desktop;
class Prompts;
class WindowThread;

// The firmware check at OPEN: the session reads the information block; a version that the
// updater replaces asks "UPDATE_VISION". Yes starts the updater from the Help folder, No ends
// the program.
class FirmwareCheck : public QObject {
    Q_OBJECT

public:
    FirmwareCheck(session::KeyboardSession& session, const WindowThread& thread, Desktop& desktop,
                  Prompts& prompts, std::filesystem::path helpFolder);

    void Start();

signals:
    // The user would not update: the program ends.
    void ExitRequested();

private:
    void OnOutdated();

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    Desktop& desktop_;
    Prompts& prompts_;
    const std::filesystem::path helpFolder_;
};

}  // namespace orvantix::ui
