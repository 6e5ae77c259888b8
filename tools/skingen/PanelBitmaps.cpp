/*
 * Renders the opaque bitmaps for the lighting panel's controls and the tray icons, and saves each
 * into a SkinFolder under a fixed file name. Each panel picture starts as a copy of the finished
 * window chrome, cut to its control's rectangle, so the bitmap matches the body behind it. The
 * drawing helpers then paint the released or chosen state onto that copy. The four Write functions
 * are the entry points, and all but WriteTrayIcons need a chrome image already holding the body
 * and plates at the positions MainControlRect reports. Tray icons are drawn on their own
 * transparent canvas instead.
 */
#include "PanelBitmaps.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <string>
#include <string_view>

#include "MainWindowSkin.h"
#include "Painting.h"
#include "Theme.h"

namespace orvantix::skingen {

namespace {

// Slider positions run 0..4; the speed slider's faces follow the brightness slider's.
constexpr int kSliderPositions = 5;
// Number of frames in the progress animation, saved as jdt1.bmp to jdt10.bmp.
constexpr int kProgressFrames = 10;
// Share of the progress track the moving light covers.
constexpr double kProgressLightShare = 0.3;
// Side of the square tray icon, in pixels.
constexpr int kTrayIconSide = 64;

// The pictures are opaque bitmaps, so each starts from the window body it lies on.
QImage PanelPicture(const QImage& chrome, std::string_view key) {
    // Copying cuts the chrome to the control's rectangle, and converting to RGB32 makes the
    // picture opaque before anything is drawn on it.
    return chrome.copy(MainControlRect(key)).convertToFormat(QImage::Format_RGB32);
}

// The point at fractions of the box; for a 100x40 box at the origin, At(box, 0.5, 0.25) is (50,
// 10).
QPointF At(const QRectF& b, qreal fx, qreal fy) {
    return {b.left() + b.width() * fx, b.top() + b.height() * fy};
}

// ---- open/close toggle ----

QImage Toggle(const QImage& chrome, std::string_view key, bool open) {
    QImage picture = PanelPicture(chrome, key);
    const QSize size = picture.size();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset 2 px at the sides and 3 px top and bottom; a radius of half the height makes both ends
    // full semicircles, so the knob centre sits one radius in from an end.
    const QRectF track = QRectF(QPointF(0, 0), size).adjusted(2, 3, -2, -3);
    const qreal radius = track.height() / 2;
    painter.setPen(QPen(open ? theme::kAccent.lighter(115) : theme::kButtonBorder, 1.0));
    painter.setBrush(open ? theme::kAccent : QColor(34, 38, 46));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knobX = open ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(open ? QColor(Qt::white) : theme::kGlyph);
    // The knob is 3 px smaller than the track's half height, leaving a 3 px ring of track around
    // it.
    painter.drawEllipse(QPointF(knobX, track.center().y()), radius - 3, radius - 3);
    return picture;
}

// ---- direction pictures ----

void DrawArrowHead(QPainter& painter, QPointF tip, qreal direction, qreal size) {
    // With direction +1 the tip points right: both back corners lie `size` left of the tip,
    // 0.7·size above and below it, and -1 mirrors this.
    painter.drawPolygon(QPolygonF({tip, tip + QPointF(-direction * size, -size * 0.7),
                                   tip + QPointF(-direction * size, size * 0.7)}));
}

// Spreading shows arrows leaving the middle, gathering shows them meeting in it.
QImage Direction(const QImage& chrome, std::string_view key, bool spreading, bool chosen) {
    QImage picture = PanelPicture(chrome, key);
    const QSize size = picture.size();
    QPainter painter(&picture);
    const QRect rect(QPoint(0, 0), size);
    // A bare text-button face with no legend or glyph is the background, in the Selected look when
    // chosen; the arrows are drawn over it.
    DrawFace(painter, {"", rect, Face::TextButton, Glyph::None, {}, {}}, rect,
             chosen ? Look::Selected : Look::Rest);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = chosen ? theme::kAssignedLegend : theme::kGlyph;
    const QRectF box = QRectF(rect).adjusted(10, 6, -10, -8);
    const qreal y = box.center().y();
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The two strokes stop 6 px short of the centre to leave room for the dot, and 4 px in from
    // the box ends.
    painter.drawLine(QPointF(box.left() + 4, y), QPointF(box.center().x() - 6, y));
    painter.drawLine(QPointF(box.center().x() + 6, y), QPointF(box.right() - 4, y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(box.center().x(), y), 2.5, 2.5);
    // Spreading puts the tips at the box ends pointing outward; gathering puts them 4 px either
    // side of the centre, pointing inward at the dot.
    if (spreading) {
        DrawArrowHead(painter, QPointF(box.left(), y), -1, 6);
        DrawArrowHead(painter, QPointF(box.right(), y), 1, 6);
    } else {
        DrawArrowHead(painter, QPointF(box.center().x() - 4, y), 1, 6);
        DrawArrowHead(painter, QPointF(box.center().x() + 4, y), -1, 6);
    }
    return picture;
}

// ---- multicolour toggle ----

QConicalGradient Rainbow(QPointF centre) {
    // The sweep starts at 90 degrees, and the last stop repeats the first so the ring closes
    // without a seam.
    QConicalGradient gradient(centre, 90);
    constexpr std::array<QRgb, 7> stops{0xff3b30, 0xff9500, 0xffcc00, 0x34c759,
                                        0x32ade6, 0x5856d6, 0xff3b30};
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // With seven stops, i/(7-1) places them at 0, 1/6, 2/6 … 1.
        gradient.setColorAt(static_cast<qreal>(i) / (stops.size() - 1), QColor(stops[i]));
    }
    return gradient;
}

QImage Multicolour(const QImage& chrome, std::string_view key, bool on) {
    QImage picture = PanelPicture(chrome, key);
    const QSize size = picture.size();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2);
    // On is a rainbow-filled square with a white tick; off is a dark fill with a rainbow outline,
    // inset one more pixel so the 2 px pen stays inside the picture.
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Rainbow(box.center()));
        painter.drawRoundedRect(box, 5, 5);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(
            QPolygonF({At(box, 0.22, 0.52), At(box, 0.43, 0.72), At(box, 0.8, 0.3)}));
    } else {
        painter.setPen(QPen(QBrush(Rainbow(box.center())), 2.0));
        painter.setBrush(QColor(26, 30, 37));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }
    return picture;
}

