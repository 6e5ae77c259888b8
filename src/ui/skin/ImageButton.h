#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <array>
#include <cstddef>

namespace orvantix::skin {

// The looks a button can be drawn in, in the order they win: a disabled button looks disabled
// whatever else holds, a pressed one pressed even while hovered, and so on.
enum class ButtonState : std::size_t { Disabled, Pressed, Hover, Selected, Normal };
inline constexpr std::size_t kButtonStateCount = 5;

// The five whole-window pictures a button cuts its face from. QPixmap is implicitly shared, so
// every button of a window holds the same few pictures, never copies of them.
struct ButtonPictures {
    QPixmap normal;
    QPixmap hover;
    QPixmap pressed;
    QPixmap disabled;
    QPixmap selected;

    // All five slots showing one picture.
    static ButtonPictures Single(const QPixmap& picture);
    const QPixmap& For(ButtonState state) const;
};

// One text colour per state, indexed by ButtonState.
using StateColours = std::array<QColor, kButtonStateCount>;

enum class OverrideChoice { First, Second };

// Alpha of the colour swatch and strength of the colour overlay run from 0 to this.
inline constexpr int kMaxStrength = 100;

// The default caption font: "Tahoma Unicode MS" at 8 points, or the system's sans font where the
// face is not installed.
QFont DefaultButtonFont();
// `face` at `pointSize`, falling back to the system's sans font.
QFont SkinFont(const QString& face, int pointSize);

// An owner-drawn image button. Its face is the block of the chosen whole-window picture that
// lies under it: width x height pixels from one pixel up and left of the image origin, the
// window position the skin gave the button. Over the face come the colour overlay and the text.
class ImageButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    void SetPictures(QPoint origin, const ButtonPictures& pictures, bool redraw = true);
    void SetPictures(const ButtonPictures& pictures, bool redraw = true);
    // Turns override mode on: the face comes from the chosen picture whatever the state, unless
    // the button is disabled.
    void SetOverridePictures(const QPixmap& first, const QPixmap& second, OverrideChoice which,
                             bool redraw = true);
    void ClearOverride(bool redraw = true);
    void SetSelected(bool selected, bool redraw = true);
    // Disabled, the button shows the face it has enabled (normal or selected), dimmed, instead of
    // the disabled picture.
    void SetDimmedWhenDisabled(bool on);

    // The face becomes a rectangle of `colour` with `alpha` (0..100), one pixel inside the edge.
    void SetSwatch(const QColor& colour, int alpha, bool on);
    // A mark of `colour` on the face: a frame that leaves its legend as drawn.
    void SetColourOverlay(const QColor& colour);
    void ClearColourOverlay();
    // The mark's colour; invalid without a mark.
    QColor ColourOverlay() const;

    // Draws text() over the face, in `colours` by state; bold is the heaviest weight the font
    // offers.
    void SetTextOptions(bool on, bool bold, const StateColours& colours);
    void SetTextMargins(int left, int top, int right, int bottom);
    // Centred both ways unless told otherwise; always a single line.
    void SetTextAlignment(Qt::Alignment alignment);
    // Counter-clockwise, about the point the alignment anchors the text at.
    void SetTextAngle(double degrees);
    void SetTooltipText(const QString& text);

    QPoint ImageOrigin() const { return origin_; }
    const ButtonPictures& Pictures() const { return pictures_; }
    bool IsSelected() const { return selected_; }
    bool IsHovered() const { return hovered_; }
    ButtonState State() const;

signals:
    // The pointer came over the button: what the partner window is told.
    void Hovered();
    // After every paint; true when the face came from the normal picture.
    void Drawn(bool normalPictureShown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Null in swatch mode, where no picture is shown.
    const QPixmap* FacePicture() const;
    void DrawFace(QPainter& painter, const QPixmap& picture) const;
    void DrawColourMark(QPainter& painter) const;
    void DrawText(QPainter& painter) const;
    void Redraw(bool redraw);

    ButtonPictures pictures_;
    QPoint origin_{1, 1};
    std::array<QPixmap, 2> overridePictures_;
    OverrideChoice overrideChoice_ = OverrideChoice::First;
    bool overrideOn_ = false;
    bool selected_ = false;
    bool dimmedWhenDisabled_ = false;
    bool hovered_ = false;

    bool swatchOn_ = false;
    QColor swatchColour_;
    // Invalid while there is no overlay; its alpha is the strength scaled to 0..255.
    QColor overlayColour_;

    bool textOn_ = false;
    bool textBold_ = false;
    StateColours textColours_{};
    QMargins textMargins_;
    Qt::Alignment textAlignment_ = Qt::AlignCenter;
    double textAngle_ = 0.0;
};

}  // namespace orvantix::skin
