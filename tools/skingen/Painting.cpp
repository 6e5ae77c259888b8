/*
 * Draws every control face, and the window chrome the skin pictures are built on, with QPainter;
 * the pictures this code creates itself are RGB32. DrawFace is the single entry for faces: it
 * saves the painter, turns on antialiasing, dispatches on the control's Face to a painter for that
 * kind, and restores the painter, so no face leaves its pen, brush or font to the next. Each
 * kind's painter first maps the requested Look to a set of colours (CapColoursFor,
 * ButtonColoursFor, the indicator helpers). It then paints the body and after it the legend or
 * glyph, so text always lies on top. The public helpers (fonts, blank pictures, the mask, window
 * body, plates, emblem) build the chrome that faces are later drawn over.
 */
#include "Painting.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <initializer_list>

#include "Theme.h"

namespace orvantix::skingen {

namespace {

// Corner radius of a cap's skirt; the top surface uses one pixel less so its corners follow the
// inset outline.
constexpr qreal kCapRadius = 5.0;
// Shared by buttons and indicator bodies.
constexpr qreal kButtonRadius = 6.0;

// Each side moves in by its own amount, in floating point: Inset(QRect(0, 0, 40, 40), 3, 2, 3, 5)
// gives x 3..37 and y 2..35.
QRectF Inset(const QRect& rect, qreal left, qreal top, qreal right, qreal bottom) {
    return QRectF(rect).adjusted(left, top, -right, -bottom);
}

// A rectangle on the pixel grid, stroked with a one-pixel pen, stays sharp when moved half a pixel.
QRectF StrokeRect(const QRect& rect) {
    // QRect(10, 10, 20, 20) becomes 10.5, 10.5 with size 19 by 19, so a one-pixel pen centred on
    // it covers pixels 10..29 exactly.
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Round caps and joins give glyph strokes soft ends; the width is in device pixels.
QPen GlyphPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Font and pen are set on every call, because the other drawing steps change the pen; without an
// alignment argument the text is centred both ways.
void DrawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
              const QColor& colour, Qt::Alignment alignment = Qt::AlignCenter) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, static_cast<int>(alignment), text);
}

// ---- key caps ----

struct CapColours {
    // The skirt fills the outer rounded rectangle, top and topLow are the gradient ends of the top
    // surface, border strokes the skirt, and legend and secondary colour the main and the shifted
    // legend.
    QColor skirt;
    QColor top;
    QColor topLow;
    QColor border;
    QColor legend;
    QColor secondary;
    // Looks whose initialiser stops short of this field (Disabled, Unlit, Lit and the final
    // default) get a one-pixel border.
    qreal borderWidth = 1.0;
};

// Rest and Selected break out of the switch to the default set at the end, so a selected cap looks
// like a resting one; Disabled and Unlit share one dim set.
CapColours CapColoursFor(Look look) {
    using namespace theme;
    switch (look) {
        // lighter(120) brightens by 20 percent; the accent border, 1.6 pixels wide, marks the key
        // under the pointer.
        case Look::Hover:
            return {kCapSkirt.lighter(120),
                    kCapTop.lighter(122),
                    kCapTopLow.lighter(122),
                    kAccent,
                    Qt::white,
                    kLegend,
                    1.6};
        // The top surface darkens, and legends and border take the pressed accent.
        case Look::Pressed:
            return {kButtonPressed,
                    kCapTopLow.darker(130),
                    kCapTopLow.darker(120),
                    kAccentPressed,
                    kAccentPressed,
                    kAccentPressed.darker(130),
                    1.6};
        // Keys that carry an assignment get their own palette with a 1.4-pixel border in the
        // selection colour.
        case Look::Assigned:
            return {kAssignedSkirt,  kAssignedTop, kAssignedTopLow, kSelected, kAssignedLegend,
                    kAssignedLegend, 1.4};
        case Look::Disabled:
        case Look::Unlit:
            return {kButtonDisabled, kButtonDisabled.lighter(115),
                    kButtonDisabled, kButtonDisabledBorder,
                    kLegendDim,      kLegendDim};
        // Lit keeps the resting body and gives legends the glow colour; the border is the same
        // colour darkened strongly (darker(220)), so the legend stands out.
        case Look::Lit:
            return {kCapSkirt,   kCapTop,
                    kCapTopLow,  kLegendGlow.darker(220),
                    kLegendGlow, kLegendGlow.darker(140)};
        case Look::Rest:
        case Look::Selected:
            break;
    }
    return {kCapSkirt, kCapTop, kCapTopLow, kCapBorder, kLegend, kLegendSecondary};
}

