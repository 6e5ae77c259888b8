#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include "model/ColourScheme.h"
#include "model/ColourSlotTable.h"
#include "model/KeyCatalogue.h"
#include "ui/skin/ImageButton.h"

class QWidget;

namespace orvantix::skin {
class SkinLayout;
}
namespace orvantix::lang {
class LanguageTable;
}
namespace orvantix::model {
class ProfileCopy;
struct ProfileImage;
}  // namespace orvantix::model

namespace orvantix::ui {

// The main window's whole-window pictures. Every file must be readable for the window to start
// (only their headers are read then); the four faces are decoded while the window shows.
bool WindowPicturesReadable(const std::filesystem::path& skinsFolder);

// The keyboard picture and the main controls on it: one image button per key, the nine G keys
// and the named controls, placed from the skin. Clicks are reported by control id. Each button
// keeps only the pieces of the four whole-window faces that lie under it, and only while the
// window shows.
class KeyboardPicture : public QObject {
    Q_OBJECT

public:
    KeyboardPicture(QWidget& window, const skin::SkinLayout& layout);

    // Null for an id the picture does not have.
    skin::ImageButton* Button(int controlId) const;

    // Captions and tooltips in language slot `slot`; the link button's tooltip is its address.
    void ApplyTexts(const lang::LanguageTable& texts, std::size_t slot, const QString& linkAddress);

    // Key-picture refresh: every key and G key of the bank shows whether `profile` gives it a
    // function of its own (selected) or leaves it at its default, and says which in its tooltip;
    // `text` names the keys and their functions.
    void ShowAssignments(const model::ProfileCopy& editing, std::int32_t profile, bool bankB,
                         const model::TextLookup& text);
    // The G keys of the bank: their captions, assigned states and tooltips, and the bank indicator.
    void ShowGKeys(const model::ProfileCopy& editing, std::int32_t profile, bool bankB,
                   const model::TextLookup& text);
    // Selects the button of profile 0..2 and deselects the other two; other values change
    // nothing.
    void SelectProfile(std::int32_t profile);
    // "Flip" 0 makes F1..F4 usable, 1 not; the Flip0 indicator shows which.
    void ApplyFlip(bool flip);

    // The lighting panel's colour tints on the key buttons: one key's, every key with a colour of
    // its own, or none.
    void TintKey(int controlId, model::Rgb colour);
    void TintColourKeys(model::Rgb colour);
    void ClearTints();
    // Every key with a colour slot shows the colour its slot has in `colours`.
    void ShowKeyColours(std::span<const model::Rgb, model::kColourSlots> colours);

    // The key being edited shows pressed until the key assignment dialog closes.
    void SetHighlighted(int controlId, bool highlighted);

    // Decodes the faces one at a time and gives each button its pieces. False when a face cannot
    // be decoded (the buttons then stay blank).
    bool LoadPictures(const std::filesystem::path& skinsFolder);
    // Every button lets go of its pieces.
    void ReleasePictures();

signals:
    // A button of the picture was clicked; each feature takes the ids of its own controls.
    void Clicked(int controlId);

private:
    // `place` puts the new button where the skin says, before its image origin is kept.
    template <class Place>
    skin::ImageButton& AddButton(QWidget& window, int controlId, bool followsState, Place place);
    void SetIndicator(int controlId, bool highlighted);

    void ShowKey(skin::ImageButton& button, const std::string& name,
                 const model::ProfileImage& image, std::int32_t profile, std::size_t slot,
                 const model::TextLookup& text);

    // A button with where the whole-window faces put its face, and whether its face follows
    // its state.
    struct Placed {
        skin::ImageButton* button;
        QPoint origin;
        bool followsState;
    };
    // The pieces of each button, while the window shows; indicators switch between two of them.
    std::unordered_map<int, skin::ButtonPictures> pieces_;
    std::unordered_map<int, bool> indicators_;
    std::optional<int> highlighted_;
    std::unordered_map<int, Placed> buttons_;
};

}  // namespace orvantix::ui
