/*
 * Draws each `Glyph` as line art inside a given box, placing every point as a fraction of the box
 * so the same drawing scales to any button size. `DrawGlyph` is the single entry point: it saves
 * the painter, picks one case and restores the painter. The small helpers set a rounded pen whose
 * width grows with the box and has a floor, then draw lines, letters, a padlock, a gear or a
 * keyboard in the one colour passed in.
 */
#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <initializer_list>

#include "Painting.h"

// Line drawings for icon buttons, indicators, badges and page panels, drawn into a square box in
// one colour so that every state of a button can tint them.
namespace orvantix::skingen {

namespace {

// A gear has this many teeth.
constexpr int kGearTeeth = 8;

// Round caps and joins make stroke ends and corners rounded rather than square at every size.
QPen GlyphPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The font size never drops below 6 pixels, however small the box is; the letter is centred in
// `box`.
void DrawLetter(QPainter& painter, const QRectF& box, const QString& letter, int pixelSize,
                const QColor& colour) {
    painter.setFont(SkinFont(std::max(6, pixelSize), true));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, letter);
}

void DrawLines(QPainter& painter, const QRectF& b, const QColor& colour,
               std::initializer_list<QLineF> lines) {
    // The pen width is 11% of the box width with a floor of 1.5: a 20-pixel box gets 2.2, and a
    // 10-pixel box gets 1.5 instead of 1.1.
    painter.setPen(GlyphPen(colour, std::max(1.5, b.width() * 0.11)));
    for (const QLineF& line : lines) {
        painter.drawLine(line);
    }
}

// Maps fractions of the box to a point, so (0, 0) is the top left corner and (0.5, 0.5) the
// centre.
QPointF At(const QRectF& b, qreal fx, qreal fy) {
    return {b.left() + b.width() * fx, b.top() + b.height() * fy};
}

// The body fills the lower 58% of the box. The shackle is the upper half of an ellipse (Qt angles
// are in sixteenths of a degree, so 0 to 180*16 is the top half), with legs running down to the
// body top at 0.42. The letter is sized to 80% of the body height.
void DrawPadlock(QPainter& painter, const QRectF& b, const QColor& colour, const QString& letter) {
    const QRectF body(At(b, 0.14, 0.42), At(b, 0.86, 1.0));
    painter.setPen(GlyphPen(colour, std::max(1.4, b.width() * 0.08)));
    painter.setBrush(Qt::NoBrush);
    const QRectF shackle(At(b, 0.3, 0.08), At(b, 0.7, 0.6));
    painter.drawArc(shackle, 0, 180 * 16);
    painter.drawLine(QPointF(shackle.left(), shackle.center().y()), At(b, 0.3, 0.42));
    painter.drawLine(QPointF(shackle.right(), shackle.center().y()), At(b, 0.7, 0.42));
    painter.drawRoundedRect(body, 2, 2);
    DrawLetter(painter, body, letter, static_cast<int>(body.height() * 0.8), colour);
}

// Each of the eight teeth is the same rectangle rotated a further 45° about the centre. It starts
// at the outer radius and reaches 1.2 tooth widths inward: in a 20-pixel box, outer is 10 and a
// tooth is 3.2, so teeth span radius 10 to 6.16. That overlaps the ring of radius 7.8, so the
// teeth join it.
void DrawGear(QPainter& painter, const QRectF& b, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPointF centre = b.center();
    const qreal outer = b.width() * 0.5;
    const qreal tooth = b.width() * 0.16;
    for (int i = 0; i < kGearTeeth; ++i) {
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 360.0 / kGearTeeth);
        painter.drawRect(QRectF(-tooth / 2, -outer, tooth, tooth * 1.2));
        painter.restore();
    }
    // A QPainterPath fills by the odd-even rule by default, so the inner ellipse becomes a hole
    // and the gear is a filled ring.
    QPainterPath ring;
    ring.addEllipse(centre, outer * 0.78, outer * 0.78);
    ring.addEllipse(centre, outer * 0.32, outer * 0.32);
    painter.drawPath(ring);
}