// Both variants keep the top surface 33 pixels tall on a 40-pixel cap: at rest it spans y 2..35,
// pressed y 3..36, one pixel lower.
QRectF CapTopSurface(const QRect& rect, Look look) {
    // A pressed cap sits lower: its top surface moves down towards the skirt.
    return look == Look::Pressed ? Inset(rect, 3, 3, 3, 4) : Inset(rect, 3, 2, 3, 5);
}

// The skirt is drawn first and the top surface over it, so only a rim of skirt shows around the
// top; the top has no pen, so the border is stroked once.
void DrawCapBody(QPainter& painter, const QRect& rect, const CapColours& colours, Look look) {
    painter.setPen(QPen(colours.border, colours.borderWidth));
    painter.setBrush(colours.skirt);
    painter.drawRoundedRect(StrokeRect(rect), kCapRadius, kCapRadius);

    const QRectF top = CapTopSurface(rect, look);
    // The gradient runs vertically across the top surface only, from top to topLow.
    QLinearGradient gradient(top.topLeft(), top.bottomLeft());
    gradient.setColorAt(0, colours.top);
    gradient.setColorAt(1, colours.topLow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(top, kCapRadius - 1, kCapRadius - 1);
}

// Four copies at alpha 70, each offset one pixel left, right, up or down, make a halo; the
// full-colour text is drawn last, over them.
void DrawGlowingText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                     const QColor& colour) {
    QColor halo = colour;
    halo.setAlpha(70);
    for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
        DrawText(painter, box.translated(offset), text, font, halo);
    }
    DrawText(painter, box, text, font, colour);
}

void DrawCapLegends(QPainter& painter, const QRectF& top, const Control& control,
                    const CapColours& colours, Look look) {
    // The text box sits 3 pixels in from each side of the top surface and 1 pixel from top and
    // bottom.
    const QRectF textBox = top.adjusted(3, 1, -3, -1);
    const int width = static_cast<int>(textBox.width());
    // A legend of at most one character may grow to 15 pixels, a longer one only to 11; FittedFont
    // shrinks either to no less than 7 to fit the width.
    const bool singleCharacter = control.legend.size() <= 1;
    const QFont font = FittedFont(control.legend, width, singleCharacter ? 15 : 11, 7, true);
    // Without a shifted legend there is one centred line, and only the Lit look gets the halo.
    if (control.shifted.isEmpty()) {
        if (look == Look::Lit) {
            DrawGlowingText(painter, textBox, control.legend, font, colours.legend);
        } else {
            DrawText(painter, textBox, control.legend, font, colours.legend);
        }
        return;
    }
    // With a shifted legend the box is halved: the regular-weight shifted text (at most 11 pixels)
    // sits on the bottom of the upper half, the bold main legend (at most 14) on the top of the
    // lower half, so both meet at the middle. A 30-pixel box gives two halves of 15.
    const qreal half = textBox.height() / 2;
    const QRectF upper(textBox.left(), textBox.top(), textBox.width(), half);
    const QRectF lower(textBox.left(), textBox.top() + half, textBox.width(), half);
    DrawText(painter, upper, control.shifted, FittedFont(control.shifted, width, 11, 7, false),
             colours.secondary, Qt::AlignHCenter | Qt::AlignBottom);
    DrawText(painter, lower, control.legend, FittedFont(control.legend, width, 14, 7, true),
             colours.legend, Qt::AlignHCenter | Qt::AlignTop);
}

// A dot of radius 2.5 centred 4 pixels in from the top-right corner of the top surface.
void DrawAssignedMark(QPainter& painter, const QRectF& top) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kSelected.lighter(130));
    painter.drawEllipse(QPointF(top.right() - 4, top.top() + 4), 2.5, 2.5);
}

