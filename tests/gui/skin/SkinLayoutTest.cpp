/*
 * Checks how skin layout text is read: rectangle strings, generated button key names, and a
 * SkinLayout built over a small ini file with SCREEN, BUTTONINFO and BUTTONINFO2 sections. Keys or
 * files that are missing give the parking rectangle (1, 1, 1, 1). PlaceImageButton also disables a
 * button parked that way. Buttons get their geometry, image origin and pictures from the layout,
 * and plain controls are either sized or only moved.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <string>

#include "tests/gui/skin/SkinTestSupport.h"
#include "tests/unit/support/TempDir.h"
#include "ui/skin/ImageButton.h"
#include "ui/skin/SkinLayout.h"

namespace orvantix::skin {
namespace {

using test::CoordinatePicture;
using test::WriteFile;

struct RectCase {
    const char* text;
    QRect expected;
};

// Fields are read left to right. Leading spaces and a single plus sign are accepted. A field ends
// at its first non-digit, and after that every later field is 0. In " 7, 8,9 ,10" the space after
// 9 stops parsing, so the height is 0. An overflowing first field zeroes the whole rectangle,
// while large values in range are clamped to plus or minus 2^20 (2000000 becomes 1048576).
TEST(SkinRectTest, ReadsLikeTheWindowsScanner) {
    const RectCase cases[] = {
        {"100,50,40,20", QRect(100, 50, 40, 20)},
        {"1,1,1,1,x", QRect(1, 1, 1, 1)},
        {"5,6", QRect(5, 6, 0, 0)},
        {"", QRect(0, 0, 0, 0)},
        {"abc", QRect(0, 0, 0, 0)},
        {" 7, 8,9 ,10", QRect(7, 8, 9, 0)},
        {"+3,-4,5,6", QRect(3, -4, 5, 6)},
        {"+-3,4,5,6", QRect(0, 0, 0, 0)},
        {"12abc,5,5,5", QRect(12, 0, 0, 0)},
        {"99999999999999,2,3,4", QRect(0, 0, 0, 0)},
        {"2000000,-2000000,2000000,2000000", QRect(1 << 20, -(1 << 20), 1 << 20, 1 << 20)},
        {"1,2,3,", QRect(1, 2, 3, 0)},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseSkinRect(text), expected) << '"' << text << '"';
    }
}

TEST(SkinRectTest, KeyNamesFollowTheCatalogueIndexAndGKeyNumber) {
    // The index is written as three zero-padded uppercase hex digits: 0x1E gives "KEY_01E". G-key
    // numbers are written in decimal.
    EXPECT_EQ(KeyButtonName(0x1E), "KEY_01E");
    EXPECT_EQ(KeyButtonName(0xDB), "KEY_0DB");
    EXPECT_EQ(KeyButtonName(0), "KEY_000");
    EXPECT_EQ(GKeyButtonName(1), "FUNC_G1");
    EXPECT_EQ(GKeyButtonName(9), "FUNC_G9");
}

class SkinLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only KEY_01E, LEFT_ARROW and UP_ARROW_LEFT1 exist, so any other key reads as missing.
        WriteFile(file_,
                  "[SCREEN]\nMain=main_bg.png\nMask=main_mask.png\n"
                  "[BUTTONINFO]\nKEY_01E=100,50,40,20\nLEFT_ARROW=30,40,12,14\n"
                  "[BUTTONINFO2]\nUP_ARROW_LEFT1=200,210,12,14\n");
    }

    orvantix::test::TempDir dir_;
    // file_ is declared after dir_ because it is built from dir_, and members are initialised in
    // declaration order.
    std::filesystem::path file_ = dir_ / "Main.ini";
    SkinLayout layout_{file_};
    QWidget window_;
};

TEST_F(SkinLayoutTest, MissingKeysAndFilesReadAsTheParkingRectangle) {
    EXPECT_EQ(layout_.Rect(kButtonSection, "KEY_01E"), QRect(100, 50, 40, 20));
    EXPECT_EQ(layout_.Rect(kButtonSection, "NO_SUCH_KEY"), QRect(1, 1, 1, 1));
    // A file that does not exist gives the parking rectangle for every key, just like a missing
    // key.
    EXPECT_EQ(SkinLayout(dir_ / "absent.ini").Rect(kButtonSection, "KEY_01E"), QRect(1, 1, 1, 1));
}

TEST_F(SkinLayoutTest, ScreenValuesComeWithTheirDefault) {
    EXPECT_EQ(layout_.ScreenValue(kBackgroundKey), "main_bg.png");
    EXPECT_EQ(layout_.ScreenValue(kMaskKey), "main_mask.png");
    // kLinkKey is not in the SCREEN section, so the given default comes back unchanged.
    EXPECT_EQ(layout_.ScreenValue(kLinkKey, "https://fallback.example/"),
              "https://fallback.example/");
}

TEST_F(SkinLayoutTest, ImageButtonTakesItsRectangleAsOriginAndSharesThePictures) {
    const QPixmap normal = CoordinatePicture(1);
    const QPixmap pressed = CoordinatePicture(2);
    ImageButton button(&window_);
    layout_.PlaceImageButton(button, kButtonSection, "KEY_01E",
                             {normal, normal, pressed, pressed, pressed});

    EXPECT_EQ(button.geometry(), QRect(100, 50, 40, 20));
    EXPECT_EQ(button.ImageOrigin(), QPoint(100, 50));
    EXPECT_TRUE(button.isEnabled());
    // Equal cache keys show the button holds the very pixmaps passed in. The fifth, selected slot
    // holds the pressed picture.
    EXPECT_EQ(button.Pictures().normal.cacheKey(), normal.cacheKey());
    EXPECT_EQ(button.Pictures().selected.cacheKey(), pressed.cacheKey());
}

TEST_F(SkinLayoutTest, ImageButtonWithMissingKeyIsParkedAndDisabled) {
    ImageButton button(&window_);
    // Key 0x1F is not in the file, so both geometry and origin are parked and the button is
    // disabled.
    layout_.PlaceImageButton(button, kButtonSection, KeyButtonName(0x1F),
                             ButtonPictures::Single(CoordinatePicture(1)));

    EXPECT_EQ(button.geometry(), QRect(1, 1, 1, 1));
    EXPECT_EQ(button.ImageOrigin(), QPoint(1, 1));
    EXPECT_FALSE(button.isEnabled());
}

TEST_F(SkinLayoutTest, ImageButtonWithSeparateOriginShowsOnePictureInEverySlot) {
    const QPixmap arrow = CoordinatePicture(7);
    ImageButton button(&window_);
    layout_.PlaceImageButton(button, kButtonSection, "LEFT_ARROW", kOriginSection, "UP_ARROW_LEFT1",
                             arrow);

    EXPECT_EQ(button.geometry(), QRect(30, 40, 12, 14));
    // The geometry comes from the BUTTONINFO rectangle and the origin from the top-left of the
    // BUTTONINFO2 rectangle. The one pixmap fills all five slots.
    EXPECT_EQ(button.ImageOrigin(), QPoint(200, 210));
    for (const auto state : {ButtonState::Disabled, ButtonState::Pressed, ButtonState::Hover,
                             ButtonState::Selected, ButtonState::Normal}) {
        EXPECT_EQ(button.Pictures().For(state).cacheKey(), arrow.cacheKey());
    }
}

TEST_F(SkinLayoutTest, PlaceControlSizesWhilePositionControlKeepsTheSize) {
    QLabel placed(&window_);
    QLabel positioned(&window_);
    positioned.resize(33, 11);

    layout_.PlaceControl(placed, kButtonSection, "KEY_01E");
    layout_.PositionControl(positioned, kButtonSection, "KEY_01E");

    EXPECT_EQ(placed.geometry(), QRect(100, 50, 40, 20));
    // PositionControl moves the label to the rectangle's top-left but keeps its own 33 by 11 size.
    EXPECT_EQ(positioned.geometry(), QRect(100, 50, 33, 11));
}

}  // namespace
}  // namespace orvantix::skin