// The body outline spans 0.2 to 0.82 of the height. The keys are two rows of five squares at 0.14,
// 0.31, 0.48, 0.65 and 0.82 of the body width and 0.22 and 0.47 of its height, with a wider bar
// below for the space bar.
void DrawKeyboardGlyph(QPainter& painter, const QRectF& b, const QColor& colour) {
    const QRectF body(At(b, 0.0, 0.2), At(b, 1.0, 0.82));
    painter.setPen(GlyphPen(colour, std::max(1.3, b.width() * 0.07)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal dot = b.width() * 0.08;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) {
            painter.drawRect(QRectF(body.left() + body.width() * (0.14 + col * 0.17),
                                    body.top() + body.height() * (0.22 + row * 0.25), dot, dot));
        }
    }
    painter.drawRect(QRectF(At(b, 0.3, 0.64), QSizeF(b.width() * 0.4, dot)));
}

}  // namespace

// `save`/`restore` keep the pen, brush, font and render hints set by any case from leaking to the
// caller. The brush is cleared first, so outline glyphs stay unfilled unless their case sets a
// brush.
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& b, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::None:
            break;
        case Glyph::Help:
            DrawLetter(painter, b, QStringLiteral("?"), static_cast<int>(b.height() * 1.05),
                       colour);
            break;
        case Glyph::Minimise:
            DrawLines(painter, b, colour, {QLineF(At(b, 0.2, 0.7), At(b, 0.8, 0.7))});
            break;
        // Close and Cross share the same diagonal X.
        case Glyph::Close:
        case Glyph::Cross:
            DrawLines(painter, b, colour,
                      {QLineF(At(b, 0.22, 0.22), At(b, 0.78, 0.78)),
                       QLineF(At(b, 0.78, 0.22), At(b, 0.22, 0.78))});
            break;
        case Glyph::Menu:
            DrawLines(painter, b, colour,
                      {QLineF(At(b, 0.18, 0.28), At(b, 0.82, 0.28)),
                       QLineF(At(b, 0.18, 0.5), At(b, 0.82, 0.5)),
                       QLineF(At(b, 0.18, 0.72), At(b, 0.82, 0.72))});
            break;
        case Glyph::Plus:
            DrawLines(painter, b, colour,
                      {QLineF(At(b, 0.2, 0.5), At(b, 0.8, 0.5)),
                       QLineF(At(b, 0.5, 0.2), At(b, 0.5, 0.8))});
            break;
        case Glyph::Minus:
            DrawLines(painter, b, colour, {QLineF(At(b, 0.2, 0.5), At(b, 0.8, 0.5))});
            break;
        case Glyph::Folder: {
            painter.setPen(GlyphPen(colour, std::max(1.4, b.width() * 0.09)));
            const QPolygonF outline({At(b, 0.08, 0.22), At(b, 0.4, 0.22), At(b, 0.5, 0.34),
                                     At(b, 0.92, 0.34), At(b, 0.92, 0.82), At(b, 0.08, 0.82)});
            painter.drawPolygon(outline);
            break;
        }
        case Glyph::Trash: {
            painter.setPen(GlyphPen(colour, std::max(1.4, b.width() * 0.09)));
            painter.drawLine(At(b, 0.15, 0.25), At(b, 0.85, 0.25));
            painter.drawLine(At(b, 0.4, 0.12), At(b, 0.6, 0.12));
            painter.drawPolyline(
                QPolygonF({At(b, 0.24, 0.3), At(b, 0.3, 0.9), At(b, 0.7, 0.9), At(b, 0.76, 0.3)}));
            painter.drawLine(At(b, 0.43, 0.42), At(b, 0.43, 0.76));
            painter.drawLine(At(b, 0.57, 0.42), At(b, 0.57, 0.76));
            break;
        }
        case Glyph::Check:
            painter.setPen(GlyphPen(colour, std::max(1.8, b.width() * 0.13)));
            painter.drawPolyline(
                QPolygonF({At(b, 0.16, 0.52), At(b, 0.42, 0.76), At(b, 0.86, 0.26)}));
            break;
        case Glyph::Upload:
            DrawLines(painter, b, colour,
                      {QLineF(At(b, 0.5, 0.12), At(b, 0.5, 0.62)),
                       QLineF(At(b, 0.3, 0.44), At(b, 0.5, 0.64)),
                       QLineF(At(b, 0.7, 0.44), At(b, 0.5, 0.64)),
                       QLineF(At(b, 0.14, 0.66), At(b, 0.14, 0.88)),
                       QLineF(At(b, 0.14, 0.88), At(b, 0.86, 0.88)),
                       QLineF(At(b, 0.86, 0.88), At(b, 0.86, 0.66))});
            break;
        // The arc starts at 100° and sweeps 280° to end at 20°, leaving an 80° gap at the upper
        // right; the two short lines form an arrowhead at the arc's top, just left of centre.
        case Glyph::Restore: {
            painter.setPen(GlyphPen(colour, std::max(1.6, b.width() * 0.1)));
            const QRectF arc = b.adjusted(b.width() * 0.16, b.height() * 0.16, -b.width() * 0.16,
                                          -b.height() * 0.16);
            painter.drawArc(arc, 100 * 16, 280 * 16);
            const QPointF tip(arc.center().x() - arc.width() * 0.09, arc.top());
            painter.drawLine(tip, tip + QPointF(b.width() * 0.2, -b.height() * 0.1));
            painter.drawLine(tip, tip + QPointF(b.width() * 0.16, b.height() * 0.16));
            break;
        }
        case Glyph::Keyboard:
            DrawKeyboardGlyph(painter, b, colour);
            break;
        case Glyph::ChevronLeft:
            painter.setPen(GlyphPen(colour, std::max(1.8, b.width() * 0.13)));
            painter.drawPolyline(
                QPolygonF({At(b, 0.62, 0.18), At(b, 0.32, 0.5), At(b, 0.62, 0.82)}));
            break;
        case Glyph::ChevronRight:
            painter.setPen(GlyphPen(colour, std::max(1.8, b.width() * 0.13)));
            painter.drawPolyline(
                QPolygonF({At(b, 0.38, 0.18), At(b, 0.68, 0.5), At(b, 0.38, 0.82)}));
            break;
        case Glyph::ChevronUp:
            painter.setPen(GlyphPen(colour, std::max(1.8, b.width() * 0.13)));
            painter.drawPolyline(
                QPolygonF({At(b, 0.18, 0.64), At(b, 0.5, 0.34), At(b, 0.82, 0.64)}));
            break;
        case Glyph::ChevronDown:
            painter.setPen(GlyphPen(colour, std::max(1.8, b.width() * 0.13)));
            painter.drawPolyline(
                QPolygonF({At(b, 0.18, 0.36), At(b, 0.5, 0.66), At(b, 0.82, 0.36)}));
            break;
        // The outer outline is inset by one pixel so the stroke stays inside the box; the inner
        // rounded rectangle is the cap's top face and carries an "A".
        case Glyph::KeyCap: {
            painter.setPen(GlyphPen(colour, std::max(1.5, b.width() * 0.08)));
            painter.drawRoundedRect(b.adjusted(1, 1, -1, -1), b.width() * 0.14, b.width() * 0.14);
            const QRectF top(At(b, 0.22, 0.14), At(b, 0.78, 0.7));
            painter.drawRoundedRect(top, b.width() * 0.08, b.width() * 0.08);
            DrawLetter(painter, top, QStringLiteral("A"), static_cast<int>(top.height() * 0.7),
                       colour);
            break;
        }
        // A ring with a filled dot in its middle.
        case Glyph::Macro: {
            painter.setPen(GlyphPen(colour, std::max(1.5, b.width() * 0.08)));
            painter.drawEllipse(b.adjusted(2, 2, -2, -2));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(CentredSquare(b, 0.42));
            break;
        }
        case Glyph::Media: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawPolygon(
                QPolygonF({At(b, 0.12, 0.18), At(b, 0.56, 0.5), At(b, 0.12, 0.82)}));
            painter.drawRect(QRectF(At(b, 0.64, 0.18), At(b, 0.74, 0.82)));
            painter.drawRect(QRectF(At(b, 0.8, 0.18), At(b, 0.9, 0.82)));
            break;
        }
        case Glyph::Function:
            DrawGear(painter, b, colour);
            break;
        case Glyph::CapsLock:
            DrawPadlock(painter, b, colour, QStringLiteral("A"));
            break;
        case Glyph::NumLock:
            DrawPadlock(painter, b, colour, QStringLiteral("1"));
            break;
        case Glyph::ScrollLock:
            DrawPadlock(painter, b, colour, QStringLiteral("S"));
            break;
    }
    painter.restore();
}

}  // namespace orvantix::skingen
