#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>

#include "SkinModel.h"

// Drawing of faces, glyphs and window bodies, shared by every window of the skin.
namespace orvantix::skingen {

// Corner radius of every skinned window; the mask cuts the same corners.
inline constexpr int kWindowRadius = 16;

// A square of `fraction` of the box's shorter side, centred in the box.
inline QRectF CentredSquare(const QRectF& box, qreal fraction) {
    const qreal side = std::min(box.width(), box.height()) * fraction;
    return {box.center().x() - side / 2, box.center().y() - side / 2, side, side};
}

// The sans font fontconfig offers, at a pixel size, so legends look the same at any screen DPI.
QFont SkinFont(int pixelSize, bool bold);
// The largest size from `maxPixels` down to `minPixels` at which `text` fits `width`.
QFont FittedFont(const QString& text, int width, int maxPixels, int minPixels, bool bold);

// A picture of `size` that every drawing of a window starts from.
QImage BlankPicture(QSize size);
// Pure white outside the rounded window, black inside.
QImage WindowMask(QSize size);
// The window body: rounded, with a lighter title strip of `titleHeight` and an accent line.
void DrawWindowBody(QPainter& painter, QSize size, int titleHeight);
// A recessed area such as the keyboard plate and the lighting panel.
void DrawPlate(QPainter& painter, const QRect& rect, const QColor& fill);

// The face of `control` drawn into `at` (its rectangle, or where its picture puts it) in `look`.
void DrawFace(QPainter& painter, const Control& control, const QRect& at, Look look);
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);
// The maker's mark: a notched ring around a key.
void DrawEmblem(QPainter& painter, const QRectF& box, const QColor& colour);

}  // namespace orvantix::skingen
