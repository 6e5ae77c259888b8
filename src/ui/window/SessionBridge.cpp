/*
 * Relays the keyboard session's events, which arrive on the session's threads, to the window
 * thread as signals. Gone, arrival and bank changes go through Send and wait until handled; open
 * requests, settings changes, foreign writes and arrival problems go through Post. The tray
 * picture goes straight to the tray icon.
 */
#include "ui/window/SessionBridge.h"

#include "ui/desktop/WindowThread.h"
#include "ui/tray/TrayIcon.h"

namespace orvantix::ui {

SessionBridge::SessionBridge(const WindowThread& thread, TrayIcon& tray)
    : thread_(thread), tray_(tray) {}

void SessionBridge::KeyboardGone() {
    thread_.Send([this] { emit Gone(); });
}

void SessionBridge::KeyboardArrived(const session::Result<>& reload) {
    // `reload` is captured by reference, which only holds because Send returns after the signal
    // has been handled.
    thread_.Send([this, &reload] { emit Arrived(reload); });
}

void SessionBridge::OpenRequested() {
    thread_.Post([this] { emit Open(); });
}

void SessionBridge::BankChanged(bool bankB) {
    thread_.Send([this, bankB] { emit Bank(bankB); });
}

void SessionBridge::SettingsChangedOnKeyboard() {
    thread_.Post([this] { emit SettingsChanged(); });
}

void SessionBridge::KeyboardChangedElsewhere() {
    thread_.Post([this] { emit ChangedElsewhere(); });
}

void SessionBridge::SetTrayPicture(device::TrayPictureMode mode, int id) {
    tray_.SetTrayPicture(mode, id);
}

void SessionBridge::TellArrivalProblem(device::ArrivalProblem problem, std::uint64_t change) {
    thread_.Post([this, problem, change] { emit ArrivalProblem(problem, change); });
}

}  // namespace orvantix::ui
