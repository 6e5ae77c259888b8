#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "device/DeviceEvents.h"
#include "lang/LanguageKeys.h"

class QMenu;

namespace orvantix::ui {

// The few calls the tray icon makes on the desktop; the real one wraps QSystemTrayIcon.
class TrayPlatform {
public:
    virtual ~TrayPlatform() = default;

    // Whether the desktop shows a system tray now.
    virtual bool IsAvailable() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& text) = 0;
    // Installed once, at creation: the menu for a right click, the action for a double click.
    virtual void SetContextMenu(QMenu* menu) = 0;
    virtual void SetDoubleClickAction(std::function<void()> action) = 0;
};

std::unique_ptr<TrayPlatform> MakeSystemTrayPlatform();

// The program's icon in the notification area: shows whether a keyboard is present, offers
// open, About and exit, and opens the window on a double click. Chosen commands arrive as
// CommandChosen. Everything but SetTrayPicture belongs to the GUI thread.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    static constexpr int kTrayIconId = 140;
    static constexpr int kCommandOpen = 32771;
    static constexpr int kCommandAbout = 32773;
    static constexpr int kCommandExit = 32774;

    struct MenuItem {
        int command;
        std::string_view languageKey;
    };
    // In menu order; the first is the default, shown bold and given by a double click.
    static constexpr std::array<MenuItem, 3> kMenuItems = {{
        {kCommandOpen, lang::text::kTrayOpen},
        {kCommandAbout, lang::text::kTrayAbout},
        {kCommandExit, lang::text::kTrayExit},
    }};

    // Text of a language key; the window passes its LookupText.
    using CaptionFunction = std::function<std::string(std::string_view languageKey)>;

    // Pictures are "tray_<id>.png" in `skinsFolder`; a missing one shows an empty icon.
    explicit TrayIcon(std::filesystem::path skinsFolder,
                      std::unique_ptr<TrayPlatform> platform = MakeSystemTrayPlatform(),
                      QObject* parent = nullptr);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon with the presence picture (128 until a keyboard was reported) and the
    // tooltip cut to 127 characters. False when there is no owner or the desktop has no system
    // tray: the window then shows itself instead, and the other calls here do nothing.
    bool CreateTrayIcon(QWidget* owner, const std::string& toolTip, int id = kTrayIconId);
    // Takes the icon away for good (exit) and forgets the current picture.
    void RemoveTrayIcon();

    // From any thread; applied on the GUI thread in call order. Presence with id != 0 shows
    // picture `id` and remembers it as the presence picture; Presence with id 0 goes back to
    // it; Indicator shows 142. Showing the current picture again calls nothing.
    void SetTrayPicture(device::TrayPictureMode mode, int id);

    // Captions the menu items every time the menu opens.
    void SetCaptionFunction(CaptionFunction captions);

    // Called by the watch timer: when the tray comes back (the panel was restarted) while the
    // icon is shown, it is hidden and shown again with its current picture and tooltip.
    void CheckTrayHost();

    bool Created() const { return created_; }
    int Id() const { return id_; }
    // 0 while no icon is shown.
    int CurrentPicture() const { return currentPicture_; }
    QMenu* Menu() const { return menu_.get(); }

signals:
    void CommandChosen(int command);

private:
    void ApplyPicture(device::TrayPictureMode mode, int id);
    QIcon Picture(int picture) const;
    void CaptionMenu();
    void OnDoubleClick();

    const std::filesystem::path skinsFolder_;
    // Before the platform, so the tray lets go of the menu before the menu goes.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<TrayPlatform> platform_;
    QTimer hostWatch_;
    CaptionFunction captions_;
    QPointer<QWidget> owner_;
    QString toolTip_;
    int id_ = kTrayIconId;
    bool created_ = false;
    bool trayWasAvailable_ = false;
    int currentPicture_ = 0;
    int presencePicture_ = device::tray::kNoKeyboard;
};

}  // namespace orvantix::ui
