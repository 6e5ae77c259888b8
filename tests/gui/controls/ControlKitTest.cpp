// The skinned control kit: what each control reports for what the user does, and what it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <memory>
#include <vector>

#include "ui/controls/BitmapSlider.h"
#include "ui/controls/ColourPickers.h"
#include "ui/controls/PictureToggle.h"

namespace orvantix::ui::controls {
namespace {

// Shared by the slider and its faces, so each face covers the whole widget.
constexpr QSize kSliderSize{164, 28};

// Face n is filled with red n * 40, for example face 4 is (160, 0, 0), so one sampled pixel tells
// which face is shown.
std::vector<QPixmap> NumberedFaces(int count) {
    std::vector<QPixmap> faces;
    for (int n = 0; n < count; ++n) {
        QPixmap face(kSliderSize);
        face.fill(QColor(n * 40, 0, 0));
        faces.push_back(face);
    }
    return faces;
}

// The press and the release carry LeftButton while a move carries NoButton; held gives the buttons
// down during the event. The event is delivered synchronously at y = 10.
void Mouse(QWidget& widget, QEvent::Type type, int x, Qt::MouseButtons held) {
    const QPointF at(x, 10);
    QMouseEvent event(type, at, widget.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Every position `slider` reports from now on.
std::shared_ptr<std::vector<int>> Reports(BitmapSlider& slider) {
    // The vector is held by a shared_ptr, so the connected lambda keeps it alive for as long as
    // the slider's connection lasts.
    auto reported = std::make_shared<std::vector<int>>();
    QObject::connect(&slider, &BitmapSlider::PositionChanged,
                     [reported](int position) { reported->push_back(position); });
    return reported;
}

TEST(BitmapSlider, ADragReportsEachNewPositionOnceAndShowsItsFace) {
    BitmapSlider slider(4);
    slider.resize(kSliderSize);
    slider.SetFaces(NumberedFaces(5));
    const auto reported = Reports(slider);

    // Moves in 7-pixel steps pass each position many times, yet each change is reported once.
    // Position 0 at the start is never reported, and the release at the right edge does not repeat
    // 4.
    Mouse(slider, QEvent::MouseButtonPress, 0, Qt::LeftButton);
    for (int x = 0; x < kSliderSize.width(); x += 7) {
        Mouse(slider, QEvent::MouseMove, x, Qt::LeftButton);
    }
    Mouse(slider, QEvent::MouseButtonRelease, kSliderSize.width() - 1, Qt::NoButton);
    EXPECT_EQ(*reported, (std::vector<int>{1, 2, 3, 4}));
    // (160, 0, 0) is face 4, the position reached at the end of the drag.
    EXPECT_EQ(slider.grab().toImage().pixelColor(5, 5), QColor(160, 0, 0));

    // Moving without the button held, and positions set by the program, report nothing.
    reported->clear();
    Mouse(slider, QEvent::MouseMove, 0, Qt::NoButton);
    slider.SetPosition(2);
    EXPECT_TRUE(reported->empty());
    // (80, 0, 0) is face 2, so SetPosition changes the face without a report.
    EXPECT_EQ(slider.grab().toImage().pixelColor(5, 5), QColor(80, 0, 0));
}

TEST(BitmapSlider, KeysAndTheWheelMoveWithinTheRange) {
    BitmapSlider slider(4);
    slider.resize(kSliderSize);
    const auto reported = Reports(slider);
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    // Traced from 0: Right gives 1 and PageUp gives the top, 4. Up at 4 changes nothing and
    // reports nothing. Home gives 0 and Left at 0 reports nothing. Two wheel notches up then give
    // 2, which yields the reports {1, 4, 0, 2}.
    press(Qt::Key_Right);
    press(Qt::Key_PageUp);
    press(Qt::Key_Up);
    press(Qt::Key_Home);
    press(Qt::Key_Left);
    // The angle delta is two notches' worth, twice DefaultDeltasPerStep.
    QWheelEvent wheel(QPointF(5, 5), slider.mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, 2 * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(*reported, (std::vector<int>{1, 4, 0, 2}));
    EXPECT_EQ(slider.Position(), 2);
}

TEST(PictureToggle, ShowsTheReleasedOrPressedPictureAndReportsClicks) {
    QPixmap released(24, 24);
    released.fill(Qt::gray);
    QPixmap pressed(24, 24);
    pressed.fill(Qt::green);
    PictureToggle toggle;
    toggle.resize(24, 24);
    toggle.SetPictures(released, pressed);
    int clicks = 0;
    QObject::connect(&toggle, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_EQ(toggle.grab().toImage().pixelColor(3, 3), QColor(Qt::gray));
    // A click emits clicked but leaves Pressed false; only SetPressed switches the picture to
    // green.
    toggle.click();
    EXPECT_EQ(clicks, 1);
    // The owner decides what a click means.
    EXPECT_FALSE(toggle.Pressed());
    toggle.SetPressed(true);
    EXPECT_EQ(toggle.grab().toImage().pixelColor(3, 3), QColor(Qt::green));
}

TEST(ColourButton, APaletteEntryTheAutomaticEntryOrTheOtherDialogChooseTheColour) {
    ColourButton button;
    button.resize(100, 28);
    button.SetAutomaticColour(Qt::white);
    button.SetTexts("Automatic", "Other...");
    std::optional<QColor> other = QColor(1, 2, 3);
    // The chooser returns `other` by reference, so resetting it later makes the dialog appear
    // cancelled.
    button.SetOtherChooser([&](QWidget*, const QColor&) { return other; });
    std::vector<QColor> chosen;
    QObject::connect(&button, &ColourButton::ColourChosen,
                     [&](const QColor& colour) { chosen.push_back(colour); });

    button.click();
    ColourPalette* palette = button.OpenedPalette();
    ASSERT_NE(palette, nullptr);
    // Every palette entry is a QToolButton child, one per StandardPalette colour, so index 16
    // picks the seventeenth colour.
    const QList<QToolButton*> swatches = palette->findChildren<QToolButton*>();
    ASSERT_EQ(swatches.size(), static_cast<qsizetype>(StandardPalette().size()));
    swatches[16]->click();
    EXPECT_EQ(button.Colour(), StandardPalette()[16]);
    // Choosing a swatch closes the palette, so each later choice reopens it through OpenPalette.
    EXPECT_EQ(button.OpenedPalette(), nullptr);

    button.OpenPalette()->findChild<QPushButton*>("automatic")->click();
    EXPECT_EQ(button.Colour(), QColor(Qt::white));
    button.OpenPalette()->findChild<QPushButton*>("other")->click();
    EXPECT_EQ(button.Colour(), QColor(1, 2, 3));
    // A cancelled dialog changes nothing.
    other.reset();
    button.OpenPalette()->findChild<QPushButton*>("other")->click();
    EXPECT_EQ(button.Colour(), QColor(1, 2, 3));

    // The cancelled dialog adds nothing, so three choices were reported. The sampled pixel near
    // the button's centre shows the last colour.
    EXPECT_EQ(chosen, (std::vector<QColor>{StandardPalette()[16], Qt::white, QColor(1, 2, 3)}));
    EXPECT_EQ(button.grab().toImage().pixelColor(50, 14), QColor(1, 2, 3));
}

TEST(ColourList, EntriesAreSwatchesAndTheSelectionSurvivesNewColours) {
    ColourList list;
    list.resize(164, 28);
    // Entries carry no text, only an icon filled with their colour.
    list.SetColours({Qt::red, Qt::green, Qt::blue});
    EXPECT_EQ(list.count(), 3);
    EXPECT_TRUE(list.itemText(1).isEmpty());
    EXPECT_EQ(list.itemIcon(1).pixmap(list.iconSize()).toImage().pixelColor(5, 5),
              QColor(Qt::green));
    list.setCurrentIndex(2);
    // Current index 2 survives a new, longer list and now names yellow. An index past the end
    // gives an invalid QColor.
    list.SetColours({Qt::black, Qt::white, Qt::yellow, Qt::cyan});
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(list.ColourAt(2), QColor(Qt::yellow));
    EXPECT_FALSE(list.ColourAt(7).isValid());
}

}  // namespace
}  // namespace orvantix::ui::controls