// ---- colour choice ----

QImage ColourChoice(const QImage& chrome, std::string_view key, const QColor& colour, bool chosen) {
    QImage picture = PanelPicture(chrome, key);
    const QSize size = picture.size();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), size);
    const QPointF centre = box.center();
    // The radius comes from the width alone, less 2 px; the height is not consulted.
    const qreal radius = box.width() / 2 - 2;
    // When chosen, a white ring is drawn at the full radius and the swatch shrinks by 2 px more,
    // leaving a gap between them.
    if (chosen) {
        painter.setPen(QPen(Qt::white, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setPen(QPen(colour.darker(160), 1.0));
    painter.setBrush(colour);
    const qreal swatch = chosen ? radius - 4 : radius - 2;
    painter.drawEllipse(centre, swatch, swatch);
    if (chosen) {
        painter.setPen(QPen(QColor(20, 20, 20, 200), 2.0, Qt::SolidLine, Qt::RoundCap));
        // The tick is laid out in a centred square of half the shorter side, in a translucent dark
        // pen.
        const QRectF mark = CentredSquare(box, 0.5);
        painter.drawPolyline(
            QPolygonF({At(mark, 0.15, 0.52), At(mark, 0.42, 0.76), At(mark, 0.86, 0.26)}));
    }
    return picture;
}

// The released and chosen file names for one swatch, both drawn in the same colour.
struct ColourChoiceFile {
    const char* released;
    const char* chosen;
    QRgb colour;
};

// All four swatches are drawn in the CONTROL_HONGPIC rectangle, so they share one size.
constexpr std::array<ColourChoiceFile, 4> kColourChoices{{
    {"hong.bmp", "hongok.bmp", 0xff3b30},
    {"huang.bmp", "huangok.bmp", 0xffcc00},
    {"lv.bmp", "lvok.bmp", 0x34c759},
    {"lan.bmp", "lanok.bmp", 0x2f7bff},
}};

// ---- sliders ----

QImage SliderFace(const QImage& chrome, std::string_view key, int position, const QColor& fill) {
    QImage picture = PanelPicture(chrome, key);
    const QSize size = picture.size();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal left = 10;
    const qreal right = size.width() - 10;
    const qreal y = size.height() / 2.0;
    // Positions 0..4 map linearly from left to right; for a width of 120, left is 10, right 110,
    // and position 2 gives 10 + 100·2/4 = 60.
    const qreal knobX = left + (right - left) * position / (kSliderPositions - 1);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(36, 41, 50));
    painter.drawRoundedRect(QRectF(left, y - 2, right - left, 4), 2, 2);
    // The gradient spans the whole track, but the fill is drawn only up to the knob, so its end
    // grows brighter as the position rises.
    QLinearGradient gradient(left, 0, right, 0);
    gradient.setColorAt(0, fill.darker(250));
    gradient.setColorAt(1, fill);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(left, y - 2, knobX - left, 4), 2, 2);

    // A notch marks each position, and those at or before the knob take the fill colour.
    for (int notch = 0; notch < kSliderPositions; ++notch) {
        const qreal x = left + (right - left) * notch / (kSliderPositions - 1);
        painter.setBrush(notch <= position ? fill : QColor(70, 77, 90));
        painter.drawEllipse(QPointF(x, y), 2, 2);
    }
    painter.setPen(QPen(fill, 2.0));
    painter.setBrush(QColor(240, 242, 246));
    // The knob is drawn last so it covers the notch and the fill end beneath it.
    painter.drawEllipse(QPointF(knobX, y), 7, 7);
    return picture;
}