// Body, then legends, then the mark, so the mark lies over any legend it touches.
void DrawKeyCap(QPainter& painter, const Control& control, const QRect& rect, Look look) {
    const CapColours colours = CapColoursFor(look);
    DrawCapBody(painter, rect, colours, look);
    const QRectF top = CapTopSurface(rect, look);
    DrawCapLegends(painter, top, control, colours, look);
    if (look == Look::Assigned) {
        DrawAssignedMark(painter, top);
    }
}

// G keys carry their own name small in the corner: the program writes the bank's caption
// ("A1".."B5") in the middle.
void DrawGKey(QPainter& painter, const Control& control, const QRect& rect, Look look) {
    const CapColours colours = CapColoursFor(look);
    DrawCapBody(painter, rect, colours, look);
    const QRectF top = CapTopSurface(rect, look);
    // At Rest and Lit the name takes kGLegend; every other look takes that look's legend colour.
    const QColor legend =
        look == Look::Rest || look == Look::Lit ? theme::kGLegend : colours.legend;
    // The name sits top-left, 4 pixels in from the left edge of the top surface and 1 pixel down.
    const QRectF corner = top.adjusted(4, 1, -2, -2);
    DrawText(painter, corner, control.legend, SkinFont(10, true), legend,
             Qt::AlignLeft | Qt::AlignTop);
    if (look == Look::Assigned) {
        DrawAssignedMark(painter, top);
    }
}

// ---- buttons ----

struct ButtonColours {
    QColor top;
    QColor bottom;
    QColor border;
    QColor glyph;
    // Looks whose initialiser leaves these out get a one-pixel border and no selection bar.
    qreal borderWidth = 1.0;
    bool selectedBar = false;
};

// Selected, Assigned and Lit share one set with the selection bar, so a chosen profile or report
// rate is marked by that bar; Rest and Unlit fall to the default set after the switch.
ButtonColours ButtonColoursFor(Look look) {
    using namespace theme;
    switch (look) {
        case Look::Hover:
            return {kButtonTop.lighter(125), kButtonBottom.lighter(125), kAccent, Qt::white, 1.6};
        case Look::Pressed:
            return {kButtonPressed, kButtonPressed, kAccentPressed, kAccentPressed, 1.6};
        case Look::Selected:
        case Look::Assigned:
        case Look::Lit:
            return {QColor(30, 40, 60),
                    QColor(24, 32, 48),
                    kSelected,
                    kSelected.lighter(140),
                    1.4,
                    true};
        case Look::Disabled:
            return {kButtonDisabled, kButtonDisabled, kButtonDisabledBorder, kGlyphDisabled};
        case Look::Rest:
        case Look::Unlit:
            break;
    }
    return {kButtonTop, kButtonBottom, kButtonBorder, kGlyph};
}

// The gradient runs top to bottom over the whole rectangle; the outline is stroked on the
// half-pixel grid.
void DrawButtonBody(QPainter& painter, const QRect& rect, const ButtonColours& colours) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, colours.top);
    gradient.setColorAt(1, colours.bottom);
    painter.setPen(QPen(colours.border, colours.borderWidth));
    painter.setBrush(gradient);
    painter.drawRoundedRect(StrokeRect(rect), kButtonRadius, kButtonRadius);
    if (colours.selectedBar) {
        // Inset by rect.height() - 4 from the top and 2 from the bottom leaves a bar 2 pixels
        // tall, 8 pixels in from each side: on a 36-pixel button it spans y 32..34.
        const QRectF bar = Inset(rect, 8, rect.height() - 4, 8, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kSelected);
        painter.drawRoundedRect(bar, 1, 1);
    }
}

// A pressed glyph moves one pixel down, matching the way a pressed cap's top moves.
QRectF GlyphBox(const QRect& rect, Look look) {
    const QRectF box = CentredSquare(QRectF(rect), 0.56);
    return look == Look::Pressed ? box.translated(0, 1) : box;
}

