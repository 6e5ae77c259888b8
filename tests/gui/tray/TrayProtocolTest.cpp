// The tray icon against the desktop's real protocols: a StatusNotifierWatcher on a private session
// bus (the tests run under dbus-run-session) and an X server without a tray (xvfb-run), the way a
// panel that starts after the program at login finds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QImage>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "tests/gui/support/GuiWait.h"
#include "tests/gui/tray/XEmbedTray.h"
#include "tests/unit/support/TempDir.h"
#include "ui/tray/TrayIcon.h"

namespace orvantix::ui {
namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// What a panel runs: it takes the items that register and says a host shows them.
class WatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

public:
    explicit WatcherAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList Items() const { return items_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        items_ << service;
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

// The panel runs on a thread of its own, as in a process of its own: Qt asks the watcher with a
// blocking call that the main thread could not answer.
class Panel : public QObject {
    Q_OBJECT

public:
    Panel() {
        moveToThread(&thread_);
        thread_.start();
    }
    ~Panel() override {
        QMetaObject::invokeMethod(
            this, [this] { Stop(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    void Start() {
        QMetaObject::invokeMethod(
            this, [this] { Register(); }, Qt::QueuedConnection);
    }
    QStringList Items() const {
        const std::lock_guard lock(mutex_);
        return items_;
    }
    // What a host sends for a click on the item, as KDE's and the AppIndicator extension do.
    void Activate(const QString& item) {
        QMetaObject::invokeMethod(
            this,
            [this, item] {
                QDBusMessage call =
                    QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                   kItemInterface, QStringLiteral("Activate"));
                call << 0 << 0;
                Bus().asyncCall(call);
            },
            Qt::QueuedConnection);
    }

private:
    static QDBusConnection Bus() {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, "panel");
    }
    void Register() {
        watcher_ = std::make_unique<QObject>();
        auto* adaptor = new WatcherAdaptor(watcher_.get());
        connect(adaptor, &WatcherAdaptor::StatusNotifierItemRegistered, this,
                [this](const QString& service) {
                    const std::lock_guard lock(mutex_);
                    items_ << service;
                });
        QDBusConnection bus = Bus();
        bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher_.get());
        bus.registerService(kWatcherService);
    }
    void Stop() {
        watcher_.reset();
        QDBusConnection::disconnectFromBus("panel");
    }

    QThread thread_;
    mutable std::mutex mutex_;
    QStringList items_;
    std::unique_ptr<QObject> watcher_;
};

// A window shown by the icon's open command and hidden by its hide choice, as the main window is.
class Owner {
public:
    explicit Owner(TrayIcon& tray) {
        window.resize(200, 100);
        QObject::connect(&tray, &TrayIcon::CommandChosen, &window, [this](int command) {
            if (command == TrayIcon::kCommandOpen) {
                window.show();
                window.activateWindow();
            }
        });
        QObject::connect(&tray, &TrayIcon::HideChosen, &window, [this] { window.hide(); });
    }
    QWidget window;
};

std::filesystem::path TrayPictures(const test::TempDir& dir) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    for (const int id : {128, 141, 142}) {
        picture.save(
            QString::fromStdString((dir / ("tray_" + std::to_string(id) + ".png")).string()));
    }
    return dir.path();
}

TEST(TrayProtocol, APanelStartingLaterGetsTheItemAndActivateShowsAndHidesTheWindow) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    const test::TempDir dir;
    TrayIcon tray(TrayPictures(dir));
    Owner owner(tray);
    QWidget& window = owner.window;
    tray.SetCaptionFunction([](std::string_view key) { return std::string(key); });

    // Nothing shows an icon yet: the program goes on without one.
    EXPECT_FALSE(tray.CreateTrayIcon(&window, "Orvantix"));
    Panel panel;
    QTimer::singleShot(3000, [&] { panel.Start(); });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !panel.Items().isEmpty(); }))
        << "no item registered with the watcher that came 3 s after the program";
    EXPECT_TRUE(tray.Created());
    const QString item = panel.Items().front();

    panel.Activate(item);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return window.isVisible(); }));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return window.isActiveWindow(); }));
    panel.Activate(item);
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return !window.isVisible(); }));
}

// Each test runs in a process of its own (ctest): Qt chooses the kind of tray once per process.
TEST(TrayProtocol, ASingleClickOnAnXEmbedTrayIconShowsTheWindow) {
    const test::XEmbedTray xembed;
    ASSERT_TRUE(xembed.Runs()) << "run under xvfb-run";
    const test::TempDir dir;
    TrayIcon tray(TrayPictures(dir));
    Owner owner(tray);
    ASSERT_TRUE(tray.CreateTrayIcon(&owner.window, "Orvantix"));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return xembed.Icon() != 0; }));
    // Let the icon take its place in the tray before the pointer goes there.
    QTimer settle;
    settle.start(300);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return settle.remainingTime() < 50; }));

    const std::string click =
        "xdotool mousemove --window " + std::to_string(xembed.Icon()) + " 8 8 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return owner.window.isVisible(); }));
}

}  // namespace
}  // namespace orvantix::ui

#include "TrayProtocolTest.moc"
