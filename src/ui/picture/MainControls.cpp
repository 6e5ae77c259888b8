/*
 * Turns the control tables into caption text and caption looks. A G button's caption is built from
 * its position and bank. A button's look is copied from the row of the look table that matches its
 * style.
 */
#include "ui/picture/MainControls.h"

#include "ui/controls/ControlLook.h"

namespace orvantix::ui::controls {
namespace {

constexpr int kCaptionPoints = 10;
constexpr int kVersionPoints = 8;
// The profiles button's caption runs along the slanted edge of its picture.
constexpr double kProfileNameAngle = 26.8;

struct TextLook {
    TextStyle style;
    const char* face;
    int points;
    bool bold;
    Qt::Alignment alignment;
    double angle;
};

// A style with no row here, such as None, matches nothing in ApplyTextStyle's loop, so the button
// keeps its current font, alignment and angle.
constexpr std::array<TextLook, 3> kTextLooks{{
    {TextStyle::Caption, "Arial Unicode MS", kCaptionPoints, false, Qt::AlignCenter, 0.0},
    {TextStyle::ProfileName, "Arial Unicode MS", kCaptionPoints, true,
     Qt::AlignLeft | Qt::AlignBottom, kProfileNameAngle},
    {TextStyle::Version, "Verdana Unicode MS", kVersionPoints, false,
     Qt::AlignLeft | Qt::AlignVCenter, 0.0},
}};

}  // namespace

QString GButtonCaption(std::size_t position, bool bankB) {
    if (position >= kCaptionedGButtons) {
        return {};
    }
    // Positions are zero-based but caption numbers are one-based: position 2 in bank B gives "B3",
    // and position 5 or more gives an empty caption.
    return QString(QChar(bankB ? 'B' : 'A')) + QString::number(position + 1);
}

void ApplyTextStyle(skin::ImageButton& button, TextStyle style) {
    for (const TextLook& look : kTextLooks) {
        if (look.style != style) {
            continue;
        }
        button.setFont(skin::SkinFont(QString::fromLatin1(look.face), look.points));
        button.SetTextAlignment(look.alignment);
        button.SetTextAngle(look.angle);
        button.SetTextOptions(true, look.bold, CaptionColours());
    }
}

}  // namespace orvantix::ui::controls
