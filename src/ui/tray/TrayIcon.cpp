#include "ui/tray/TrayIcon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <string>
#include <utility>

// After Qt: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>

#include "ui/desktop/Tooltip.h"

namespace orvantix::ui {
namespace {

// Qt reports no restart of the panel that holds the tray, so its availability is polled; every
// two seconds brings the icon back soon after a restart and costs nothing.
constexpr int kTrayHostCheckPeriodMs = 2000;

// The program's icon as the package installs it in the hicolor theme.
constexpr char kThemeIconName[] = "orvantix";

bool StatusNotifierWatcherRuns() {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr &&
           bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

// An XEmbed tray owns the screen's system tray selection.
bool XEmbedTrayRuns() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return false;
    }
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return atom != None && XGetSelectionOwner(display, atom) != None;
}

class SystemTrayPlatform final : public TrayPlatform {
public:
    // Qt decides once per process, the first time it is asked, whether StatusNotifierItem serves
    // its tray icons: asked before a panel's watcher runs, it never uses one, so it is asked only
    // once there is a tray of either kind.
    bool IsAvailable() const override {
        return (StatusNotifierWatcherRuns() || XEmbedTrayRuns()) &&
               QSystemTrayIcon::isSystemTrayAvailable();
    }
    void Show() override { Icon().show(); }
    void Hide() override {
        if (icon_) {
            icon_->hide();
        }
    }
    void SetIcon(const QIcon& icon) override { Icon().setIcon(icon); }
    void SetToolTip(const QString& text) override { Icon().setToolTip(text); }
    void SetContextMenu(QMenu* menu) override { menu_ = menu; }
    void SetClickAction(std::function<void(Click)> action) override { click_ = std::move(action); }

private:
    // Made when first needed, since making one asks Qt which tray to use.
    QSystemTrayIcon& Icon() {
        if (!icon_) {
            icon_ = std::make_unique<QSystemTrayIcon>();
            icon_->setContextMenu(menu_);
            QObject::connect(
                icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(reason); });
        }
        return *icon_;
    }
    void OnActivated(QSystemTrayIcon::ActivationReason reason) {
        if (!click_) {
            return;
        }
        if (reason == QSystemTrayIcon::Trigger) {
            click_(Click::Single);
        } else if (reason == QSystemTrayIcon::DoubleClick) {
            click_(Click::Double);
        }
    }

    QMenu* menu_ = nullptr;
    std::function<void(Click)> click_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace

std::unique_ptr<TrayPlatform> MakeSystemTrayPlatform() {
    return std::make_unique<SystemTrayPlatform>();
}

TrayIcon::TrayIcon(std::filesystem::path skinsFolder, std::unique_ptr<TrayPlatform> platform,
                   QObject* parent)
    : QObject(parent),
      skinsFolder_(std::move(skinsFolder)),
      menu_(std::make_unique<QMenu>()),
      platform_(std::move(platform)) {
    for (const MenuItem& item : kMenuItems) {
        QAction* action = menu_->addAction(QString());
        action->setCheckable(item.command == kCommandStartAtLogin);
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { emit CommandChosen(command); });
    }
    menu_->setDefaultAction(menu_->actions().front());
    connect(menu_.get(), &QMenu::aboutToShow, this, &TrayIcon::CaptionMenu);

    platform_->SetContextMenu(menu_.get());
    platform_->SetClickAction([this](TrayPlatform::Click click) { OnClick(click); });

    hostWatch_.setInterval(kTrayHostCheckPeriodMs);
    connect(&hostWatch_, &QTimer::timeout, this, &TrayIcon::CheckTrayHost);
}

TrayIcon::~TrayIcon() {
    RemoveTrayIcon();
}

bool TrayIcon::CreateTrayIcon(QWidget* owner, const std::string& toolTip, int id) {
    if (created_) {
        return true;
    }
    if (owner == nullptr) {
        return false;
    }
    owner_ = owner;
    id_ = id;
    toolTip_ = CutTooltip(toolTip);
    CaptionMenu();
    hostWatch_.start();
    if (!platform_->IsAvailable()) {
        awaitingTray_ = true;
        return false;
    }
    ShowIcon();
    return true;
}