// ---- progress ----

QImage ProgressFrame(const QImage& chrome, std::string_view key, int frame) {
    QImage picture = PanelPicture(chrome, key);
    const QSize size = picture.size();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter.setPen(QPen(theme::kPlateBorder, 1.0));
    painter.setBrush(QColor(12, 14, 18));
    painter.drawRoundedRect(track, radius, radius);

    // The light is 30% of the track, and travel is width plus light, so frame 0 starts with the
    // light wholly left of the track; for width 200, light is 60, travel 260, and each frame moves
    // 26 px.
    const qreal light = track.width() * kProgressLightShare;
    const qreal travel = track.width() + light;
    const qreal start = track.left() - light + travel * frame / kProgressFrames;
    QLinearGradient gradient(start, 0, start + light, 0);
    // The transparent first stop fades the tail, and the light is brightest at its leading right
    // edge.
    gradient.setColorAt(0, QColor(255, 138, 31, 0));
    gradient.setColorAt(0.6, theme::kAccent);
    gradient.setColorAt(1, theme::kAccent.lighter(130));
    QPainterPath clip;
    clip.addRoundedRect(track.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    // Clipping to a rounded rectangle 2 px inside the border keeps the light off the outline and
    // cuts it where it runs past either end.
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(QRectF(start, track.top(), light, track.height()));
    return picture;
}

// ---- tray icons ----

enum class TrayState { NoKeyboard, Keyboard, Indicator };

QImage TrayIcon(TrayState state) {
    // Premultiplied ARGB filled transparent keeps the corners outside the rounded body
    // see-through.
    QImage icon(kTrayIconSide, kTrayIconSide, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(3, 3, kTrayIconSide - 6, kTrayIconSide - 6);
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, QColor(44, 50, 60));
    gradient.setColorAt(1, QColor(20, 23, 29));
    painter.setPen(QPen(QColor(80, 88, 102), 2.0));
    painter.setBrush(gradient);
    painter.drawRoundedRect(body, 14, 14);

    // The emblem takes the accent when a keyboard is present (Keyboard or Indicator), and grey
    // otherwise.
    const bool present = state != TrayState::NoKeyboard;
    DrawEmblem(painter, CentredSquare(body, 0.72),
               present ? theme::kAccent : QColor(120, 126, 138));

    // The badge centre is 9 px in from the bottom-right corner, so a radius-9 badge touches both
    // body edges. NoKeyboard gets a red disc with a white diagonal stroke, Indicator gets an
    // LED-coloured dot, and Keyboard gets no badge.
    const QPointF badge(body.right() - 9, body.bottom() - 9);
    if (state == TrayState::NoKeyboard) {
        painter.setPen(QPen(Qt::white, 2.0));
        painter.setBrush(theme::kDanger);
        painter.drawEllipse(badge, 9, 9);
        painter.drawLine(badge + QPointF(-4, -4), badge + QPointF(4, 4));
    } else if (state == TrayState::Indicator) {
        painter.setPen(QPen(QColor(20, 23, 29), 2.0));
        painter.setBrush(theme::kLed);
        painter.drawEllipse(badge, 9, 9);
    }
    return icon;
}

}  // namespace

