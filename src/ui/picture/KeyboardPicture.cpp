/*
 * Builds and draws the keyboard picture from skin image buttons. The constructor places the G
 * keys, the keyboard keys and the named controls, keeping each one by control id with its image
 * origin. LoadPictures cuts each button's piece out of four whole face images into pieces_, and
 * ReleasePictures drops them again. Indicator states and the one highlighted control are stored on
 * their own, so LoadPictures can reapply them after pictures change. The other methods draw
 * assignments, profile selection, flip state and colour tints onto the placed buttons, and take
 * the editing copy's lock while they read it.
 */
#include "ui/picture/KeyboardPicture.h"

#include <QImage>
#include <QImageReader>
#include <QWidget>
#include <algorithm>
#include <array>
#include <string_view>

#include "lang/LanguageTable.h"
#include "model/ColourSlotTable.h"
#include "model/KeyAssignment.h"
#include "model/KeyButtonTable.h"
#include "model/ProfileImage.h"
#include "ui/controls/RgbColour.h"
#include "ui/desktop/Tooltip.h"
#include "ui/picture/KeyPrompt.h"
#include "ui/picture/MainControls.h"
#include "ui/skin/SkinLayout.h"

namespace orvantix::ui {
namespace {

using skin::ImageButton;

// Each bank has as many G slots as there are G buttons, and bank B's slots follow bank A's.
constexpr std::size_t kGKeysPerBank = controls::kGButtonIds.size();
// The skin writes each G key's own name in its top-left corner; the bank caption keeps clear.
constexpr int kGKeyNameWidth = 16;

// The faces in the order of ButtonPictures; the selected look repeats the disabled one.
constexpr std::array<std::string_view, 4> kFaceFiles{"main_normal.jpg", "main_over.jpg",
                                                     "main_down.jpg", "main_disable.jpg"};
// Required of every skin, though no control draws from them.
constexpr std::array<std::string_view, 3> kOtherFiles{"Arrow.jpg", "main_color0.jpg",
                                                      "main_color1.jpg"};

QString PictureFile(const std::filesystem::path& folder, std::string_view name) {
    return QString::fromStdString((folder / name).string());
}

bool Readable(const std::filesystem::path& folder, std::string_view name) {
    QImageReader reader(PictureFile(folder, name));
    // Only the header is read, so this checks that the file opens as an image with a valid size
    // without decoding it.
    return reader.canRead() && reader.size().isValid();
}

// The slot's assignment in `profile`'s layer; the default for a profile that is not known.
model::KeyAssignment AssignmentOf(const model::ProfileImage& image, std::int32_t profile,
                                  std::size_t slot) {
    // A profile that is not onboard gets the default assignment, so its buttons show only their
    // names.
    if (!model::IsOnboardProfile(profile)) {
        return {};
    }
    return image.keys[model::TableIndex(static_cast<std::size_t>(profile), slot)];
}

std::size_t GKeySlot(std::size_t position, bool bankB) {
    // For example, position 2 in bank B is slot kFirstGKeySlot + 2 + kGKeysPerBank; in bank A it
    // is kFirstGKeySlot + 2.
    return model::kFirstGKeySlot + position + (bankB ? kGKeysPerBank : 0);
}

QString Text(const lang::LanguageTable& texts, std::string_view key, std::size_t slot) {
    return QString::fromStdString(texts.LookupText(key, slot));
}

}  // namespace

bool WindowPicturesReadable(const std::filesystem::path& skinsFolder) {
    const auto readable = [&](std::string_view name) { return Readable(skinsFolder, name); };
    // All seven files must be readable; the check stops at the first that is not.
    return std::all_of(kFaceFiles.begin(), kFaceFiles.end(), readable) &&
           std::all_of(kOtherFiles.begin(), kOtherFiles.end(), readable);
}

KeyboardPicture::KeyboardPicture(QWidget& window, const skin::SkinLayout& layout) {
    // Buttons are placed with empty pictures; their real pieces come from LoadPictures.
    const skin::ButtonPictures none;
    for (std::size_t g = 0; g < controls::kGButtonIds.size(); ++g) {
        ImageButton& button =
            AddButton(window, controls::kGButtonIds[g], true, [&](ImageButton& b) {
                layout.PlaceImageButton(b, skin::kButtonSection,
                                        skin::GKeyButtonName(static_cast<int>(g) + 1), none);
            });
        controls::ApplyTextStyle(button, controls::TextStyle::Caption);
        button.SetTextMargins(kGKeyNameWidth, 0, 0, 0);
    }
    for (const model::KeyButton& key : model::KeyButtonTable) {
        AddButton(window, key.controlId, true, [&](ImageButton& b) {
            layout.PlaceImageButton(b, skin::kButtonSection,
                                    skin::KeyButtonName(model::KeyIndexFromCode(key.code)), none);
        });
    }
    for (const controls::NamedControl& control : controls::kNamedControls) {
        // A Fixed-look control gets one picture for every state when pictures are loaded.
        const bool followsState = control.look != controls::Look::Fixed;
        ImageButton& button = AddButton(window, control.id, followsState, [&](ImageButton& b) {
            layout.PlaceImageButton(b, skin::kButtonSection, control.skinKey, none);
        });
        // Only Choice controls are dimmed when disabled.
        button.SetDimmedWhenDisabled(control.look == controls::Look::Choice);
        controls::ApplyTextStyle(button, control.style);
    }
    ImageButton& version = *Button(controls::id::kVersion);
    // The version button shows no text and takes no clicks.
    version.setText(QString());
    version.setEnabled(false);
}

template <class Place>
ImageButton& KeyboardPicture::AddButton(QWidget& window, int controlId, bool followsState,
                                        Place place) {
    auto* button = new ImageButton(&window);
    // The button is the connection's context, so the connection ends with the button; each click
    // emits its control id.
    QObject::connect(button, &ImageButton::clicked, button,
                     [this, controlId] { emit Clicked(controlId); });
    place(*button);
    // The origin is saved after placing, since LoadPictures cuts the piece relative to it. A
    // repeated control id replaces the earlier entry.
    buttons_[controlId] = Placed{button, button->ImageOrigin(), followsState};
    return *button;
}

ImageButton* KeyboardPicture::Button(int controlId) const {
    const auto found = buttons_.find(controlId);
    // An unknown id gives null.
    return found == buttons_.end() ? nullptr : found->second.button;
}

void KeyboardPicture::ApplyTexts(const lang::LanguageTable& texts, std::size_t slot,
                                 const QString& linkAddress) {
    for (const controls::NamedControl& control : controls::kNamedControls) {
        ImageButton& button = *Button(control.id);
        // An empty key leaves the current caption or tooltip as it is.
        if (!control.captionKey.empty()) {
            button.setText(Text(texts, control.captionKey, slot));
        }
        if (!control.tooltipKey.empty()) {
            button.SetTooltipText(CutTooltip(texts.LookupText(control.tooltipKey, slot)));
        }
    }
    // The link button's tooltip shows the address rather than a language text.
    Button(controls::id::kLink)->SetTooltipText(CutTooltip(linkAddress.toStdString()));
}

void KeyboardPicture::ShowAssignments(const model::ProfileCopy& editing, std::int32_t profile,
                                      bool bankB, const model::TextLookup& text) {
    // The lock is held for the whole loop, so every key reads the same state of the image.
    const auto lock = editing.Take();
    const model::ProfileImage& image = editing.Image();
    for (const model::KeyButton& key : model::KeyButtonTable) {
        ShowKey(*Button(key.controlId), model::KeyNameByCode(key.code, text), image, profile,
                model::KeyIndexFromCode(key.code), text);
    }
    ShowGKeys(editing, profile, bankB, text);
}

void KeyboardPicture::ShowKey(ImageButton& button, const std::string& name,
                              const model::ProfileImage& image, std::int32_t profile,
                              std::size_t slot, const model::TextLookup& text) {
    const KeyPrompt prompt =
        KeyPromptText(name, AssignmentOf(image, profile, slot), image.macros, text);
    // The selected look marks a key that has an assignment of its own.
    button.SetSelected(prompt.assigned);
    button.SetTooltipText(CutTooltip(prompt.text));
}

void KeyboardPicture::ShowGKeys(const model::ProfileCopy& editing, std::int32_t profile, bool bankB,
                                const model::TextLookup& text) {
    const auto lock = editing.Take();
    for (std::size_t g = 0; g < controls::kGButtonIds.size(); ++g) {
        ImageButton& button = *Button(controls::kGButtonIds[g]);
        // The caption follows the bank, and the slot read moves with it.
        button.setText(controls::GButtonCaption(g, bankB));
        ShowKey(button, GKeyName(g), editing.Image(), profile, GKeySlot(g, bankB), text);
    }
    SetIndicator(controls::id::kBankLock, bankB);
}

void KeyboardPicture::SelectProfile(std::int32_t profile) {
    // A profile that is not onboard leaves the selection as it is.
    if (!model::IsOnboardProfile(profile)) {
        return;
    }
    for (int n = 0; n < static_cast<int>(model::kOnboardLayers); ++n) {
        // Profile buttons have consecutive ids from kFirstProfile, and only the one matching the
        // profile is selected.
        Button(controls::id::kFirstProfile + n)->SetSelected(n == profile);
    }
}

void KeyboardPicture::ApplyFlip(bool flip) {
    for (const int id : controls::kFlipKeyIds) {
        // While flip is on, the flip keys are disabled.
        Button(id)->setEnabled(!flip);
    }
    SetIndicator(controls::id::kFlipIndicator, flip);
}

void KeyboardPicture::SetIndicator(int controlId, bool highlighted) {
    // The state is kept even without pieces, so LoadPictures can apply it later.
    indicators_[controlId] = highlighted;
    const auto pieces = pieces_.find(controlId);
    if (pieces != pieces_.end()) {
        // The normal piece is shown when off and the hover piece when highlighted.
        Button(controlId)->SetOverridePictures(
            pieces->second.normal, pieces->second.hover,
            highlighted ? skin::OverrideChoice::Second : skin::OverrideChoice::First);
    }
}

void KeyboardPicture::SetHighlighted(int controlId, bool highlighted) {
    ImageButton* button = Button(controlId);
    if (button == nullptr) {
        return;
    }
    // Only one control is remembered as highlighted, and turning any control off forgets it.
    highlighted_ = highlighted ? std::optional<int>(controlId) : std::nullopt;
    const auto pieces = pieces_.find(controlId);
    // Without pieces the highlight is only remembered; LoadPictures shows it once pieces exist.
    if (highlighted && pieces != pieces_.end()) {
        button->SetOverridePictures(pieces->second.pressed, pieces->second.pressed,
                                    skin::OverrideChoice::First);
    } else if (!highlighted) {
        button->ClearOverride();
    }
}

bool KeyboardPicture::LoadPictures(const std::filesystem::path& skinsFolder) {
    // A button's piece starts one pixel up and left of its image origin.
    const auto source = [](const Placed& placed) {
        // For example, origin (40,20) with size 30×30 cuts the rectangle at (39,19), 30×30.
        return QRect(placed.origin - QPoint(1, 1), placed.button->size());
    };
    // The array matches face index to field, in the order of kFaceFiles.
    std::array<QPixmap skin::ButtonPictures::*, kFaceFiles.size()> faceSlots{
        &skin::ButtonPictures::normal, &skin::ButtonPictures::hover, &skin::ButtonPictures::pressed,
        &skin::ButtonPictures::disabled};
    // One whole face at a time: only the pieces stay.
    for (std::size_t face = 0; face < kFaceFiles.size(); ++face) {
        const QImage whole(PictureFile(skinsFolder, kFaceFiles[face]));
        if (whole.isNull()) {
            // If any face fails to load, all pieces are dropped and false is returned, even those
            // cut from earlier faces.
            pieces_.clear();
            return false;
        }
        for (const auto& [id, placed] : buttons_) {
            // The first face creates each button's entry in pieces_.
            pieces_[id].*faceSlots[face] = QPixmap::fromImage(whole.copy(source(placed)));
        }
    }
    for (auto& [id, pieces] : pieces_) {
        pieces.selected = pieces.disabled;
        const Placed& placed = buttons_.at(id);
        placed.button->SetPictures(
            QPoint(1, 1),
            placed.followsState ? pieces : skin::ButtonPictures::Single(pieces.normal), false);
    }
    // Indicators and the highlight are drawn again over the fresh pictures.
    for (const auto& [id, highlighted] : indicators_) {
        SetIndicator(id, highlighted);
    }
    if (highlighted_) {
        SetHighlighted(*highlighted_, true);
    }
    return true;
}

void KeyboardPicture::ReleasePictures() {
    // Indicator states and the highlight are kept, so the next LoadPictures restores them.
    pieces_.clear();
    for (const auto& [id, placed] : buttons_) {
        placed.button->ClearOverride(false);
        placed.button->SetPictures(placed.origin, skin::ButtonPictures{}, false);
    }
}

void KeyboardPicture::TintKey(int controlId, model::Rgb colour) {
    // An unknown control id is ignored.
    if (skin::ImageButton* button = Button(controlId); button != nullptr) {
        button->SetColourOverlay(ToQColor(colour));
    }
}

void KeyboardPicture::TintColourKeys(model::Rgb colour) {
    for (const model::ColourSlot& key : model::ColourSlotTable) {
        // Only slots that carry a colour are tinted.
        if (model::CarriesColour(key.slot)) {
            TintKey(key.controlId, colour);
        }
    }
}

void KeyboardPicture::ShowKeyColours(std::span<const model::Rgb, model::kColourSlots> colours) {
    for (const model::ColourSlot& key : model::ColourSlotTable) {
        if (model::CarriesColour(key.slot)) {
            // The colours are indexed by slot, and the span's fixed size covers every slot in the
            // table.
            TintKey(key.controlId, colours[key.slot]);
        }
    }
}

void KeyboardPicture::ClearTints() {
    for (const auto& [id, placed] : buttons_) {
        // Every placed button loses its overlay, including ones that were never tinted.
        placed.button->ClearColourOverlay();
    }
}

}  // namespace orvantix::ui
