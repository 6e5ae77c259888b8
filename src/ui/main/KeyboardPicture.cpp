/*
 * Loads the window's skin pictures and builds the keyboard picture: one CPngButton per G key, per
 * key-table key and per named control. Each button is placed from the skin layout and kept in a
 * map by control id, with clicks forwarded to the owner's handler. The Show methods read a
 * ProfileCopy under its lock and mark each key button selected when the profile gives it an
 * assignment, with a tooltip naming it. The other methods switch single buttons, and
 * ReleasePictures strips every button of its pictures.
 */
#include "ui/main/KeyboardPicture.h"

#include <QWidget>
#include <array>
#include <string_view>

#include "model/KeyAssignment.h"
#include "model/KeyButtonTable.h"
#include "model/ProfileImage.h"
#include "ui/lang/LanguageTable.h"
#include "ui/main/KeyPrompt.h"
#include "ui/main/MainControls.h"
#include "ui/main/Tooltip.h"
#include "ui/skin/SkinLayout.h"

namespace orvantix::ui {
namespace {

using skin::CPngButton;

// Bank B's G-key slots follow straight after bank A's, one bank being as many slots as there are G
// buttons.
constexpr std::size_t kGKeysPerBank = controls::kGButtonIds.size();
// The skin writes each G key's own name in its top-left corner; the bank caption keeps clear.
constexpr int kGKeyNameWidth = 16;

// A member pointer lets one loop fill different WindowPictures fields from a table.
struct PictureFile {
    QPixmap WindowPictures::*picture;
    std::string_view name;
};

// A missing file and an unreadable format both become nullopt, never a null pixmap.
std::optional<QPixmap> LoadPicture(const std::filesystem::path& folder, std::string_view name) {
    QPixmap picture;
    if (!picture.load(QString::fromStdString((folder / name).string()))) {
        return std::nullopt;
    }
    return picture;
}

// The face pictures in the order of their files; the selected look repeats the disabled one.
constexpr std::array<std::string_view, 4> kFaceFiles{"main_normal.jpg", "main_over.jpg",
                                                     "main_down.jpg", "main_disable.jpg"};
constexpr std::array<PictureFile, 3> kOtherFiles{{
    {&WindowPictures::arrow, "Arrow.jpg"},
    {&WindowPictures::colour0, "main_color0.jpg"},
    {&WindowPictures::colour1, "main_color1.jpg"},
}};

std::optional<skin::ButtonPictures> LoadFaces(const std::filesystem::path& folder) {
    std::array<QPixmap, kFaceFiles.size()> faces;
    // Stops at the first face that fails; all four faces are required.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        auto picture = LoadPicture(folder, kFaceFiles[i]);
        if (!picture) {
            return std::nullopt;
        }
        faces[i] = *picture;
    }
    return skin::ButtonPictures{faces[0], faces[1], faces[2], faces[3], faces[3]};
}

// The slot's assignment in `profile`'s layer; the default for a profile that is not known.
model::KeyAssignment AssignmentOf(const model::ProfileImage& image, std::int32_t profile,
                                  std::size_t slot) {
    // A profile outside 0..kOnboardLayers-1, for example -1, gives a default assignment instead of
    // indexing past the table.
    if (profile < 0 || static_cast<std::size_t>(profile) >= model::kOnboardLayers) {
        return {};
    }
    return image.keys[model::TableIndex(static_cast<std::size_t>(profile), slot)];
}

// For example, with N G buttons, position 2 in bank B is slot kFirstGKeySlot + N + 2.
std::size_t GKeySlot(std::size_t position, bool bankB) {
    return model::kFirstGKeySlot + position + (bankB ? kGKeysPerBank : 0);
}

QString Text(const lang::LanguageTable& texts, std::string_view key, std::size_t slot) {
    return QString::fromStdString(texts.LookupText(key, slot));
}

}  // namespace

std::optional<WindowPictures> WindowPictures::Load(const std::filesystem::path& skinsFolder) {
    auto faces = LoadFaces(skinsFolder);
    if (!faces) {
        return std::nullopt;
    }
    WindowPictures pictures;
    pictures.buttons = *faces;
    // The second set names the same files: sharing the pictures saves reading and holding them
    // twice.
    pictures.secondSet = *faces;
    for (const PictureFile& file : kOtherFiles) {
        auto picture = LoadPicture(skinsFolder, file.name);
        if (!picture) {
            return std::nullopt;
        }
        // Assigns through the member pointer, e.g. Arrow.jpg goes into pictures.arrow.
        pictures.*file.picture = *picture;
    }
    return pictures;
}

KeyboardPicture::KeyboardPicture(QWidget& window, const skin::SkinLayout& layout,
                                 const WindowPictures& pictures, ClickHandler clicked)
    : pictures_(pictures), clicked_(std::move(clicked)) {
    // Skin names for G keys count from 1, so index g asks for name g + 1.
    for (std::size_t g = 0; g < controls::kGButtonIds.size(); ++g) {
        CPngButton& button = AddButton(window, controls::kGButtonIds[g]);
        layout.PlaceImageButton(button, skin::kButtonSection,
                                skin::GKeyButtonName(static_cast<int>(g) + 1), pictures.buttons);
        controls::ApplyTextStyle(button, controls::TextStyle::Caption);
        button.SetTextMargins(kGKeyNameWidth, 0, 0, 0);
    }
    // Each key button's skin name comes from the key index derived from its code.
    for (const model::KeyButton& key : model::KeyButtonTable) {
        CPngButton& button = AddButton(window, key.controlId);
        layout.PlaceImageButton(button, skin::kButtonSection,
                                skin::KeyButtonName(model::KeyIndexFromCode(key.code)),
                                pictures.buttons);
    }
    for (const controls::NamedControl& control : controls::kNamedControls) {
        CPngButton& button = AddButton(window, control.id);
        // Fixed-look controls get a single picture made from the normal face instead of the full
        // four-face set.
        const bool fixed = control.look == controls::Look::Fixed;
        layout.PlaceImageButton(
            button, skin::kButtonSection, control.skinKey,
            fixed ? skin::ButtonPictures::Single(pictures.buttons.normal) : pictures.buttons);
        controls::ApplyTextStyle(button, control.style);
    }
    // Dereferenced without a check, so kVersion must be one of the named controls added above. The
    // version button starts with no text and disabled.
    CPngButton& version = *Button(controls::id::kVersion);
    version.setText(QString());
    version.setEnabled(false);
}

