/*
 * Gives standard Qt controls the skin's dark look in three ways: a style sheet string for dialog
 * controls, a palette and font for controls on the main skin, and transparent coloured labels
 * placed by the skin layout. It also turns the skin's 0x00BBGGRR colour values into QColor, which
 * gives the captions of the image buttons their colours.
 */
#include "ui/controls/ControlLook.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "ui/skin/SkinLayout.h"

namespace orvantix::ui::controls {

// Red is the low byte and blue the third: 0x049BFF gives red 255, green 155, blue 4. The top byte
// is ignored.
QColor FromColourRef(std::uint32_t colourRef) {
    return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                  static_cast<int>((colourRef >> 16) & 0xFF));
}

// For example, 0xFF6400 gives blue (0, 100, 255) for selected, and 0x0082FF gives orange (255,
// 130, 0) for hover.
skin::StateColours CaptionColours() {
    // In ButtonState order: disabled, pressed, hover, selected, normal.
    return {FromColourRef(0x7F7F7F), FromColourRef(0x049BFF), FromColourRef(0x0082FF),
            FromColourRef(0xFF6400), FromColourRef(0xFFFFFF)};
}

// Progress bar chunks are blue unless the bar's "level" property is "tight" (orange) or "over"
// (red).
QString SkinStyleSheet() {
    return QStringLiteral(
        "QComboBox, QLineEdit { background: #0e1014; color: #e4e4e4; border: 1px solid #3c4350;"
        " border-radius: 3px; padding: 1px 6px; selection-background-color: #2f7bff; }"
        "QComboBox:disabled, QLineEdit:disabled { color: #6a7080; border-color: #262b34; }"
        "QComboBox::drop-down { border: none; width: 20px; }"
        "QComboBox QAbstractItemView { background: #14171d; color: #e4e4e4;"
        " selection-background-color: #2f7bff; border: 1px solid #3c4350; }"
        "QCheckBox { color: #e4e4e4; background: transparent; }"
        "QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #3c4350;"
        " border-radius: 3px; background: #0e1014; }"
        "QCheckBox::indicator:checked { background: #ff8a1f; border-color: #ff9b04; }"
        "QTableWidget { background: #0e1014; color: #e4e4e4; gridline-color: #262b34;"
        " border: 1px solid #3c4350; selection-background-color: #2f7bff;"
        " selection-color: #ffffff; }"
        "QTableWidget::indicator { width: 14px; height: 14px; border: 1px solid #5a6272;"
        " border-radius: 3px; background: #0e1014; }"
        "QTableWidget::indicator:checked { background: #ff8a1f; border-color: #ff9b04; }"
        "QHeaderView { background: #1a1e25; border: none; }"
        "QTableCornerButton::section { background: #1a1e25; border: none; }"
        "QHeaderView::section { background: #1a1e25; color: #969fae; border: none;"
        " border-right: 1px solid #262b34; border-bottom: 1px solid #3c4350; padding: 3px; }"
        "QProgressBar { background: #0e1014; color: #e4e4e4; border: 1px solid #3c4350;"
        " border-radius: 3px; text-align: center; }"
        "QProgressBar::chunk { background: #2f7bff; border-radius: 2px; }"
        "QProgressBar[level=\"tight\"]::chunk { background: #ff8a1f; }"
        "QProgressBar[level=\"over\"]::chunk { background: #d9342b; }");
}

QFont DialogFont(double points) {
    // The skin's font for the dialog face, then set in points, which may be fractional, as
    // kLabelPoints is.
    QFont font = skin::SkinFont(QString::fromLatin1(kDialogFace), 1);
    font.setPointSizeF(points);
    return font;
}

void StyleLabel(QWidget& label, double points) {
    label.setFont(DialogFont(points));
    // A translucent background lets the skin picture behind the label show through.
    label.setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, kLabelColour);
    label.setPalette(palette);
}

QLabel* SkinLabel(QWidget& parent, const skin::SkinLayout& layout, std::string_view key) {
    // The label is a child of `parent`, which owns it; its text is left for the caller to set.
    auto* label = new QLabel(&parent);
    StyleLabel(*label, kLabelPoints);
    // Its geometry comes from the skin's button section under `key`.
    layout.PlaceControl(*label, skin::kButtonSection, key);
    return label;
}

void StyleControl(QWidget& control, double points) {
    struct RoleColour {
        QPalette::ColorRole role;
        QColor colour;
    };
    // The colours of the skin's dark fields, as the style sheet gives them to the dialogs.
    static const RoleColour kSkinColours[] = {
        {QPalette::Window, QColor(0x1a, 0x1e, 0x25)},
        {QPalette::Base, QColor(0x0e, 0x10, 0x14)},
        {QPalette::Button, QColor(0x1a, 0x1e, 0x25)},
        {QPalette::WindowText, QColor(0xe4, 0xe4, 0xe4)},
        {QPalette::Text, QColor(0xe4, 0xe4, 0xe4)},
        {QPalette::ButtonText, QColor(0xe4, 0xe4, 0xe4)},
        {QPalette::Highlight, QColor(0x2f, 0x7b, 0xff)},
        {QPalette::HighlightedText, QColor(Qt::white)},
        {QPalette::Light, QColor(0x3c, 0x43, 0x50)},
        {QPalette::Midlight, QColor(0x2a, 0x2f, 0x38)},
        {QPalette::Mid, QColor(0x26, 0x2b, 0x34)},
        {QPalette::Dark, QColor(0x0a, 0x0c, 0x10)},
        {QPalette::Shadow, QColor(Qt::black)},
    };
    control.setFont(DialogFont(points));
    QPalette palette = control.palette();
    // Active and Inactive get the same colours, so the control looks the same when its window
    // loses focus. For Disabled only the two text roles are set below; the other roles keep what
    // the control's palette already had.
    for (const RoleColour& entry : kSkinColours) {
        palette.setColor(QPalette::Active, entry.role, entry.colour);
        palette.setColor(QPalette::Inactive, entry.role, entry.colour);
    }
    const QColor disabledText(0x6a, 0x70, 0x80);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    control.setPalette(palette);
}

}  // namespace orvantix::ui::controls
