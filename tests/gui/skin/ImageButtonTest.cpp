/*
 * Checks how ImageButton draws its face: which block of which state picture it shows, and how
 * text, swatches, colour marks and hover change it. Every picture colours pixel (x, y) as (x, y,
 * tag), so any block grabbed from the button shows both where it was cut from and which picture it
 * came from. Each test builds a fresh Subject, sets state through Apply or the button's setters,
 * and then compares the grabbed face pixel by pixel. The state precedence is tested once, through
 * the shared kStateCases table, for both the picture and the text colour.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>
#include <optional>

#include "tests/gui/skin/SkinTestSupport.h"
#include "ui/skin/ImageButton.h"

namespace orvantix::skin {
namespace {

using test::CoordinatePicture;
using test::CoordinatePixel;

// Blue channel of each picture; the text colours below all have more blue than any of these.
constexpr int kNormalTag = 10;
constexpr int kHoverTag = 20;
constexpr int kPressedTag = 30;
constexpr int kDisabledTag = 40;
constexpr int kSelectedTag = 50;
constexpr int kFirstOverrideTag = 60;
// The two override tags differ from all five state tags, so a face cut from an override picture
// can never pass for a state picture.
constexpr int kSecondOverrideTag = 70;

// The same rectangle is used as the button geometry and, through its top-left, as the image
// origin. The face tests rely on both.
const QRect kButtonRect(100, 50, 40, 20);

// The slots are in aggregate order: normal, hover, pressed, disabled, selected. Each slot gets its
// own tag.
ButtonPictures StatePictures() {
    return {CoordinatePicture(kNormalTag), CoordinatePicture(kHoverTag),
            CoordinatePicture(kPressedTag), CoordinatePicture(kDisabledTag),
            CoordinatePicture(kSelectedTag)};
}

// StateColours is indexed by a ButtonState cast to size_t. The five colours are all different, so
// counting the pixels of each colour shows which state's colour the text used.
const StateColours kTextColours = {QColor(0x7F, 0x7F, 0xFF), QColor(0xFF, 0x9B, 0xF4),
                                   QColor(0x00, 0x82, 0xFF), QColor(0xFF, 0x64, 0xF0),
                                   QColor(0xFF, 0xFF, 0xFF)};
const QColor kNormalTextColour = kTextColours[static_cast<std::size_t>(ButtonState::Normal)];

// The face is converted to RGB32 so that pixel() returns opaque values that compare exactly with
// qRgb and QColor::rgb().
QImage Face(ImageButton& button) {
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// True when `face` is the block of picture `tag` whose top-left pixel is `sourceTopLeft`.
::testing::AssertionResult ShowsBlock(const QImage& face, QPoint sourceTopLeft, int tag) {
    // For example, with sourceTopLeft (99, 49), face pixel (39, 19) must equal
    // CoordinatePixel(138, 68, tag). Only the first mismatch is reported, printed in hex.
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb expected =
                CoordinatePixel(sourceTopLeft.x() + x, sourceTopLeft.y() + y, tag);
            if (face.pixel(x, y) != expected) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << ',' << y << " is " << std::hex << face.pixel(x, y)
                       << ", expected " << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

int CountPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only exact matches count. UseCaptionFont turns off antialiasing, so every text pixel
            // carries the full colour.
            count += image.pixel(x, y) == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

void SendEnter(ImageButton& button) {
    // The local point (5, 5) plus the button's top-left (100, 50) gives the window and global
    // point (105, 55).
    QEnterEvent enter(QPointF(5, 5), QPointF(105, 55), QPointF(105, 55));
    QCoreApplication::sendEvent(&button, &enter);
}

void SendLeave(ImageButton& button) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
}

// The first five fields are conditions to apply. pictureTag and state are the expected results,
// and they can differ. An override changes the picture but not the reported State.
struct StateCase {
    const char* name;
    bool disabled;
    bool overridden;
    bool pressed;
    bool hovered;
    bool selected;
    int pictureTag;
    ButtonState state;
};

// Rows run from the highest precedence down. Each row sets its own condition and every lower one,
// so the expected winner is the first flag that is set.
const StateCase kStateCases[] = {
    {"disabled wins over everything", true, true, true, true, true, kDisabledTag,
     ButtonState::Disabled},
    {"override wins over pressed", false, true, true, true, true, kSecondOverrideTag,
     ButtonState::Pressed},
    {"pressed wins over hover", false, false, true, true, true, kPressedTag, ButtonState::Pressed},
    {"hover wins over selected", false, false, false, true, true, kHoverTag, ButtonState::Hover},
    {"selected key shows the fifth picture", false, false, false, false, true, kSelectedTag,
     ButtonState::Selected},
    {"normal", false, false, false, false, false, kNormalTag, ButtonState::Normal},
};

// A button at 100,50,40,20 on a window, its image origin where the skin put it.
struct Subject {
    Subject() {
        window.resize(300, 200);
        button.setGeometry(kButtonRect);
        // The image origin is the button's own top-left, which puts the face's source at
        // kFaceSource.
        button.SetPictures(kButtonRect.topLeft(), StatePictures());
    }

    // Enabled state is set last, after hover and the down state are in place, so the disabled row
    // has every other condition active as well.
    void Apply(const StateCase& setup) {
        button.SetSelected(setup.selected);
        if (setup.overridden) {
            button.SetOverridePictures(CoordinatePicture(kFirstOverrideTag),
                                       CoordinatePicture(kSecondOverrideTag),
                                       OverrideChoice::Second);
        }
        if (setup.hovered) {
            SendEnter(button);
        }
        button.setDown(setup.pressed);
        button.setEnabled(!setup.disabled);
    }

    // What shows through where the face leaves pixels undrawn.
    QRgb Background() {
        // A second button with no pictures, on the same window. What it shows at (0, 0) is what an
        // undrawn pixel of the subject shows.
        ImageButton bare(&window);
        bare.resize(4, 4);
        return Face(bare).pixel(0, 0);
    }

    void UseCaptionFont(int points) {
        QFont font = SkinFont(QStringLiteral("DejaVu Sans"), points);
        // Exact colours only, so every text pixel can be told by its colour.
        font.setStyleStrategy(QFont::NoAntialias);
        button.setFont(font);
        // Two capital H letters give enough text pixels to count without reaching outside the 40
        // by 20 face.
        button.setText(QStringLiteral("HH"));
    }

    QWidget window;
    // The window is declared first, so it is built first and destroyed last. The button is
    // destroyed first and leaves its parent before the window goes.
    ImageButton button{&window};
};

// Where the face of the subject starts in its pictures.
const QPoint kFaceSource(99, 49);

// (99, 49) is the origin (100, 50) moved one pixel up and one to the left.
TEST(ImageButtonTest, FaceIsTheBlockOneUpAndLeftOfTheOrigin) {
    Subject subject;
    const QImage face = Face(subject.button);
    ASSERT_EQ(face.size(), kButtonRect.size());
    EXPECT_EQ(face.pixel(0, 0), CoordinatePixel(99, 49, kNormalTag));
    EXPECT_TRUE(ShowsBlock(face, kFaceSource, kNormalTag));
}

TEST(ImageButtonTest, FaceReachingPastThePictureShowsOnlyWhatThePictureHas) {
    Subject subject;
    const QRgb background = subject.Background();
    // Six columns and rows of the picture lie under the button, from (250, 250).
    subject.button.SetPictures(QPoint(251, 251), StatePictures());

    const QImage face = Face(subject.button);
    // With origin (251, 251) the face starts at picture pixel (250, 250). The picture is 256
    // pixels wide, so only columns and rows 250 to 255 exist.
    EXPECT_TRUE(ShowsBlock(face.copy(0, 0, 6, 6), QPoint(250, 250), kNormalTag));
    // Face column 6 would need picture column 256, which lies past the picture.
    EXPECT_EQ(face.pixel(6, 0), background);
    EXPECT_EQ(face.pixel(0, 6), background);
    // The far corner would need picture pixel (289, 269), which is well outside the picture.
    EXPECT_EQ(face.pixel(39, 19), background);
}

TEST(ImageButtonTest, PictureFollowsTheStateOrder) {
    for (const StateCase& setup : kStateCases) {
        Subject subject;
        subject.Apply(setup);
        std::optional<bool> normalShown;
        // The slot is connected before Face() paints the button. If Drawn is never emitted, the
        // optional stays empty and the check fails for both true and false.
        QObject::connect(&subject.button, &ImageButton::Drawn,
                         [&normalShown](bool shown) { normalShown = shown; });

        const QImage face = Face(subject.button);
        EXPECT_EQ(subject.button.State(), setup.state) << setup.name;
        EXPECT_TRUE(ShowsBlock(face, kFaceSource, setup.pictureTag)) << setup.name;
        EXPECT_EQ(normalShown, setup.pictureTag == kNormalTag) << setup.name;
    }
}

TEST(ImageButtonTest, OverrideShowsTheChosenPictureUntilCleared) {
    Subject subject;
    subject.button.SetOverridePictures(CoordinatePicture(kFirstOverrideTag),
                                       CoordinatePicture(kSecondOverrideTag),
                                       OverrideChoice::First);
    EXPECT_TRUE(ShowsBlock(Face(subject.button), kFaceSource, kFirstOverrideTag));

    // Clearing the override returns the face to the picture of the current state, which is normal
    // here.
    subject.button.ClearOverride();
    EXPECT_TRUE(ShowsBlock(Face(subject.button), kFaceSource, kNormalTag));
}

TEST(ImageButtonTest, TextTakesTheColourOfTheState) {
    for (const StateCase& setup : kStateCases) {
        Subject subject;
        subject.UseCaptionFont(12);
        subject.button.SetTextOptions(true, false, kTextColours);
        subject.Apply(setup);

        const QImage face = Face(subject.button);
        // In the override row the text uses the Pressed colour, because State() stays Pressed
        // while the picture comes from the override.
        for (std::size_t state = 0; state < kButtonStateCount; ++state) {
            const int pixels = CountPixels(face, kTextColours[state]);
            if (state == static_cast<std::size_t>(setup.state)) {
                EXPECT_GT(pixels, 0) << setup.name;
            } else {
                EXPECT_EQ(pixels, 0) << setup.name << ", colour of state " << state;
            }
        }
    }
}

TEST(ImageButtonTest, TextIsDrawnOnlyWhenTurnedOn) {
    Subject subject;
    subject.UseCaptionFont(10);
    // The first flag turns the text on and the second makes it bold. With the text off, the
    // caption set by UseCaptionFont must leave no pixel of the normal colour.
    subject.button.SetTextOptions(false, false, kTextColours);
    EXPECT_EQ(CountPixels(Face(subject.button), kNormalTextColour), 0);
}

TEST(ImageButtonTest, BoldTextIsHeavier) {
    Subject subject;
    subject.UseCaptionFont(10);
    subject.button.SetTextOptions(true, false, kTextColours);
    const int regular = CountPixels(Face(subject.button), kNormalTextColour);
    subject.button.SetTextOptions(true, true, kTextColours);
    // The same font and size are used in both grabs, so a larger count of normal-colour pixels can
    // only come from the bold flag.
    EXPECT_GT(CountPixels(Face(subject.button), kNormalTextColour), regular);
}

TEST(ImageButtonTest, TextStaysInsideTheMargins) {
    Subject subject;
    subject.UseCaptionFont(10);
    subject.button.SetTextOptions(true, false, kTextColours);
    subject.button.SetTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The left margin of 25 leaves only columns 25 to 39 of the 40-pixel face for left-aligned
    // text.
    subject.button.SetTextMargins(25, 0, 0, 0);

    const QImage face = Face(subject.button);
    EXPECT_EQ(CountPixels(face.copy(0, 0, 25, face.height()), kNormalTextColour), 0);
    // This check shows the text was drawn at all, so the empty left strip above is not passing
    // just because nothing was drawn.
    EXPECT_GT(CountPixels(face, kNormalTextColour), 0);
}

TEST(ImageButtonTest, SwatchFillsAllButTheEdgeWithTheColourAtItsAlpha) {
    Subject subject;
    const QRgb background = subject.Background();
    const QColor red(255, 0, 0);

    // An alpha of 100 paints the colour opaque. The one-pixel edge at (0, 0) and (39, 19) keeps
    // the background.
    subject.button.SetSwatch(red, 100, true);
    QImage face = Face(subject.button);
    EXPECT_EQ(face.pixel(0, 0), background);
    EXPECT_EQ(face.pixel(39, 19), background);
    EXPECT_EQ(face.pixel(1, 1), red.rgb());
    EXPECT_EQ(face.pixel(38, 18), red.rgb());

    subject.button.SetSwatch(red, 50, true);
    face = Face(subject.button);
    // An alpha of 50 blends half and half. Red should be near the mean of 255 and the background's
    // red, and green near half the background's green, within 2.
    EXPECT_NEAR(qRed(face.pixel(20, 10)), (255 + qRed(background)) / 2, 2);
    EXPECT_NEAR(qGreen(face.pixel(20, 10)), qGreen(background) / 2, 2);

    // With the swatch turned off, the normal picture shows again.
    subject.button.SetSwatch(red, 100, false);
    EXPECT_TRUE(ShowsBlock(Face(subject.button), kFaceSource, kNormalTag));
}

// A painted key's legend must stay readable in every colour, black on the dark panel included:
// the mark frames the face and leaves its middle exactly as drawn.
TEST(ImageButtonTest, AColourMarkFramesTheFaceAndLeavesItsMiddleAsDrawn) {
    Subject subject;
    QPixmap face(test::kPictureSize, test::kPictureSize);
    face.fill(QColor(40, 40, 40));
    subject.button.SetPictures(ButtonPictures::Single(face));
    const QImage plain = Face(subject.button);
    // The middle starts 6 pixels in from each side. The mark at column 3 and the grey at column 1
    // both lie outside it.
    const QRect middle = plain.rect().adjusted(6, 6, -6, -6);
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::white), QColor(Qt::black)}) {
        SCOPED_TRACE(colour.name().toStdString());
        subject.button.SetColourOverlay(colour);
        const QImage marked = Face(subject.button);
        EXPECT_EQ(marked.copy(middle), plain.copy(middle));
        EXPECT_EQ(marked.pixelColor(3, marked.height() / 2), colour);
        // The grey edge outside the frame sets even black apart from the dark face.
        EXPECT_EQ(marked.pixelColor(1, marked.height() / 2), QColor(128, 128, 128));
        EXPECT_EQ(subject.button.ColourOverlay(), colour);
    }
    subject.button.ClearColourOverlay();
    // Clearing the overlay must give back the plain face pixel for pixel.
    EXPECT_EQ(Face(subject.button), plain);
}

TEST(ImageButtonTest, HoverTellsThePartnerAndLeavingRestoresTheFace) {
    Subject subject;
    int hovers = 0;
    QObject::connect(&subject.button, &ImageButton::Hovered, [&hovers] { ++hovers; });

    SendEnter(subject.button);
    // One enter event emits Hovered exactly once, and the face switches to the hover picture.
    EXPECT_EQ(hovers, 1);
    EXPECT_TRUE(ShowsBlock(Face(subject.button), kFaceSource, kHoverTag));

    SendLeave(subject.button);
    EXPECT_FALSE(subject.button.IsHovered());
    EXPECT_TRUE(ShowsBlock(Face(subject.button), kFaceSource, kNormalTag));
}

}  // namespace
}  // namespace orvantix::skin
