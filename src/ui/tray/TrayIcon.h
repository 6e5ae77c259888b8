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
    // Installed once, at creation: the menu for a right click, and what a click does: a single
    // click (StatusNotifierItem's Activate, an XEmbed click) or a double click.
    enum class Click { Single, Double };
    virtual void SetContextMenu(QMenu* menu) = 0;
    virtual void SetClickAction(std::function<void(Click)> action) = 0;
};

std::unique_ptr<TrayPlatform> MakeSystemTrayPlatform();

// The program's icon in the notification area: shows whether a keyboard is present, offers
// open, About and exit; a click opens the window, or hides it when it is shown and active.
// Chosen commands arrive as CommandChosen. Everything but SetTrayPicture belongs to the GUI
// thread.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    static constexpr int kTrayIconId = 140;
    static constexpr int kCommandOpen = 32771;
    static constexpr int kCommandAbout = 32773;
    static constexpr int kCommandExit = 32774;
    // Checked while the desktop session starts the program.
    static constexpr int kCommandStartAtLogin = 32780;

    struct MenuItem {
        int command;
        std::string_view languageKey;
    };
    // In menu order; the first is the default, shown bold and given by a double click.
    static constexpr std::array<MenuItem, 4> kMenuItems = {{
        {kCommandOpen, lang::text::kTrayOpen},
        {kCommandAbout, lang::text::kTrayAbout},
        {kCommandStartAtLogin, lang::text::kMenuStartAtLogin},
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
    // tray yet: the window then shows itself instead, and the icon comes (TrayArrived) as soon as
    // a tray does, which at login often starts after the program.
    bool CreateTrayIcon(QWidget* owner, const std::string& toolTip, int id = kTrayIconId);
    // Takes the icon away for good (exit) and forgets the current picture.
    void RemoveTrayIcon();

    // From any thread; applied on the GUI thread in call order. Presence with id != 0 shows
    // picture `id` and remembers it as the presence picture; Presence with id 0 goes back to
    // it; Indicator shows 142. Showing the current picture again calls nothing.
    void SetTrayPicture(device::TrayPictureMode mode, int id);

    // Captions the menu items now and every time the menu opens (some trays show the menu
    // without telling the program first).
    void SetCaptionFunction(CaptionFunction captions);
    void CaptionMenu();
    // Asked whenever the menu is captioned: whether "Start at login" shows checked.
    void SetStartAtLoginQuery(std::function<bool()> startsAtLogin);

    // Called by the watch timer: when the tray comes back (the panel was restarted) while the
    // icon is shown, it is hidden and shown again with its current picture and tooltip; when a
    // tray arrives for an icon that could not be shown, it is shown.
    void CheckTrayHost();

    bool Created() const { return created_; }
    int Id() const { return id_; }
    // 0 while no icon is shown.
    int CurrentPicture() const { return currentPicture_; }
    QMenu* Menu() const { return menu_.get(); }

signals:
    void CommandChosen(int command);
    // A click while the owner is shown and active: the window goes back to the tray.
    void HideChosen();
    // The icon is shown after all, a tray having started after the program.
    void TrayArrived();

private:
    void ApplyPicture(device::TrayPictureMode mode, int id);
    QIcon Picture(int picture) const;
    void ShowIcon();
    void OnClick(TrayPlatform::Click click);

    const std::filesystem::path skinsFolder_;
    // Before the platform, so the tray lets go of the menu before the menu goes.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<TrayPlatform> platform_;
    QTimer hostWatch_;
    CaptionFunction captions_;
    std::function<bool()> startsAtLogin_;
    QPointer<QWidget> owner_;
    QString toolTip_;
    int id_ = kTrayIconId;
    bool created_ = false;
    // Asked for while no tray was there: shown when one comes.
    bool awaitingTray_ = false;
    bool trayWasAvailable_ = false;
    int currentPicture_ = 0;
    int presencePicture_ = device::tray::kNoKeyboard;
};

}  // namespace orvantix::ui
