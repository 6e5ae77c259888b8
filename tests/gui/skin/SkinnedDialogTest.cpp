/*
 * Exercises SkinnedDialog against a small skin written into a temporary folder: a 120 by 80
 * background, a mask whose four 10-pixel corners are white, an undecodable file, and a Main.ini
 * built by WriteSkin. Each test constructs the dialog from the skin file and its folder. It then
 * checks what the dialog reads (size, shape, button rectangles, painted pixels), when it holds its
 * decoded pictures, which broken skins it rejects, and how left-button drags move it.
 * SkinPicturePath is checked on its own for how it maps picture names into the skin folder.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <string>

#include "tests/gui/skin/SkinTestSupport.h"
#include "tests/unit/support/TempDir.h"
#include "ui/skin/SkinnedDialog.h"

namespace orvantix::skin {
namespace {

using test::WriteFile;
using test::WritePicture;

constexpr int kWidth = 120;
constexpr int kHeight = 80;
constexpr int kCorner = 10;

QImage Background() {
    return test::CoordinateImage(5).copy(0, 0, kWidth, kHeight);
}

// The window without its four corners.
QImage CornerMask() {
    // Black everywhere except the four kCorner squares; the first test expects those white squares
    // to fall outside the dialog's shape.
    QImage mask(kWidth, kHeight, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(kWidth - kCorner, 0), QPoint(0, kHeight - kCorner),
          QPoint(kWidth - kCorner, kHeight - kCorner)}) {
        painter.fillRect(QRect(corner, QSize(kCorner, kCorner)), Qt::white);
    }
    return mask;
}

class SkinnedDialogTest : public ::testing::Test {
protected:
    // Every test starts from a skin that loads; a test that needs a broken skin rewrites only
    // Main.ini through WriteSkin, and the pictures stay in place.
    void SetUp() override {
        WritePicture(folder_ / "bg.png", Background());
        WritePicture(folder_ / "mask.png", CornerMask());
        WriteFile(folder_ / "garbage.png", "not a picture");
        WriteSkin("Main=bg.png\nMask=mask.png\n");
    }

    void WriteSkin(const std::string& screen) {
        // The [SCREEN] lines come from the caller, and the file always ends with one button,
        // CONTROL_OK, at x 5, y 5, width 20, height 10, which the first test reads back.
        WriteFile(skinFile_, "[SCREEN]\n" + screen + "[BUTTONINFO]\nCONTROL_OK=5,5,20,10\n");
    }

    orvantix::test::TempDir dir_;
    // folder_ and skinFile_ are built from dir_ in their initialisers, so dir_ must stay declared
    // before them.
    std::filesystem::path folder_ = dir_ / "Skins";
    std::filesystem::path skinFile_ = folder_ / "Main.ini";
};

TEST_F(SkinnedDialogTest, TakesSizeShapeAndLooksFromTheSkin) {
    SkinnedDialog dialog(skinFile_, folder_);

    EXPECT_TRUE(dialog.SkinLoaded());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(dialog.Layout().Rect(kButtonSection, "CONTROL_OK"), QRect(5, 5, 20, 10));

    const QRegion expectedShape =
        QRegion(0, 0, kWidth, kHeight)
            .subtracted(QRegion(0, 0, kCorner, kCorner))
            .subtracted(QRegion(kWidth - kCorner, 0, kCorner, kCorner))
            .subtracted(QRegion(0, kHeight - kCorner, kCorner, kCorner))
            .subtracted(QRegion(kWidth - kCorner, kHeight - kCorner, kCorner, kCorner));
    // Two regions are equal exactly when their symmetric difference is empty, so this passes only
    // if the mask is the full rectangle minus the four corners.
    EXPECT_TRUE(dialog.mask().xored(expectedShape).isEmpty());

    const QImage painted = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, Background());
}

TEST_F(SkinnedDialogTest, HoldsItsPicturesOnlyWhileItCanBeSeen) {
    SkinnedDialog dialog(skinFile_, folder_);
    // Construction loads the skin but decodes no picture; only showing and painting does.
    EXPECT_FALSE(dialog.PicturesLoaded());
    EXPECT_TRUE(dialog.Background().isNull());

    dialog.show();
    EXPECT_EQ(dialog.grab().toImage().convertToFormat(QImage::Format_RGB32), Background());
    EXPECT_TRUE(dialog.PicturesLoaded());

    // Calls hide, then showMinimized, through member pointers; after each, the pictures must be
    // dropped and must come back once the dialog is shown normally and grabbed again.
    for (const auto leave : {&QWidget::hide, &QWidget::showMinimized}) {
        (dialog.*leave)();
        EXPECT_FALSE(dialog.PicturesLoaded());
        EXPECT_TRUE(dialog.Background().isNull());
        dialog.showNormal();
        EXPECT_EQ(dialog.grab().toImage().convertToFormat(QImage::Format_RGB32), Background());
    }

    // Released for good, the window paints nothing and decodes nothing again.
    dialog.ReleasePictures();
    dialog.grab();
    EXPECT_FALSE(dialog.PicturesLoaded());
    EXPECT_TRUE(dialog.Background().isNull());
}

TEST_F(SkinnedDialogTest, MissingOrBrokenPicturesAreReported) {
    const char* screens[] = {
        "Mask=mask.png\n",
        "Main=absent.png\nMask=mask.png\n",
        "Main=bg.png\n",
        "Main=bg.png\nMask=absent.png\n",
        "Main=garbage.png\nMask=mask.png\n",
        "Main=bg.png\nMask=garbage.png\n",
    };
    for (const char* screen : screens) {
        WriteSkin(screen);
        // The screens in turn lack a picture, name an absent file, or name garbage.png, first for
        // Main and then for Mask; a temporary dialog must report the skin unloaded for every one.
        EXPECT_FALSE(SkinnedDialog(skinFile_, folder_).SkinLoaded()) << screen;
    }
}

TEST(SkinPicturePathTest, NamesStayInsideTheSkinFolder) {
    const std::filesystem::path folder = "/opt/orvantix/Skins";
    EXPECT_EQ(SkinPicturePath(folder, "main_bg.jpg"), folder / "main_bg.jpg");
    // Backslashes become separators and a leading slash is dropped, so "/etc/main_bg.jpg" lands
    // under the skin folder rather than at the root.
    EXPECT_EQ(SkinPicturePath(folder, "Keys\\main_bg.jpg"), folder / "Keys/main_bg.jpg");
    EXPECT_EQ(SkinPicturePath(folder, "/etc/main_bg.jpg"), folder / "etc/main_bg.jpg");
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint local, QPoint global,
               Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, local, global, global, button, held, Qt::NoModifier);
    // sendEvent delivers the event at once, so the dialog's position can be checked right after
    // the call.
    QCoreApplication::sendEvent(&widget, &event);
}

TEST_F(SkinnedDialogTest, DraggingTheBackgroundWithTheLeftButtonMovesTheWindow) {
    SkinnedDialog dialog(skinFile_, folder_);
    dialog.show();
    dialog.move(100, 100);
    ASSERT_EQ(dialog.pos(), QPoint(100, 100));

    SendMouse(dialog, QEvent::MouseButtonPress, {30, 20}, {130, 120}, Qt::LeftButton,
              Qt::LeftButton);
    // The press at global (130,120) and the move to (160,140) give a delta of (30,20), which moves
    // the window from (100,100) to (130,120).
    SendMouse(dialog, QEvent::MouseMove, {30, 20}, {160, 140}, Qt::NoButton, Qt::LeftButton);
    SendMouse(dialog, QEvent::MouseButtonRelease, {30, 20}, {160, 140}, Qt::LeftButton,
              Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(130, 120));

    // Released, and with the right button, the window stays put.
    SendMouse(dialog, QEvent::MouseMove, {30, 20}, {200, 200}, Qt::NoButton, Qt::NoButton);
    SendMouse(dialog, QEvent::MouseButtonPress, {30, 20}, {200, 200}, Qt::RightButton,
              Qt::RightButton);
    // This move covers (50,50) with only the right button held, which would shift the window if a
    // right drag moved it.
    SendMouse(dialog, QEvent::MouseMove, {30, 20}, {250, 250}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(dialog.pos(), QPoint(130, 120));
}

}  // namespace
}  // namespace orvantix::skin
