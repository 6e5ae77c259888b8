/*
 * Builds a colour button whose click opens a popup palette of forty fixed colours plus an
 * automatic entry and an "other" entry, and also a combo box of text-free swatches. The palette
 * only emits Chosen or OtherRequested. The button holds the palette through a guarded pointer; it
 * closes it, stores the colour and emits ColourChosen, and it asks its replaceable chooser in the
 * "other" case. ColourList keeps its colours beside the items so that the swatches can be redrawn
 * at the field's size.
 */
#include "ui/controls/ColourPickers.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvantix::ui::controls {
namespace {

constexpr int kSwatchSize = 18;
constexpr int kButtonMargin = 4;

QPixmap Swatch(const QColor& colour, QSize size) {
    // The size is raised to at least 1 by 1 so that an empty size still gives a picture that can
    // be filled. The outline is drawn one pixel inside the right and bottom edges.
    QPixmap swatch(size.expandedTo(QSize(1, 1)));
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(QColor(60, 67, 80));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return swatch;
}

}  // namespace

const std::vector<QColor>& StandardPalette() {
    // Built once on first use and shared by every palette, which lays the entries out by index.
    static const std::vector<QColor> palette{
        {0, 0, 0},       {153, 51, 0},    {51, 51, 0},     {0, 51, 0},      {0, 51, 102},
        {0, 0, 128},     {51, 51, 153},   {51, 51, 51},    {128, 0, 0},     {255, 102, 0},
        {128, 128, 0},   {0, 128, 0},     {0, 128, 128},   {0, 0, 255},     {102, 102, 153},
        {128, 128, 128}, {255, 0, 0},     {255, 153, 0},   {153, 204, 0},   {51, 153, 102},
        {51, 204, 204},  {51, 102, 255},  {128, 0, 128},   {153, 153, 153}, {255, 0, 255},
        {255, 204, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 204, 255},
        {153, 51, 102},  {192, 192, 192}, {255, 153, 204}, {255, 204, 153}, {255, 255, 153},
        {204, 255, 204}, {204, 255, 255}, {153, 204, 255}, {204, 153, 255}, {255, 255, 255},
    };
    return palette;
}

ColourPalette::ColourPalette(ColourButton& button, const QString& automaticText,
                             const QString& otherText)
    : QFrame(&button, Qt::Popup) {
    // Closing the popup, whether by a choice, by ClosePalette or by a click outside, deletes it,
    // and that clears the button's guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kButtonMargin, kButtonMargin, kButtonMargin, kButtonMargin);
    auto* automatic = new QPushButton(automaticText, this);
    automatic->setObjectName(QStringLiteral("automatic"));
    // The automatic colour is read from the button when the entry is clicked, so a later
    // SetAutomaticColour is honoured.
    connect(automatic, &QPushButton::clicked, this,
            [this, &button] { emit Chosen(button.AutomaticColour()); });
    layout->addWidget(automatic);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    const std::vector<QColor>& palette = StandardPalette();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        auto* swatch = new QToolButton(this);
        swatch->setIcon(Swatch(palette[i], QSize(kSwatchSize, kSwatchSize)));
        swatch->setIconSize(QSize(kSwatchSize, kSwatchSize));
        swatch->setAutoRaise(true);
        swatch->setToolTip(palette[i].name());
        const QColor colour = palette[i];
        connect(swatch, &QToolButton::clicked, this, [this, colour] { emit Chosen(colour); });
        // Ten to a row: entry 23 goes to row 2, column 3.
        grid->addWidget(swatch, static_cast<int>(i) / kPaletteColumns,
                        static_cast<int>(i) % kPaletteColumns);
    }
    layout->addLayout(grid);
    auto* other = new QPushButton(otherText, this);
    other->setObjectName(QStringLiteral("other"));
    connect(other, &QPushButton::clicked, this, &ColourPalette::OtherRequested);
    layout->addWidget(other);
}

