#pragma once

#include <QPixmap>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>

#include "model/KeyCatalogue.h"
#include "ui/skin/CPngButton.h"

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

// The main window's whole-window pictures, loaded once when the window starts.
struct WindowPictures {
    // Normal, hover, pressed, disabled; the selected look is the disabled picture.
    skin::ButtonPictures buttons;
    // The same four pictures (shared), for controls that switch between two sets.
    skin::ButtonPictures secondSet;
    QPixmap arrow;
    QPixmap colour0;
    QPixmap colour1;

    // Nullopt when any of the files is missing or unreadable.
    static std::optional<WindowPictures> Load(const std::filesystem::path& skinsFolder);
};

// The keyboard picture and the main controls on it: one image button per key, the nine G keys
// and the named controls, placed from the skin. Clicks are reported by control id.
class KeyboardPicture {
public:
    using ClickHandler = std::function<void(int controlId)>;

    KeyboardPicture(QWidget& window, const skin::SkinLayout& layout, const WindowPictures& pictures,
                    ClickHandler clicked);

    // Null for an id the picture does not have.
    skin::CPngButton* Button(int controlId) const;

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

    // Lets go of the shared window pictures at the end of the window's life.
    void ReleasePictures();

private:
    skin::CPngButton& AddButton(QWidget& window, int controlId);
    void SetIndicator(int controlId, bool highlighted);

    void ShowKey(skin::CPngButton& button, const std::string& name,
                 const model::ProfileImage& image, std::int32_t profile, std::size_t slot,
                 const model::TextLookup& text);

    const WindowPictures& pictures_;
    ClickHandler clicked_;
    std::unordered_map<int, skin::CPngButton*> buttons_;
};

}  // namespace orvantix::ui
