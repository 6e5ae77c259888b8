/*
 * Draws a skinned button by cutting its face out of shared whole-window pictures and laying an
 * optional colour frame and a caption over it. State() ranks enabled, pressed, hover and selected
 * into one ButtonState. FacePicture() turns that state, with the swatch, override and dimming
 * settings, into the pixmap to show. paintEvent() then draws face, mark and text in that order, so
 * each layer covers the one before. Setters only store values and ask for a repaint, so every
 * drawing decision is made afresh in paintEvent.
 */
#include "ui/skin/ImageButton.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace orvantix::skin {

namespace {

constexpr int kDefaultFontPoints = 8;
// A face shown dimmed for a disabled button: the window's background shows through.
constexpr double kDimmedOpacity = 0.45;

// Index by ButtonState.
constexpr std::array<QPixmap ButtonPictures::*, kButtonStateCount> kPictureSlots = {
    &ButtonPictures::disabled, &ButtonPictures::pressed, &ButtonPictures::hover,
    &ButtonPictures::selected, &ButtonPictures::normal};

// The enum's underlying type is std::size_t, so the cast yields 0 for Disabled up to 4 for Normal,
// matching the slot and colour arrays.
constexpr std::size_t Index(ButtonState state) {
    return static_cast<std::size_t>(state);
}

// Strength is clamped to 0..kMaxStrength and rescaled to 0..255 with integer division: 50 gives 50
// * 255 / 100 = 127, and 150 is clamped to 100 and gives 255.
QColor WithStrength(QColor colour, int strength) {
    colour.setAlpha(std::clamp(strength, 0, kMaxStrength) * 255 / kMaxStrength);
    return colour;
}

// The point of `box` that the alignment pins the text to; rotated text turns about it.
QPointF AnchorPoint(const QRectF& box, Qt::Alignment alignment) {
    // AlignLeft wins if both horizontal flags are set, and neither gives the centre; the vertical
    // test below follows the same order.
    const qreal x = alignment.testFlag(Qt::AlignLeft)    ? box.left()
                    : alignment.testFlag(Qt::AlignRight) ? box.right()
                                                         : box.center().x();
    const qreal y = alignment.testFlag(Qt::AlignTop)      ? box.top()
                    : alignment.testFlag(Qt::AlignBottom) ? box.bottom()
                                                          : box.center().y();
    return {x, y};
}

}  // namespace

// The five slots are separate members sharing one picture, so For() still returns a different
// member per state.
ButtonPictures ButtonPictures::Single(const QPixmap& picture) {
    return {picture, picture, picture, picture, picture};
}

// Pointer-to-member lookup: the slot table picks the member for the state, so
// For(ButtonState::Hover) reads this->hover.
const QPixmap& ButtonPictures::For(ButtonState state) const {
    return this->*kPictureSlots[Index(state)];
}

QFont SkinFont(const QString& face, int pointSize) {
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    // Qt refuses point sizes below 1, so 0 or a negative size becomes 1 instead of leaving the
    // font's default size.
    font.setPointSize(std::max(pointSize, 1));
    return font;
}

QFont DefaultButtonFont() {
    return SkinFont(QStringLiteral("Tahoma Unicode MS"), kDefaultFontPoints);
}

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    // Until SetTextOptions supplies colours, the caption is black in every state.
    setFont(DefaultButtonFont());
    textColours_.fill(QColor(Qt::black));
}

void ImageButton::SetPictures(QPoint origin, const ButtonPictures& pictures, bool redraw) {
    origin_ = origin;
    SetPictures(pictures, redraw);
}

void ImageButton::SetPictures(const ButtonPictures& pictures, bool redraw) {
    pictures_ = pictures;
    // Passing redraw = false lets a caller make several changes and repaint once.
    Redraw(redraw);
}

void ImageButton::SetOverridePictures(const QPixmap& first, const QPixmap& second,
                                      OverrideChoice which, bool redraw) {
    overridePictures_ = {first, second};
    overrideChoice_ = which;
    overrideOn_ = true;
    Redraw(redraw);
}

void ImageButton::ClearOverride(bool redraw) {
    overrideOn_ = false;
    Redraw(redraw);
}

void ImageButton::SetSelected(bool selected, bool redraw) {
    selected_ = selected;
    Redraw(redraw);
}

void ImageButton::SetDimmedWhenDisabled(bool on) {
    dimmedWhenDisabled_ = on;
    update();
}

void ImageButton::SetSwatch(const QColor& colour, int alpha, bool on) {
    swatchColour_ = WithStrength(colour, alpha);
    swatchOn_ = on;
    update();
}

void ImageButton::SetColourOverlay(const QColor& colour) {
    overlayColour_ = colour;
    update();
}

void ImageButton::ClearColourOverlay() {
    overlayColour_ = QColor();
    update();
}

QColor ImageButton::ColourOverlay() const {
    return overlayColour_;
}

void ImageButton::SetTextOptions(bool on, bool bold, const StateColours& colours) {
    textOn_ = on;
    textBold_ = bold;
    textColours_ = colours;
    update();
}

void ImageButton::SetTextMargins(int left, int top, int right, int bottom) {
    textMargins_ = QMargins(left, top, right, bottom);
    update();
}

void ImageButton::SetTextAlignment(Qt::Alignment alignment) {
    textAlignment_ = alignment;
    update();
}

void ImageButton::SetTextAngle(double degrees) {
    textAngle_ = degrees;
    update();
}

void ImageButton::SetTooltipText(const QString& text) {
    setToolTip(text);
}

