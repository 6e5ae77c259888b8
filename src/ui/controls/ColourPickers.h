#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The colour controls of the skinned kit: a button with a drop-down palette and an "other"
// entry for the system's colour dialog, and a drop-down list of colour swatches.
namespace orvantix::ui::controls {

// The forty colours the button's palette offers, ten to a row.
const std::vector<QColor>& StandardPalette();
inline constexpr int kPaletteColumns = 10;

class ColourButton;

// The button's drop-down: the automatic colour, the palette, and "other".
class ColourPalette : public QFrame {
    Q_OBJECT

public:
    ColourPalette(ColourButton& button, const QString& automaticText, const QString& otherText);

signals:
    void Chosen(const QColor& colour);
    void OtherRequested();
};

class ColourButton : public QAbstractButton {
    Q_OBJECT

public:
    // Asks the user for any colour; nothing when cancelled.
    using OtherChooser =
        std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;

    explicit ColourButton(QWidget* parent = nullptr);

    void SetColour(const QColor& colour);
    QColor Colour() const { return colour_; }
    // What the palette's automatic entry chooses.
    void SetAutomaticColour(const QColor& colour) { automatic_ = colour; }
    QColor AutomaticColour() const { return automatic_; }
    void SetTexts(QString automaticText, QString otherText);
    // The system's colour dialog unless told otherwise.
    void SetOtherChooser(OtherChooser chooser) { otherChooser_ = std::move(chooser); }

    // Opens the palette under the button; null while none is open.
    ColourPalette* OpenPalette();
    ColourPalette* OpenedPalette() const { return palette_; }

signals:
    // The user chose a colour; Colour() holds it already.
    void ColourChosen(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ClosePalette();
    void Choose(const QColor& colour);
    void ChooseOther();

    QColor colour_{Qt::white};
    QColor automatic_{Qt::white};
    QString automaticText_;
    QString otherText_;
    OtherChooser otherChooser_;
    // Null once the palette closed itself (a click outside it).
    QPointer<ColourPalette> palette_;
};

// A drop-down list whose entries are colour swatches without text; the selected position is
// what its owner stores.
class ColourList : public QComboBox {
    Q_OBJECT

public:
    explicit ColourList(QWidget* parent = nullptr);

    // Keeps the selected position when it still exists.
    void SetColours(const std::vector<QColor>& colours);
    QColor ColourAt(int position) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawSwatches();

    std::vector<QColor> colours_;
};

}  // namespace orvantix::ui::controls