void DrawIconButton(QPainter& painter, const Control& control, const QRect& rect, Look look) {
    const ButtonColours colours = ButtonColoursFor(look);
    DrawButtonBody(painter, rect, colours);
    DrawGlyph(painter, control.glyph, GlyphBox(rect, look), colours.glyph);
}

// The colours are copied and then overridden, so the resting, disabled and selected looks stay
// those of any other button.
void DrawCloseButton(QPainter& painter, const Control& control, const QRect& rect, Look look) {
    ButtonColours colours = ButtonColoursFor(look);
    // Closing ends the program, so the button turns red under the pointer.
    if (look == Look::Hover || look == Look::Pressed) {
        // Hover takes kDanger itself, pressed the same colour darkened by darker(140); the bottom
        // of the gradient is darker again and the border lighter.
        const QColor fill = look == Look::Hover ? theme::kDanger : theme::kDanger.darker(140);
        colours.top = fill;
        colours.bottom = fill.darker(115);
        colours.border = fill.lighter(130);
        colours.glyph = Qt::white;
    }
    DrawButtonBody(painter, rect, colours);
    DrawGlyph(painter, control.glyph, GlyphBox(rect, look), colours.glyph);
}

// Text and selectable buttons get only the body: this painter draws no label on them.
void DrawTextButton(QPainter& painter, const QRect& rect, Look look) {
    DrawButtonBody(painter, rect, ButtonColoursFor(look));
}