void TrayIcon::ShowIcon() {
    currentPicture_ = presencePicture_;
    platform_->SetIcon(Picture(currentPicture_));
    platform_->SetToolTip(toolTip_);
    platform_->Show();
    created_ = true;
    awaitingTray_ = false;
    trayWasAvailable_ = true;
}

void TrayIcon::RemoveTrayIcon() {
    awaitingTray_ = false;
    hostWatch_.stop();
    if (!created_) {
        return;
    }
    platform_->Hide();
    created_ = false;
    currentPicture_ = 0;
}

void TrayIcon::SetTrayPicture(device::TrayPictureMode mode, int id) {
    if (QThread::currentThread() == thread()) {
        ApplyPicture(mode, id);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, mode, id] { ApplyPicture(mode, id); }, Qt::QueuedConnection);
}

void TrayIcon::SetCaptionFunction(CaptionFunction captions) {
    captions_ = std::move(captions);
    CaptionMenu();
}

void TrayIcon::CheckTrayHost() {
    const bool available = platform_->IsAvailable();
    if (awaitingTray_ && available) {
        ShowIcon();
        emit TrayArrived();
        return;
    }
    const bool cameBack = available && !trayWasAvailable_;
    trayWasAvailable_ = available;
    if (!cameBack || !created_) {
        return;
    }
    platform_->Hide();
    platform_->SetIcon(Picture(currentPicture_));
    platform_->SetToolTip(toolTip_);
    platform_->Show();
}

void TrayIcon::ApplyPicture(device::TrayPictureMode mode, int id) {
    if (mode == device::TrayPictureMode::Presence && id != 0) {
        presencePicture_ = id;
    }
    const int picture =
        mode == device::TrayPictureMode::Indicator ? device::tray::kIndicator : presencePicture_;
    if (!created_ || picture == currentPicture_) {
        return;
    }
    currentPicture_ = picture;
    platform_->SetIcon(Picture(picture));
}

// With a keyboard the icon is the program's own, also by its name in the installed icon theme,
// which panels that draw icons by name (at any size, in their own style) prefer; the other
// pictures carry marks the theme's icon has not.
QIcon TrayIcon::Picture(int picture) const {
    const std::filesystem::path file = skinsFolder_ / ("tray_" + std::to_string(picture) + ".png");
    QPixmap pixmap;
    if (!pixmap.load(QString::fromStdString(file.string()))) {
        return QIcon();
    }
    if (picture == device::tray::kKeyboard) {
        return QIcon::fromTheme(QString::fromLatin1(kThemeIconName), QIcon(pixmap));
    }
    return QIcon(pixmap);
}

void TrayIcon::SetStartAtLoginQuery(std::function<bool()> startsAtLogin) {
    startsAtLogin_ = std::move(startsAtLogin);
}

void TrayIcon::CaptionMenu() {
    const QList<QAction*> actions = menu_->actions();
    for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
        QAction* action = actions.at(static_cast<qsizetype>(i));
        if (captions_) {
            action->setText(QString::fromStdString(captions_(kMenuItems[i].languageKey)));
        }
        if (kMenuItems[i].command == kCommandStartAtLogin) {
            action->setChecked(startsAtLogin_ && startsAtLogin_());
        }
    }
}

// A single click shows the window or puts it away, as panels' other icons do; a double click,
// which a single click may precede, always ends with it shown.
void TrayIcon::OnClick(TrayPlatform::Click click) {
    if (!created_) {
        return;
    }
    const bool shownAndActive =
        owner_ != nullptr && owner_->isVisible() && owner_->isActiveWindow();
    if (click == TrayPlatform::Click::Single && shownAndActive) {
        emit HideChosen();
        return;
    }
    if (owner_ != nullptr && owner_->isVisible()) {
        owner_->raise();
        owner_->activateWindow();
    }
    emit CommandChosen(kMenuItems.front().command);
}

}  // namespace orvantix::ui
