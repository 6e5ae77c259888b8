#include "ui/tray/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <utility>

#include "ui/desktop/Tooltip.h"

namespace orvantix::ui {
namespace {

// Qt reports no restart of the panel that holds the tray, so its availability is polled; every
// two seconds brings the icon back soon after a restart and costs nothing.
constexpr int kTrayHostCheckPeriodMs = 2000;

class SystemTrayPlatform final : public TrayPlatform {
public:
    SystemTrayPlatform() {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::DoubleClick && doubleClick_) {
                                 doubleClick_();
                             }
                         });
    }

    bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void Show() override { icon_.show(); }
    void Hide() override { icon_.hide(); }
    void SetIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void SetToolTip(const QString& text) override { icon_.setToolTip(text); }
    void SetContextMenu(QMenu* menu) override { icon_.setContextMenu(menu); }
    void SetDoubleClickAction(std::function<void()> action) override {
        doubleClick_ = std::move(action);
    }

private:
    QSystemTrayIcon icon_;
    std::function<void()> doubleClick_;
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
        const QAction* action = menu_->addAction(QString());
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { emit CommandChosen(command); });
    }
    menu_->setDefaultAction(menu_->actions().front());
    connect(menu_.get(), &QMenu::aboutToShow, this, &TrayIcon::CaptionMenu);

    platform_->SetContextMenu(menu_.get());
    platform_->SetDoubleClickAction([this] { OnDoubleClick(); });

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
    if (owner == nullptr || !platform_->IsAvailable()) {
        return false;
    }
    owner_ = owner;
    id_ = id;
    toolTip_ = CutTooltip(toolTip);
    currentPicture_ = presencePicture_;
    platform_->SetIcon(Picture(currentPicture_));
    platform_->SetToolTip(toolTip_);
    platform_->Show();
    created_ = true;
    trayWasAvailable_ = true;
    hostWatch_.start();
    return true;
}

void TrayIcon::RemoveTrayIcon() {
    if (!created_) {
        return;
    }
    hostWatch_.stop();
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
}

void TrayIcon::CheckTrayHost() {
    const bool available = platform_->IsAvailable();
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

QIcon TrayIcon::Picture(int picture) const {
    const std::filesystem::path file = skinsFolder_ / ("tray_" + std::to_string(picture) + ".png");
    QPixmap pixmap;
    if (!pixmap.load(QString::fromStdString(file.string()))) {
        return QIcon();
    }
    return QIcon(pixmap);
}

void TrayIcon::CaptionMenu() {
    if (!captions_) {
        return;
    }
    const QList<QAction*> actions = menu_->actions();
    for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
        actions.at(static_cast<qsizetype>(i))
            ->setText(QString::fromStdString(captions_(kMenuItems[i].languageKey)));
    }
}

void TrayIcon::OnDoubleClick() {
    if (!created_) {
        return;
    }
    if (owner_ != nullptr && owner_->isVisible()) {
        owner_->raise();
        owner_->activateWindow();
    }
    emit CommandChosen(kMenuItems.front().command);
}

}  // namespace orvantix::ui