void DrawReportRate(QPainter& painter, const Control& control, const QRect& rect, Look look) {
    const ButtonColours colours = ButtonColoursFor(look);
    DrawButtonBody(painter, rect, colours);
    const QFont number = SkinFont(13, true);
    const QFont unit = SkinFont(9, false);
    const QString unitText = QStringLiteral("Hz");
    const int numberWidth = QFontMetrics(number).horizontalAdvance(control.legend);
    const int unitWidth = QFontMetrics(unit).horizontalAdvance(unitText);
    const int gap = 2;
    // Number, 2-pixel gap and "Hz" are centred as one run: with a number 32 pixels wide and a unit
    // 14 wide the run is 48, so it starts 24 pixels left of the centre plus half a pixel.
    const qreal left = rect.center().x() + 0.5 - (numberWidth + gap + unitWidth) / 2.0;
    // Pressed moves the text one pixel down, as with the glyph of an icon button.
    const QRectF box = Inset(rect, 0, look == Look::Pressed ? 1 : 0, 0, 0);
    // At Rest the number uses kLegend instead of the button's glyph colour; the unit is
    // darker(125) and drawn 2 pixels lower than the number.
    const QColor text = look == Look::Rest ? theme::kLegend : colours.glyph;
    DrawText(painter, QRectF(left, box.top(), numberWidth, box.height()), control.legend, number,
             text, Qt::AlignLeft | Qt::AlignVCenter);
    DrawText(painter, QRectF(left + numberWidth + gap, box.top() + 2, unitWidth, box.height()),
             unitText, unit, text.darker(125), Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- indicators ----

QColor IndicatorFill(Look look) {
    // The default branch covers Rest, Lit, Selected and Assigned.
    switch (look) {
        case Look::Hover:
            return QColor(28, 33, 41);
        case Look::Pressed:
            return QColor(12, 14, 18);
        case Look::Disabled:
        case Look::Unlit:
            return QColor(14, 16, 20);
        default:
            return QColor(18, 21, 27);
    }
}

// Looks that count as on get a darkened LED colour as border, so the outline hints at the lit
// lamp.
QColor IndicatorBorder(Look look) {
    switch (look) {
        case Look::Hover:
            return theme::kAccent;
        case Look::Pressed:
            return theme::kAccentPressed;
        case Look::Lit:
        case Look::Selected:
        case Look::Assigned:
            return theme::kLed.darker(160);
        default:
            return theme::kPlateBorder;
    }
}

// Lit, Selected and Assigned all count as on, so every indicator lights in both the fifth picture
// and the highlighted one.
bool IsOn(Look look) {
    return look == Look::Lit || look == Look::Selected || look == Look::Assigned;
}

void DrawIndicatorBody(QPainter& painter, const QRect& rect, Look look) {
    // Only Hover widens the border to 1.6 pixels.
    painter.setPen(QPen(IndicatorBorder(look), look == Look::Hover ? 1.6 : 1.0));
    painter.setBrush(IndicatorFill(look));
    painter.drawRoundedRect(StrokeRect(rect), kButtonRadius, kButtonRadius);
}

// On: a halo of radius 6 at alpha 60 and then a core of radius 3 in the full colour; off: only a
// grey core of radius 3.
void DrawLed(QPainter& painter, QPointF centre, bool on, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    if (on) {
        QColor halo = colour;
        halo.setAlpha(60);
        painter.setBrush(halo);
        painter.drawEllipse(centre, 6, 6);
        painter.setBrush(colour);
    } else {
        painter.setBrush(QColor(48, 54, 64));
    }
    painter.drawEllipse(centre, 3, 3);
}

QColor IndicatorGlyphColour(Look look) {
    if (look == Look::Hover) {
        return Qt::white;
    }
    if (look == Look::Pressed) {
        return theme::kAccentPressed;
    }
    if (IsOn(look)) {
        return theme::kLegend;
    }
    return look == Look::Rest ? theme::kLegendSecondary : theme::kLegendDim;
}

void DrawLockIndicator(QPainter& painter, const Control& control, const QRect& rect, Look look) {
    DrawIndicatorBody(painter, rect, look);
    // The LED sits 9 pixels below the top, centred on a pixel by the extra half; the glyph box
    // starts 15 pixels down and ends 2 pixels above the bottom.
    DrawLed(painter, QPointF(rect.center().x() + 0.5, rect.top() + 9.0), IsOn(look), theme::kLed);
    const QRectF glyphBox(rect.left(), rect.top() + 15, rect.width(), rect.height() - 17);
    DrawGlyph(painter, control.glyph, CentredSquare(glyphBox, 0.9), IndicatorGlyphColour(look));
}

// Bank A shows its letter lit in the normal picture; bank B is the highlighted one.
void DrawBankIndicator(QPainter& painter, const QRect& rect, Look look) {
    DrawIndicatorBody(painter, rect, look);
    // An on look means bank B is active; otherwise bank A's letter and LED light.
    const bool bankB = IsOn(look);
    // Each half is half the width, starts 4 pixels down and leaves 18 pixels below for the LEDs;
    // the right half is the left one moved by half the width.
    const QRectF left(rect.left(), rect.top() + 4, rect.width() / 2.0, rect.height() - 18);
    const QRectF right = left.translated(rect.width() / 2.0, 0);
    const QFont font = SkinFont(13, true);
    const QColor dim = theme::kLegendDim;
    // The lit letter follows the look; the unlit one always stays kLegendDim.
    const QColor lit = look == Look::Hover      ? QColor(Qt::white)
                       : look == Look::Pressed  ? theme::kAccentPressed
                       : look == Look::Disabled ? theme::kLegendSecondary.darker(130)
                                                : theme::kLegend;
    DrawText(painter, left, QStringLiteral("A"), font, bankB ? dim : lit);
    DrawText(painter, right, QStringLiteral("B"), font, bankB ? lit : dim);
    // Each LED sits 8 pixels above the bottom, under its letter; bank B's uses a lighter selection
    // colour, bank A's the usual LED colour.
    const qreal ledY = rect.bottom() - 8.0;
    DrawLed(painter, QPointF(left.center().x(), ledY), !bankB, theme::kLed);
    DrawLed(painter, QPointF(right.center().x(), ledY), bankB, theme::kSelected.lighter(120));
}

// A switch: the knob on the left for the first key group, on the right for the second.
void DrawFlipIndicator(QPainter& painter, const QRect& rect, Look look) {
    const bool on = IsOn(look);
    // The track is inset 1 pixel at the sides and 3 at top and bottom, and its radius is half its
    // height, so the ends are fully round: the 26-pixel-tall Flip control gives a track 20 tall,
    // radius 10, and a knob of radius 7.
    const QRectF track = Inset(rect, 1, 3, 1, 3);
    const qreal radius = track.height() / 2;
    QColor trackFill = on ? theme::kSelected.darker(200) : QColor(22, 26, 32);
    if (look == Look::Pressed) {
        trackFill = trackFill.darker(130);
    }
    painter.setPen(QPen(look == Look::Hover     ? theme::kAccent
                        : look == Look::Pressed ? theme::kAccentPressed
                        : on                    ? theme::kSelected
                                                : theme::kButtonBorder,
                        look == Look::Hover ? 1.6 : 1.0));
    painter.setBrush(trackFill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knobRadius = radius - 3;
    // The knob's centre lies one radius in from whichever end it rests at, so it fits inside the
    // round end.
    const qreal knobX = on ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on                       ? theme::kSelected.lighter(130)
                     : look == Look::Disabled ? theme::kGlyphDisabled
                                              : theme::kGlyph);
    painter.drawEllipse(QPointF(knobX, track.center().y()), knobRadius, knobRadius);

    const QFont font = SkinFont(10, true);
    // The letter goes on the side away from the knob: from 6 pixels past the track's left edge
    // when on, from 6 pixels left of the centre when off.
    const QRectF label =
        on ? QRectF(track.left() + 6, track.top(), track.width() / 2, track.height())
           : QRectF(track.center().x() - 6, track.top(), track.width() / 2, track.height());
    DrawText(painter, label, on ? QStringLiteral("D") : QStringLiteral("F"), font,
             on ? theme::kAssignedLegend : theme::kLegendSecondary);
}

// ---- brand ----

void DrawLogo(QPainter& painter, const QRect& rect, Look look) {
    QColor emblem = theme::kAccent;
    QColor text = theme::kLegend;
    switch (look) {
        case Look::Hover:
            emblem = theme::kAccent.lighter(125);
            text = Qt::white;
            break;
        case Look::Pressed:
            emblem = theme::kAccentPressed.darker(120);
            text = theme::kAccentPressed;
            break;
        case Look::Disabled:
            emblem = theme::kGlyphDisabled;
            text = theme::kLegendDim;
            break;
        default:
            break;
    }
    // The emblem square is the height less 4 pixels, placed 2 pixels in; text starts 10 pixels
    // past it. The 160 by 30 logo gives a 26-pixel emblem and a 124-pixel text box.
    const qreal side = rect.height() - 4;
    const qreal shift = look == Look::Pressed ? 1 : 0;
    DrawEmblem(painter, QRectF(rect.left() + 2, rect.top() + 2 + shift, side, side), emblem);
    QFont font = SkinFont(18, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    const QRectF textBox(rect.left() + side + 10, rect.top() + shift, rect.width() - side - 10,
                         rect.height());
    DrawText(painter, textBox, QStringLiteral("ORVANTIX"), font, text,
             Qt::AlignLeft | Qt::AlignVCenter);
    // Hover underlines the text one pixel above the bottom, from the text's start to 4 pixels
    // short of the right edge.
    if (look == Look::Hover) {
        painter.setPen(QPen(theme::kAccent, 1.5));
        painter.drawLine(QPointF(textBox.left(), rect.bottom() - 1.0),
                         QPointF(rect.right() - 4.0, rect.bottom() - 1.0));
    }
}

void DrawVersionPlate(QPainter& painter, const QRect& rect, Look look) {
    QColor colour = theme::kLegendSecondary;
    if (look == Look::Hover) {
        colour = theme::kLegend;
    } else if (look == Look::Pressed) {
        colour = theme::kAccentPressed;
    } else if (look == Look::Disabled) {
        colour = theme::kLegendSecondary.darker(125);
    }
    // The outline is the text colour darkened by darker(170), with no fill, and its radius is half
    // the height, which makes a pill shape.
    painter.setPen(QPen(colour.darker(170), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(StrokeRect(rect), rect.height() / 2.0, rect.height() / 2.0);
    QFont font = SkinFont(9, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    DrawText(painter, QRectF(rect), QStringLiteral("CONFIGURATOR"), font, colour);
}

// ---- dialog pieces ----

void DrawTab(QPainter& painter, const QRect& rect, Look look) {
    using namespace theme;
    QColor fill = QColor(30, 34, 42);
    QColor border = kButtonBorder;
    qreal borderWidth = 1.0;
    switch (look) {
        case Look::Hover:
            fill = QColor(42, 48, 58);
            border = kAccent;
            borderWidth = 1.6;
            break;
        case Look::Pressed:
        case Look::Selected:
            fill = QColor(46, 52, 63);
            border = kAccentPressed;
            borderWidth = 1.4;
            break;
        case Look::Disabled:
            fill = kButtonDisabled;
            border = kButtonDisabledBorder;
            break;
        default:
            break;
    }
    // The path starts at the bottom-left, rises to quadratic top corners of radius 8 and comes
    // down to the bottom-right; closeSubpath joins the bottom edge too.
    QPainterPath path;
    const QRectF box = StrokeRect(rect);
    const qreal radius = 8;
    path.moveTo(box.bottomLeft());
    path.lineTo(box.left(), box.top() + radius);
    path.quadTo(box.topLeft(), QPointF(box.left() + radius, box.top()));
    path.lineTo(box.right() - radius, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + radius));
    path.lineTo(box.bottomRight());
    path.closeSubpath();
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    painter.drawPath(path);
    // Selected and pressed tabs get a bar 3 pixels tall, 10 pixels in from each side and 1 pixel
    // above the bottom.
    if (look == Look::Pressed || look == Look::Selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccentPressed);
        painter.drawRect(Inset(rect, 10, rect.height() - 4, 10, 1));
    }
}

void DrawTitleBadge(QPainter& painter, const Control& control, const QRect& rect) {
    // The gradient runs diagonally from top-left to bottom-right.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor(58, 40, 22));
    gradient.setColorAt(1, QColor(32, 24, 16));
    painter.setPen(QPen(theme::kAccent.darker(150), 1.0));
    painter.setBrush(gradient);
    painter.drawRoundedRect(StrokeRect(rect), 9, 9);
    DrawGlyph(painter, control.glyph, CentredSquare(QRectF(rect), 0.62), theme::kAccent);
}

void DrawPagePanel(QPainter& painter, const Control& control, const QRect& rect) {
    painter.setPen(QPen(theme::kPanelBorder, 1.0));
    painter.setBrush(QColor(16, 18, 23));
    painter.drawRoundedRect(StrokeRect(rect), 10, 10);
    // The watermark's side is 42 percent of the shorter edge and it sits 18 pixels from the right
    // and 14 from the bottom.
    const qreal side = std::min(rect.width(), rect.height()) * 0.42;
    const QRectF mark(rect.right() - side - 18, rect.bottom() - side - 14, side, side);
    DrawGlyph(painter, control.glyph, mark, theme::kWatermark);
}

}  // namespace

// DejaVu Sans comes first, with the generic sans family after it; a pixel size instead of a point
// size keeps text the same size whatever the screen, and no hinting keeps outlines from snapping
// to the pixel grid.
QFont SkinFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont FittedFont(const QString& text, int width, int maxPixels, int minPixels, bool bold) {
    // Sizes are tried from maxPixels down to minPixels + 1, and the first whose advance fits the
    // width wins: with 11 and 7 it tries 11, 10, 9 and 8.
    for (int size = maxPixels; size > minPixels; --size) {
        const QFont font = SkinFont(size, bold);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) {
            return font;
        }
    }
    // If none fits, or maxPixels is not above minPixels, the minimum size is returned even when
    // the text is still too wide.
    return SkinFont(minPixels, bold);
}

QImage BlankPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // Filled with kOutside, so pixels outside the rounded window body keep that colour.
    image.fill(theme::kOutside);
    return image;
}

QImage WindowMask(QSize size) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // The mask is white outside the rounded window shape and black inside it.
    QPainter painter(&mask);
    // No antialiasing: every pixel is either outside (pure white) or inside.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), kWindowRadius, kWindowRadius);
    return mask;
}