// Checks run in the priority the enum declares: a disabled button reports Disabled even while
// pressed or hovered, and Selected shows only when nothing else applies.
ButtonState ImageButton::State() const {
    if (!isEnabled()) {
        return ButtonState::Disabled;
    }
    if (isDown()) {
        return ButtonState::Pressed;
    }
    if (hovered_) {
        return ButtonState::Hover;
    }
    return selected_ ? ButtonState::Selected : ButtonState::Normal;
}

const QPixmap* ImageButton::FacePicture() const {
    if (swatchOn_) {
        return nullptr;
    }
    const ButtonState state = State();
    // Override ignores pressed, hover and selected, but a disabled button falls through to the
    // usual pictures.
    if (overrideOn_ && state != ButtonState::Disabled) {
        return &overridePictures_[overrideChoice_ == OverrideChoice::First ? 0 : 1];
    }
    // With dimming on, the disabled picture is never used; paintEvent lowers the opacity over the
    // normal or selected face instead, in override mode too.
    if (state == ButtonState::Disabled && dimmedWhenDisabled_) {
        return &pictures_.For(selected_ ? ButtonState::Selected : ButtonState::Normal);
    }
    return &pictures_.For(state);
}

void ImageButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPixmap* picture = FacePicture();
    if (picture != nullptr) {
        if (dimmedWhenDisabled_ && !isEnabled()) {
            painter.setOpacity(kDimmedOpacity);
        }
        DrawFace(painter, *picture);
        // Opacity is reset so the mark and the text are drawn at full strength.
        painter.setOpacity(1.0);
    } else {
        // Swatch mode: no picture, only the colour one pixel inside the edge, its alpha set by
        // SetSwatch.
        painter.fillRect(rect().adjusted(1, 1, -1, -1), swatchColour_);
    }
    if (overlayColour_.isValid()) {
        DrawColourMark(painter);
    }
    if (textOn_) {
        DrawText(painter);
    }
    painter.end();
    // Compares addresses, not images: true only when the normal slot itself was drawn, not another
    // slot holding the same picture.
    emit Drawn(picture == &pictures_.normal);
}

// A frame of the colour just inside the face's edge, outlined in grey so that black and the
// panel's own colours still show: the legend in the middle stays as the skin drew it, readable
// whatever the colour.
void ImageButton::DrawColourMark(QPainter& painter) const {
    constexpr int kFrame = 3;
    const QColor outline(128, 128, 128);
    const QColor colour = overlayColour_;
    const QRect edge = rect().adjusted(1, 1, -1, -1);
    // Grey bands kFrame + 2 pixels deep run along each side; the colour bands below sit one pixel
    // further in and are one pixel shorter at each end, leaving one grey line on both sides of the
    // colour. For edge.top() = 1, grey covers rows 1 to 5 and colour rows 2 to 4.
    painter.fillRect(QRect(edge.left(), edge.top(), edge.width(), kFrame + 2), outline);
    painter.fillRect(QRect(edge.left(), edge.bottom() - kFrame - 1, edge.width(), kFrame + 2),
                     outline);
    painter.fillRect(QRect(edge.left(), edge.top(), kFrame + 2, edge.height()), outline);
    painter.fillRect(QRect(edge.right() - kFrame - 1, edge.top(), kFrame + 2, edge.height()),
                     outline);
    const QRect inner = edge.adjusted(1, 1, -1, -1);
    painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), kFrame), colour);
    painter.fillRect(QRect(inner.left(), inner.bottom() - kFrame + 1, inner.width(), kFrame),
                     colour);
    painter.fillRect(QRect(inner.left(), inner.top(), kFrame, inner.height()), colour);
    painter.fillRect(QRect(inner.right() - kFrame + 1, inner.top(), kFrame, inner.height()),
                     colour);
}

void ImageButton::DrawFace(QPainter& painter, const QPixmap& picture) const {
    // The skin gives positions counted from 1, the pictures count from 0.
    const QRect source(origin_ - QPoint(1, 1), size());
    // Clipping to the picture keeps a button that reaches past the picture's edge from reading
    // outside it; the uncovered part is left undrawn.
    const QRect visible = source & picture.rect();
    if (!visible.isEmpty()) {
        // The offset puts the visible part where it belongs in the widget: with source at (-1,
        // -1), the picture's (0, 0) is drawn at widget (1, 1).
        painter.drawPixmap(visible.topLeft() - source.topLeft(), picture, visible);
    }
}

void ImageButton::DrawText(QPainter& painter) const {
    QFont textFont = font();
    if (textBold_) {
        // The skin asks for weight 956; Black is the heaviest Qt has.
        textFont.setWeight(QFont::Black);
    }
    painter.setFont(textFont);
    painter.setPen(textColours_[Index(State())]);
    const QRectF box = rect().marginsRemoved(textMargins_);
    const int flags = static_cast<int>(textAlignment_) | Qt::TextSingleLine;
    if (textAngle_ == 0.0) {
        painter.drawText(box, flags, text());
        return;
    }
    const QPointF anchor = AnchorPoint(box, textAlignment_);
    // The painter moves to the anchor and the box shifts back by the same amount, so the text
    // turns about the anchor. Qt's positive angles turn clockwise on screen, hence the negation.
    // The transform stays on the painter; paintEvent draws nothing after DrawText.
    painter.translate(anchor);
    painter.rotate(-textAngle_);
    painter.drawText(box.translated(-anchor), flags, text());
}

void ImageButton::Redraw(bool redraw) {
    if (redraw) {
        update();
    }
}

void ImageButton::enterEvent(QEnterEvent* event) {
    // The flag is set before the repaint so it picks the hover face.
    hovered_ = true;
    update();
    emit Hovered();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace orvantix::skin
