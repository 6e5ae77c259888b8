#pragma once

#include <QObject>
#include <cstdint>

#include "session/SessionEvents.h"

namespace orvantix::ui {

class TrayIcon;
class WindowThread;

// The keyboard session's events for the window. They arrive on the session's threads and reach
// the window as signals on its own thread (those that wait return once the signal has been
// handled), or through the tray icon's thread-safe picture change.
class SessionBridge final : public QObject, public session::SessionEvents {
    Q_OBJECT

public:
    SessionBridge(const WindowThread& thread, TrayIcon& tray);

    void KeyboardGone() override;
    void KeyboardArrived(const session::Result<>& reload) override;
    void OpenRequested() override;
    void BankChanged(bool bankB) override;
    void SettingsChangedOnKeyboard() override;
    void KeyboardChangedElsewhere() override;
    void SetTrayPicture(device::TrayPictureMode mode, int id) override;
    void TellArrivalProblem(device::ArrivalProblem problem, std::uint64_t change) override;

signals:
    void Gone();
    // The keyboard was read back into the editing copy; `reload` says how.
    void Arrived(const session::Result<>& reload);
    void Open();
    void Bank(bool bankB);
    void SettingsChanged();
    void ChangedElsewhere();
    void ArrivalProblem(device::ArrivalProblem problem, std::uint64_t change);

private:
    const WindowThread& thread_;
    TrayIcon& tray_;
};

}  // namespace orvantix::ui