CPngButton& KeyboardPicture::AddButton(QWidget& window, int controlId) {
    // Parented to the window, which owns and deletes it; the map only keeps raw pointers.
    auto* button = new CPngButton(&window);
    // The button is the connection's context, so the connection ends with it. The lambda uses
    // `this`, so the KeyboardPicture must outlive any click on its buttons.
    QObject::connect(button, &CPngButton::clicked, button,
                     [this, controlId] { clicked_(controlId); });
    // A repeated id would replace the map entry, leaving the earlier button on the window but out
    // of reach of Button.
    buttons_[controlId] = button;
    return *button;
}

CPngButton* KeyboardPicture::Button(int controlId) const {
    const auto found = buttons_.find(controlId);
    return found == buttons_.end() ? nullptr : found->second;
}

void KeyboardPicture::ApplyTexts(const lang::LanguageTable& texts, std::size_t slot,
                                 const QString& linkAddress) {
    for (const controls::NamedControl& control : controls::kNamedControls) {
        // Every named control was added in the constructor, so this lookup is expected to find it.
        CPngButton& button = *Button(control.id);
        if (!control.captionKey.empty()) {
            button.setText(Text(texts, control.captionKey, slot));
        }
        if (!control.tooltipKey.empty()) {
            button.SetTooltipText(CutTooltip(texts.LookupText(control.tooltipKey, slot)));
        }
    }
    Button(controls::id::kLink)->SetTooltipText(CutTooltip(linkAddress.toStdString()));
}

void KeyboardPicture::ShowAssignments(const model::ProfileCopy& editing, std::int32_t profile,
                                      bool bankB, const model::TextLookup& text) {
    // The copy's lock is held while its image is read for the key buttons.
    const auto lock = editing.Take();
    const model::ProfileImage& image = editing.Image();
    for (const model::KeyButton& key : model::KeyButtonTable) {
        // The key's name and its slot both derive from the same key code.
        ShowKey(*Button(key.controlId), model::KeyNameByCode(key.code, text), image, profile,
                model::KeyIndexFromCode(key.code), text);
    }
    ShowGKeys(editing, profile, bankB, text);
}

void KeyboardPicture::ShowKey(CPngButton& button, const std::string& name,
                              const model::ProfileImage& image, std::int32_t profile,
                              std::size_t slot, const model::TextLookup& text) {
    const KeyPrompt prompt =
        KeyPromptText(name, AssignmentOf(image, profile, slot), image.macros, text);
    button.SetSelected(prompt.assigned);
    button.SetTooltipText(CutTooltip(prompt.text));
}

void KeyboardPicture::ShowGKeys(const model::ProfileCopy& editing, std::int32_t profile, bool bankB,
                                const model::TextLookup& text) {
    const auto lock = editing.Take();
    for (std::size_t g = 0; g < controls::kGButtonIds.size(); ++g) {
        CPngButton& button = *Button(controls::kGButtonIds[g]);
        // The same widgets serve both banks; only their captions and slots change with `bankB`.
        button.setText(controls::GButtonCaption(g, bankB));
        ShowKey(button, GKeyName(g), editing.Image(), profile, GKeySlot(g, bankB), text);
    }
    // The bank-lock indicator is highlighted while bank B is shown.
    SetIndicator(controls::id::kBankLock, bankB);
}

void KeyboardPicture::SelectProfile(std::int32_t profile) {
    // An out-of-range profile, e.g. -1 or 3 with three layers, leaves every profile button as it
    // was.
    if (profile < 0 || static_cast<std::size_t>(profile) >= model::kOnboardLayers) {
        return;
    }
    for (int n = 0; n < static_cast<int>(model::kOnboardLayers); ++n) {
        // Profile buttons have consecutive ids starting at kFirstProfile.
        Button(controls::id::kFirstProfile + n)->SetSelected(n == profile);
    }
}

void KeyboardPicture::ApplyFlip(bool flip) {
    for (const int id : controls::kFlipKeyIds) {
        Button(id)->setEnabled(!flip);
    }
    SetIndicator(controls::id::kFlipIndicator, flip);
}

void KeyboardPicture::SetIndicator(int controlId, bool highlighted) {
    // Indicators switch between the normal and hover faces: the choice is Second when highlighted
    // and First otherwise.
    Button(controlId)->SetOverridePictures(
        pictures_.buttons.normal, pictures_.buttons.hover,
        highlighted ? skin::OverrideChoice::Second : skin::OverrideChoice::First);
}

void KeyboardPicture::ReleasePictures() {
    for (const auto& [id, button] : buttons_) {
        // Each button gets an empty picture set and loses its override, so none keeps the shared
        // pixmaps.
        button->SetPictures(skin::ButtonPictures{}, false);
        button->ClearOverride(false);
    }
}

}  // namespace orvantix::ui