void WriteLightingBitmaps(SkinFolder& folder, const QImage& chrome) {
    constexpr std::string_view toggle = "CONTROL_DengStaPic";
    // The closed picture is saved as dengup.bmp and the open one as dengdown.bmp.
    folder.SavePicture("dengup.bmp", Toggle(chrome, toggle, false));
    folder.SavePicture("dengdown.bmp", Toggle(chrome, toggle, true));

    constexpr std::string_view spread = "CONTROL_BLFXLStaPic";
    constexpr std::string_view gather = "CONTROL_BLFXRStaPic";
    // Each direction gets a released and a chosen picture, drawn in its own control's rectangle.
    folder.SavePicture("kuosan.bmp", Direction(chrome, spread, true, false));
    folder.SavePicture("kuosandown.bmp", Direction(chrome, spread, true, true));
    folder.SavePicture("julong.bmp", Direction(chrome, gather, false, false));
    folder.SavePicture("julongdown.bmp", Direction(chrome, gather, false, true));

    constexpr std::string_view multicolour = "CONTROL_FYSJSStaPic";
    folder.SavePicture("sjsup.bmp", Multicolour(chrome, multicolour, false));
    folder.SavePicture("sjsdown.bmp", Multicolour(chrome, multicolour, true));

    constexpr std::string_view choice = "CONTROL_HONGPIC";
    // Each swatch colour writes its released and chosen file from the same rectangle.
    for (const ColourChoiceFile& file : kColourChoices) {
        folder.SavePicture(file.released, ColourChoice(chrome, choice, QColor(file.colour), false));
        folder.SavePicture(file.chosen, ColourChoice(chrome, choice, QColor(file.colour), true));
    }
}

void WriteSliderFaces(SkinFolder& folder, const QImage& chrome) {
    constexpr std::string_view brightness = "CONTROL_LightSlider";
    constexpr std::string_view speed = "CONTROL_SpeedSlider";
    // Brightness faces are saved as 0.bmp to 4.bmp; speed faces are offset by kSliderPositions to
    // 5.bmp to 9.bmp.
    for (int position = 0; position < kSliderPositions; ++position) {
        folder.SavePicture(std::to_string(position) + ".bmp",
                           SliderFace(chrome, brightness, position, QColor(255, 214, 102)));
        folder.SavePicture(std::to_string(kSliderPositions + position) + ".bmp",
                           SliderFace(chrome, speed, position, theme::kAccent));
    }
}

void WriteProgressFrames(SkinFolder& folder, const QImage& chrome) {
    for (int frame = 0; frame < kProgressFrames; ++frame) {
        // File numbers count from 1: frame 0 is jdt1.bmp and frame 9 is jdt10.bmp.
        folder.SavePicture("jdt" + std::to_string(frame + 1) + ".bmp",
                           ProgressFrame(chrome, "CONTROL_ProgressStaPic", frame));
    }
}

void WriteTrayIcons(SkinFolder& folder) {
    // Each tray state has its own fixed PNG file name.
    folder.SavePicture("tray_128.png", TrayIcon(TrayState::NoKeyboard));
    folder.SavePicture("tray_141.png", TrayIcon(TrayState::Keyboard));
    folder.SavePicture("tray_142.png", TrayIcon(TrayState::Indicator));
}

}  // namespace orvantix::skingen