void DrawWindowBody(QPainter& painter, QSize size, int titleHeight) {
    // The half-pixel inset keeps the one-pixel border sharp, like StrokeRect.
    const QRectF body = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, theme::kWindowTop);
    gradient.setColorAt(1, theme::kWindowBottom);
    painter.setPen(QPen(theme::kWindowBorder, 1.0));
    painter.setBrush(gradient);
    painter.drawRoundedRect(body, kWindowRadius, kWindowRadius);

    // save and restore keep the title clip from reaching later drawing; the title bar reuses the
    // rounded body shape clipped to titleHeight, so its top corners follow the window's, and it is
    // inset one pixel at top and sides so the border stays visible.
    painter.save();
    painter.setClipRect(QRectF(0, 0, size.width(), titleHeight));
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kTitleBar);
    painter.drawRoundedRect(body.adjusted(1, 1, -1, 0), kWindowRadius, kWindowRadius);
    painter.restore();

    // The accent line fades from full accent at the left, to alpha 40 at 45 percent of the width,
    // to transparent at the right; it is 2 pixels tall, over the last row of the title bar and the
    // first row below it.
    QLinearGradient line(0, 0, size.width(), 0);
    line.setColorAt(0, theme::kAccent);
    line.setColorAt(
        0.45, QColor(theme::kAccent.red(), theme::kAccent.green(), theme::kAccent.blue(), 40));
    line.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    painter.drawRect(QRectF(1, titleHeight - 1, size.width() - 2, 2));
}