ColourButton::ColourButton(QWidget* parent)
    : QAbstractButton(parent),
      otherChooser_([](QWidget* owner, const QColor& initial) -> std::optional<QColor> {
          // A cancelled dialog returns an invalid colour, which becomes no value, so the button
          // keeps its colour.
          const QColor chosen = QColorDialog::getColor(initial, owner);
          return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
      }) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { OpenPalette(); });
}

void ColourButton::SetColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ColourButton::SetTexts(QString automaticText, QString otherText) {
    automaticText_ = std::move(automaticText);
    otherText_ = std::move(otherText);
}

ColourPalette* ColourButton::OpenPalette() {
    // A click while the palette is open returns that same popup instead of opening a second one.
    if (palette_ != nullptr) {
        return palette_;
    }
    palette_ = new ColourPalette(*this, automaticText_, otherText_);
    connect(palette_, &ColourPalette::Chosen, this, [this](const QColor& colour) {
        // The palette is cleared before the colour is stored and announced, so OpenedPalette is
        // null by the time ColourChosen is handled.
        ClosePalette();
        Choose(colour);
    });
    connect(palette_, &ColourPalette::OtherRequested, this, [this] {
        // The palette is closed before the chooser runs, so it is gone while the chooser asks the
        // user.
        ClosePalette();
        ChooseOther();
    });
    // The popup is a top-level window, so it is placed in screen coordinates just below the
    // button's lower left corner.
    palette_->move(mapToGlobal(QPoint(0, height())));
    palette_->show();
    return palette_;
}

void ColourButton::ClosePalette() {
    // Deleted later, while the choice it made is still being handled.
    ColourPalette* palette = palette_;
    palette_ = nullptr;
    palette->close();
}

void ColourButton::Choose(const QColor& colour) {
    SetColour(colour);
    // Emitted after SetColour, so handlers reading Colour() see the same value they receive.
    emit ColourChosen(colour_);
}

void ColourButton::ChooseOther() {
    if (const auto chosen = otherChooser_(this, colour_)) {
        Choose(*chosen);
    }
}

void ColourButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect face =
        rect().adjusted(kButtonMargin, kButtonMargin, -kButtonMargin, -kButtonMargin);
    painter.fillRect(rect(), QColor(14, 16, 20));
    // The outline is orange while the button is pressed or hovered and grey otherwise; the colour
    // face is inset by the margin on every side.
    painter.setPen(isDown() || underMouse() ? QColor(255, 138, 31) : QColor(60, 67, 80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.fillRect(face, colour_);
}

ColourList::ColourList(QWidget* parent) : QComboBox(parent) {}

void ColourList::SetColours(const std::vector<QColor>& colours) {
    // clear() drops the current index, so it is read first and restored if it still exists. If
    // there are now fewer colours, a selection past the end is not restored.
    const int selected = currentIndex();
    colours_ = colours;
    clear();
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        // One textless item per colour keeps the item indexes equal to the colours_ indexes that
        // DrawSwatches and ColourAt rely on.
        addItem(QString());
    }
    DrawSwatches();
    if (selected >= 0 && selected < count()) {
        setCurrentIndex(selected);
    }
}

QColor ColourList::ColourAt(int position) const {
    // Positions out of range, including -1 for no selection, give an invalid QColor.
    return position >= 0 && position < static_cast<int>(colours_.size())
               ? colours_[static_cast<std::size_t>(position)]
               : QColor();
}

void ColourList::DrawSwatches() {
    // The swatch fills the field but for the drop-down arrow.
    const QSize size(std::max(width() - 32, kSwatchSize), std::max(height() - 10, kSwatchSize / 2));
    setIconSize(size);
    for (int i = 0; i < count(); ++i) {
        setItemIcon(i, Swatch(colours_[static_cast<std::size_t>(i)], size));
    }
}

void ColourList::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    // Swatch sizes follow the field, so every resize redraws all of them.
    DrawSwatches();
}

}  // namespace orvantix::ui::controls
