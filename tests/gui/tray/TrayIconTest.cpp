/*
 * Tests TrayIcon against a fake platform that records each call it receives as a line of text, so
 * every test compares the calls made with the list it expects. The fixture writes three pictures
 * whose widths encode their ids, builds the icon over them, and keeps a raw pointer to the fake,
 * which the icon owns after the move. Tests drive creation, picture changes, tool tips, the menu
 * and clicks, and use CheckTrayHost to make the tray disappear and return. Commands are read
 * through a signal log. The last test uses the real platform on the offscreen desktop.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/support/GuiWait.h"
#include "tests/unit/support/TempDir.h"
#include "ui/tray/TrayIcon.h"

namespace orvantix::ui {
namespace {

using device::TrayPictureMode;
using Calls = std::vector<std::string>;

// Each test picture is as wide as its id less 100, so a call names the picture it was given.
constexpr int kPictureIdOffset = 100;

// Records every platform call in order as text: "show", "hide", "icon 141", "tip <text>".
class FakeTray : public TrayPlatform {
public:
    bool available = true;
    QMenu* menu = nullptr;
    std::function<void(Click)> click;
    // Atomic because Record may run on whatever thread calls the icon; the worker test reads it
    // afterwards on the main thread.
    std::atomic<bool> calledOffMainThread = false;

    bool IsAvailable() const override { return available; }
    void Show() override { Record("show"); }
    void Hide() override { Record("hide"); }
    void SetIcon(const QIcon& icon) override {
        // Turns the width back into the picture id: tray_141.png is 41 pixels wide, and 41 + 100
        // gives "icon 141".
        Record(icon.isNull() ? "icon none"
                             : "icon " + std::to_string(icon.availableSizes().front().width() +
                                                        kPictureIdOffset));
    }
    void SetToolTip(const QString& text) override { Record("tip " + text.toStdString()); }
    void SetContextMenu(QMenu* contextMenu) override { menu = contextMenu; }
    void SetClickAction(std::function<void(Click)> action) override { click = std::move(action); }

    // The calls since the last look.
    Calls Take() { return std::exchange(calls_, {}); }

private:
    void Record(std::string call) {
        // Compares the calling thread with the application's thread. Calls made from a worker are
        // still recorded, so the test sees the mistake instead of missing it.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            calledOffMainThread = true;
        }
        calls_.push_back(std::move(call));
    }

    Calls calls_;
};

class TrayIconTest : public testing::Test {
protected:
    TrayIconTest() {
        // Fills a fresh temporary directory per test, so a test that deletes a picture does not
        // affect the others.
        const std::filesystem::path skins = dir_ / "Skins";
        std::filesystem::create_directories(skins);
        for (const int id : {128, 141, 142}) {
            // Ids 128, 141 and 142 give widths 28, 41 and 42. The height of 16 is the same for
            // all, so only the width tells the pictures apart.
            QImage picture(id - kPictureIdOffset, 16, QImage::Format_ARGB32);
            picture.fill(Qt::darkCyan);
            picture.save(
                QString::fromStdString((skins / ("tray_" + std::to_string(id) + ".png")).string()));
        }
        auto fake = std::make_unique<FakeTray>();
        // Taken before the move. It stays valid as long as icon_ holds the fake.
        tray_ = fake.get();
        icon_ = std::make_unique<TrayIcon>(skins, std::move(fake));
    }

    bool Create(const std::string& toolTip = "Orvantix keyboard") {
        return icon_->CreateTrayIcon(&owner_, toolTip);
    }

    // Members are destroyed in reverse order: icon_ goes first, before the owner widget and before
    // the directory its pictures came from.
    test::TempDir dir_;
    QWidget owner_;
    FakeTray* tray_ = nullptr;
    std::unique_ptr<TrayIcon> icon_;
};

// The commands the icon gives, in order.
class CommandLog {
public:
    explicit CommandLog(TrayIcon& icon) {
        // context_ is the receiver, so the connection ends with the log and the lambda never
        // writes through a dangling this.
        QObject::connect(&icon, &TrayIcon::CommandChosen, &context_,
                         [this](int command) { chosen.push_back(command); });
    }
    std::vector<int> chosen;

private:
    QObject context_;
};

TEST_F(TrayIconTest, CreationShowsThePresencePictureWithTheToolTip) {
    ASSERT_TRUE(Create());
    EXPECT_TRUE(icon_->Created());
    EXPECT_EQ(icon_->Id(), 140);
    EXPECT_EQ(icon_->CurrentPicture(), 128);
    // Creation sets the picture, then the tip, and only then shows the icon; the tool tip test
    // relies on the tip being the second call.
    EXPECT_EQ(tray_->Take(), (Calls{"icon 128", "tip Orvantix keyboard", "show"}));
}

TEST_F(TrayIconTest, PictureFollowsPresenceAndIndicatorAndSkipsTheCurrentOne) {
    ASSERT_TRUE(Create());
    tray_->Take();
    struct Step {
        TrayPictureMode mode;
        int id;
        Calls calls;
    };
    // As the table expects: under Presence an id of 0 keeps the last presence picture, and asking
    // for the picture already shown records nothing. Under Indicator the id is ignored and picture
    // 142 is shown. Presence ids given while the indicator is shown are stored but not drawn.
    const Step steps[] = {
        {TrayPictureMode::Presence, 128, {}},
        {TrayPictureMode::Presence, 141, {"icon 141"}},
        {TrayPictureMode::Presence, 141, {}},
        {TrayPictureMode::Presence, 0, {}},
        {TrayPictureMode::Indicator, 0, {"icon 142"}},
        {TrayPictureMode::Indicator, 77, {}},
        {TrayPictureMode::Presence, 0, {"icon 141"}},
        // Presence changes during the indicator are what it goes back to.
        {TrayPictureMode::Indicator, 0, {"icon 142"}},
        {TrayPictureMode::Presence, 128, {"icon 128"}},
        {TrayPictureMode::Indicator, 0, {"icon 142"}},
        {TrayPictureMode::Presence, 0, {"icon 128"}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // Names the failing step by its index in the table.
        SCOPED_TRACE(i);
        icon_->SetTrayPicture(steps[i].mode, steps[i].id);
        EXPECT_EQ(tray_->Take(), steps[i].calls);
    }
}

TEST_F(TrayIconTest, PictureChangesFromWorkersArriveOnTheGuiThreadInOrder) {
    ASSERT_TRUE(Create());
    tray_->Take();
    std::thread worker([this] {
        icon_->SetTrayPicture(TrayPictureMode::Presence, 141);
        icon_->SetTrayPicture(TrayPictureMode::Indicator, 0);
        icon_->SetTrayPicture(TrayPictureMode::Presence, 0);
    });
    // Joined first, so all three changes are already queued before the loop starts running events.
    worker.join();
    Calls calls;
    // The calls may arrive over several passes of the loop, so they are gathered across Take calls
    // until three are in.
    ASSERT_TRUE(test::ProcessEventsUntil([&] {
        for (std::string& call : tray_->Take()) {
            calls.push_back(std::move(call));
        }
        return calls.size() >= 3;
    }));
    EXPECT_EQ(calls, (Calls{"icon 141", "icon 142", "icon 141"}));
    EXPECT_FALSE(tray_->calledOffMainThread);
}

TEST_F(TrayIconTest, PresenceReportedBeforeCreationIsTheFirstPicture) {
    icon_->SetTrayPicture(TrayPictureMode::Presence, 141);
    icon_->SetTrayPicture(TrayPictureMode::Indicator, 0);
    // Before creation nothing reaches the platform. Only the presence picture is kept for later;
    // the indicator request is not.
    EXPECT_TRUE(tray_->Take().empty());
    ASSERT_TRUE(Create());
    EXPECT_EQ(tray_->Take().front(), "icon 141");
}

TEST_F(TrayIconTest, MissingPictureFileGivesAnEmptyIcon) {
    std::filesystem::remove(dir_ / "Skins" / "tray_142.png");
    ASSERT_TRUE(Create());
    tray_->Take();
    // The indicator's file was removed before creation, so the platform is handed a null icon
    // rather than nothing.
    icon_->SetTrayPicture(TrayPictureMode::Indicator, 0);
    EXPECT_EQ(tray_->Take(), Calls{"icon none"});
}

TEST_F(TrayIconTest, LongToolTipsAreCutTo127Characters) {
    // Four UTF-8 bytes, so SCOPED_TRACE shows byte counts. With 125 'a' the tip is 127 UTF-16
    // units and fits; with 126 'a' it would be 128 units.
    const std::string smile = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    struct Case {
        std::string toolTip;
        std::string shown;
    };
    const Case cases[] = {
        {std::string(127, 'a'), std::string(127, 'a')},
        {std::string(200, 'a'), std::string(127, 'a')},
        {std::string(125, 'a') + smile, std::string(125, 'a') + smile},
        // The pair would straddle the cut: it goes whole.
        {std::string(126, 'a') + smile, std::string(126, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolTip.size());
        // Builds a new icon and fake for each case, so every tip is the one given at creation.
        auto fake = std::make_unique<FakeTray>();
        FakeTray* tray = fake.get();
        TrayIcon icon(dir_ / "Skins", std::move(fake));
        ASSERT_TRUE(icon.CreateTrayIcon(&owner_, c.toolTip));
        // Index 1 is the tip, because creation records icon, tip, show.
        EXPECT_EQ(tray->Take().at(1), "tip " + c.shown);
    }
}

TEST_F(TrayIconTest, MenuIsCaptionedEveryTimeItOpensAndTheFirstItemIsTheDefault) {
    int opened = 0;
    // The caption carries the current value of opened, so each text shows which captioning pass
    // wrote it.
    icon_->SetCaptionFunction(
        [&](std::string_view key) { return std::string(key) + "/" + std::to_string(opened); });
    ASSERT_TRUE(Create());
    QMenu* menu = icon_->Menu();
    ASSERT_EQ(tray_->menu, menu);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->defaultAction(), menu->actions().front());
    // Captioned from the start: some trays show the menu without asking first.
    EXPECT_EQ(menu->actions().front()->text(), "MENU_11/0");

    for (opened = 1; opened <= 2; ++opened) {
        // Emitted by hand, since the offscreen desktop never opens the menu.
        emit menu->aboutToShow();
        QStringList captions;
        for (const QAction* action : menu->actions()) {
            captions << action->text();
        }
        const QString n = QString::number(opened);
        EXPECT_EQ(captions, (QStringList{"MENU_11/" + n, "MENU_22/" + n, "MENU_START_AT_LOGIN/" + n,
                                         "MENU_33/" + n}));
    }
}

TEST_F(TrayIconTest, MenuItemsAndDoubleClickGiveTheirCommands) {
    ASSERT_TRUE(Create());
    const CommandLog commands(*icon_);
    // Triggers the four items in menu order; their commands are the first four expected numbers.
    for (QAction* action : icon_->Menu()->actions()) {
        action->trigger();
    }
    tray_->click(TrayPlatform::Click::Double);
    tray_->click(TrayPlatform::Click::Single);
    // While the owner is not active, a double click and a single click both give the same command
    // as the first menu item.
    EXPECT_EQ(commands.chosen, (std::vector<int>{32771, 32773, 32780, 32774, 32771, 32771}));
}

// The check follows the desktop's autostart entry whenever the menu is captioned, whoever
// changed it.
TEST_F(TrayIconTest, StartAtLoginIsCheckedWhileTheSessionStartsTheProgram) {
    bool starts = false;
    icon_->SetStartAtLoginQuery([&] { return starts; });
    ASSERT_TRUE(Create());
    // The third item, whose caption key is MENU_START_AT_LOGIN.
    QAction* item = icon_->Menu()->actions().at(2);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    // Changed without using the menu. The next captioning must ask the query again to see it.
    starts = true;
    emit icon_->Menu()->aboutToShow();
    EXPECT_TRUE(item->isChecked());
}

TEST_F(TrayIconTest, WithoutAnOwnerNothingIsCreatedAndLaterCallsDoNothing) {
    // A null owner is refused. Every call after that must leave both the platform and the command
    // log untouched.
    EXPECT_FALSE(icon_->CreateTrayIcon(nullptr, "tip"));
    const CommandLog commands(*icon_);
    icon_->SetTrayPicture(TrayPictureMode::Presence, 141);
    tray_->click(TrayPlatform::Click::Double);
    icon_->CheckTrayHost();
    icon_->RemoveTrayIcon();
    EXPECT_TRUE(tray_->Take().empty());
    EXPECT_TRUE(commands.chosen.empty());
}

// At login the panel often starts after the program: the icon comes as soon as a tray does,
// with the picture the keyboard's presence asked for meanwhile.
TEST_F(TrayIconTest, ATrayThatStartsLaterGetsTheIcon) {
    tray_->available = false;
    EXPECT_FALSE(Create());
    EXPECT_FALSE(icon_->Created());
    icon_->SetTrayPicture(TrayPictureMode::Presence, 141);
    icon_->CheckTrayHost();
    // While no tray exists, the picture is remembered but nothing is sent to the platform.
    EXPECT_TRUE(tray_->Take().empty());

    int arrived = 0;
    QObject::connect(icon_.get(), &TrayIcon::TrayArrived, [&] { ++arrived; });
    tray_->available = true;
    icon_->CheckTrayHost();
    EXPECT_TRUE(icon_->Created());
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(tray_->Take(), (Calls{"icon 141", "tip Orvantix keyboard", "show"}));
    // A check while the icon already exists does not announce the tray again.
    icon_->CheckTrayHost();
    EXPECT_EQ(arrived, 1);

    // Removed for good before a tray came: none is awaited any more.
    icon_->RemoveTrayIcon();
    tray_->Take();
    // A tray that vanishes and returns after a removal does not bring the icon back.
    tray_->available = false;
    icon_->CheckTrayHost();
    tray_->available = true;
    icon_->CheckTrayHost();
    EXPECT_FALSE(icon_->Created());
}

// A click on a panel's icon shows the window, and puts it away when it is shown and active.
TEST_F(TrayIconTest, ASingleClickShowsTheWindowOrHidesItWhenItIsActive) {
    ASSERT_TRUE(Create());
    const CommandLog commands(*icon_);
    int hides = 0;
    QObject::connect(icon_.get(), &TrayIcon::HideChosen, [&] { ++hides; });
    tray_->click(TrayPlatform::Click::Single);
    EXPECT_EQ(commands.chosen, (std::vector<int>{32771}));
    EXPECT_EQ(hides, 0);

    owner_.show();
    owner_.activateWindow();
    // Activation reaches the widget through events, so the test waits until the window reports
    // itself active.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return owner_.isActiveWindow(); }));
    tray_->click(TrayPlatform::Click::Single);
    EXPECT_EQ(hides, 1);
    // A double click opens the window even while it is active; only a single click hides it.
    tray_->click(TrayPlatform::Click::Double);
    EXPECT_EQ(commands.chosen, (std::vector<int>{32771, 32771}));
}

TEST_F(TrayIconTest, ComesBackWithItsPictureAndToolTipWhenTheTrayReturns) {
    ASSERT_TRUE(Create("tip"));
    icon_->SetTrayPicture(TrayPictureMode::Presence, 141);
    tray_->Take();
    // With the tray present and the icon shown, a check changes nothing.
    icon_->CheckTrayHost();
    EXPECT_TRUE(tray_->Take().empty());

    tray_->available = false;
    icon_->CheckTrayHost();
    // While the tray is gone, picture changes still go to the platform.
    icon_->SetTrayPicture(TrayPictureMode::Indicator, 0);
    EXPECT_EQ(tray_->Take(), Calls{"icon 142"});
    tray_->available = true;
    icon_->CheckTrayHost();
    // When the tray returns, the icon is hidden, then fully set up again with the latest picture
    // and tip, then shown.
    EXPECT_EQ(tray_->Take(), (Calls{"hide", "icon 142", "tip tip", "show"}));
    icon_->CheckTrayHost();
    EXPECT_TRUE(tray_->Take().empty());
}

TEST_F(TrayIconTest, RemovedIconStaysAwayAndForgetsItsPicture) {
    ASSERT_TRUE(Create());
    tray_->Take();
    icon_->RemoveTrayIcon();
    EXPECT_EQ(tray_->Take(), Calls{"hide"});
    EXPECT_FALSE(icon_->Created());
    // Removal also drops the picture, so CurrentPicture reads 0.
    EXPECT_EQ(icon_->CurrentPicture(), 0);
    // A second removal and any later picture changes or tray checks record nothing.
    icon_->RemoveTrayIcon();
    icon_->SetTrayPicture(TrayPictureMode::Presence, 141);
    tray_->available = false;
    icon_->CheckTrayHost();
    tray_->available = true;
    icon_->CheckTrayHost();
    EXPECT_TRUE(tray_->Take().empty());
}

// The real tray: the offscreen desktop of the tests has none, so the window shows itself.
TEST(SystemTray, WithoutATrayOnTheDesktopCreationFails) {
    const test::TempDir dir;
    QWidget owner;
    // Built with only a directory, so the icon uses the desktop's own tray. The directory holds no
    // pictures.
    TrayIcon icon(dir.path());
    EXPECT_FALSE(icon.CreateTrayIcon(&owner, "tip"));
    // The test only requires that these calls return after a failed creation.
    icon.SetTrayPicture(TrayPictureMode::Presence, 141);
    icon.RemoveTrayIcon();
}

}  // namespace
}  // namespace orvantix::ui