void DrawPlate(QPainter& painter, const QRect& rect, const QColor& fill) {
    painter.setPen(QPen(theme::kPlateBorder, 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(StrokeRect(rect), 12, 12);
    // A faint highlight along the lower edge makes the plate read as recessed.
    painter.setPen(QPen(QColor(255, 255, 255, 12), 1.0));
    // The highlight stops 12 pixels from each end, matching the plate's corner radius.
    painter.drawLine(QPointF(rect.left() + 12, rect.bottom() + 0.5),
                     QPointF(rect.right() - 12, rect.bottom() + 0.5));
}

void DrawEmblem(QPainter& painter, const QRectF& box, const QColor& colour) {
    // A ring with a notch, and a key-like square in its middle.
    painter.setPen(GlyphPen(colour, box.width() * 0.14));
    painter.setBrush(Qt::NoBrush);
    // The ring is inset by 10 percent of the box on every side.
    const QRectF ring = box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1,
                                     -box.height() * 0.1);
    // Qt angles are in sixteenths of a degree, counted anticlockwise from three o'clock: the arc
    // starts at 60 degrees and spans 300, leaving a 60-degree gap at the upper right as the notch.
    painter.drawArc(ring, 60 * 16, 300 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(CentredSquare(box, 0.3), 1.5, 1.5);
}

void DrawFace(QPainter& painter, const Control& control, const QRect& at, Look look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (control.face) {
        // Plain controls get no face, so the picture keeps whatever lies beneath them.
        case Face::Plain:
            break;
        case Face::KeyCap:
            DrawKeyCap(painter, control, at, look);
            break;
        case Face::GKey:
            DrawGKey(painter, control, at, look);
            break;
        case Face::TextButton:
        case Face::SelectableButton:
            DrawTextButton(painter, at, look);
            break;
        // Arrows share the icon button's painter; the control's glyph decides which way the arrow
        // points.
        case Face::IconButton:
        case Face::Arrow:
            DrawIconButton(painter, control, at, look);
            break;
        case Face::CloseButton:
            DrawCloseButton(painter, control, at, look);
            break;
        case Face::ReportRate:
            DrawReportRate(painter, control, at, look);
            break;
        case Face::LockIndicator:
            DrawLockIndicator(painter, control, at, look);
            break;
        case Face::BankIndicator:
            DrawBankIndicator(painter, at, look);
            break;
        case Face::FlipIndicator:
            DrawFlipIndicator(painter, at, look);
            break;
        case Face::Logo:
            DrawLogo(painter, at, look);
            break;
        case Face::VersionPlate:
            DrawVersionPlate(painter, at, look);
            break;
        case Face::Tab:
            DrawTab(painter, at, look);
            break;
        case Face::TitleBadge:
            DrawTitleBadge(painter, control, at);
            break;
        case Face::PagePanel:
            DrawPagePanel(painter, control, at);
            break;
    }
    painter.restore();
}

}  // namespace orvantix::skingen
