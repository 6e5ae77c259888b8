/*
 * Edits what one key or G key does in the current onboard profile: a single key or mouse button, a
 * macro, a multimedia key or a function. OpenKeyAssignment maps the clicked control to a key slot,
 * reads that slot's assignment from the host's editing image under its lock and shows the matching
 * page. The tabs, Clear and key capture change page_ and the working values. Apply commits the
 * macro list, writes the slot back into the image and tells the host. Close hides the dialog and
 * zeroes openCount_, which allows the next opening. LoadPictures cuts button pictures per picture
 * set from skin files, and ApplyPictures chooses among them by page.
 */
#include "ui/editors/KeyAssignmentDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>

#include "lang/LanguageKeys.h"
#include "model/KeyAssignment.h"
#include "model/KeyButtonTable.h"
#include "ui/controls/ControlLook.h"
#include "ui/desktop/Prompts.h"
#include "ui/editors/MacroPage.h"

namespace orvantix::ui::editors {
namespace {

// The G key controls of one bank; their count is also the slot offset of bank B.
constexpr const auto& kGKeyIds = model::kGKeyControlIds;
constexpr std::size_t kGKeysPerBank = kGKeyIds.size();

// Mouse list positions 0..4 stand for these codes.
constexpr std::array<model::KeyCode, 5> kMouseCodes{
    model::keys::kMouseLeft, model::keys::kMouseRight, model::keys::kMouseMiddle,
    model::keys::kWheelUp, model::keys::kWheelDown};
// Row i of the function list shows entry i, and the row index is the value Apply stores.
constexpr std::array<std::string_view, 11> kFunctionTexts{
    lang::text::kFunctionDescription1, lang::text::kFunctionDescription2,
    lang::text::kFunctionDescription3, lang::text::kFunctionDescription4,
    lang::text::kFunctionDescription5, lang::text::kFunctionDescription6,
    lang::text::kFunctionDescription7, lang::text::kFunctionDescription8,
    lang::text::kFunctionDescription9, lang::text::kFunctionDescription10,
    lang::text::kFunctionDescription11};

struct DialogButton {
    int id;
    std::string_view skinKey;
};

// Every button BuildControls makes, with its skin key. kPagePicture is the page's picture, shown
// as a disabled button behind the other controls.
constexpr std::array<DialogButton, 11> kButtons{{
    {key_id::kTitle, "CONTROL_TITLE"},
    {key_id::kClear, "CONTROL_CLEAR"},
    {key_id::kOnScreenKeyboard, "CONTROL_OSK"},
    {key_id::kKeyTab, "CONTROL_KEY"},
    {key_id::kMacroTab, "CONTROL_MACRO"},
    {key_id::kMediaTab, "CONTROL_MEDIA"},
    {key_id::kFunctionTab, "CONTROL_FUNCTION"},
    {key_id::kPagePicture, "CONTROL_MASK"},
    {key_id::kApply, "CONTROL2_APPLY"},
    {key_id::kOk, "CONTROL_OK"},
    {key_id::kCancel, "CONTROL_CANCEL"},
}};

// Macro mode leaves only the Macro page: these buttons are off and show the second macro set.
constexpr std::array<int, 5> kMacroModeOff{key_id::kKeyTab, key_id::kMediaTab, key_id::kFunctionTab,
                                           key_id::kClear, key_id::kTitle};

struct TabCaption {
    int id;
    std::string_view key;
};
// Captions set by ApplyLanguage. In macro mode every caption here is blank except Macro, OK and
// Cancel.
constexpr std::array<TabCaption, 6> kCaptions{{
    {key_id::kKeyTab, lang::text::kSingleKey},
    {key_id::kMacroTab, lang::text::kMacroSetting},
    {key_id::kMediaTab, lang::text::kMultiMedia},
    {key_id::kFunctionTab, lang::text::kFunctionKey},
    {key_id::kOk, lang::text::kMacroOk},
    {key_id::kCancel, lang::text::kMacroCancel},
}};

// The macro page's buttons. Their origins are kept alongside the dialog's own, so LoadPictures
// cuts pictures for them too.
constexpr std::array<int, 9> kMacroPageButtons{
    macro_id::kAdd,        macro_id::kDelete,     macro_id::kRecord,
    macro_id::kDeleteStep, macro_id::kClearSteps, macro_id::kTop,
    macro_id::kUp,         macro_id::kDown,       macro_id::kBottom};

constexpr int kTabPoints = 10;
constexpr int kKeyNamePoints = 18;
constexpr int kListPoints = 12;

// The assignment types this dialog has a page for; Apply leaves any other type in the slot
// untouched.
bool KnownPage(std::int16_t page) {
    return page == model::assignment::kDefault || page == model::assignment::kKey ||
           page == model::assignment::kMacro || page == model::assignment::kMultimedia ||
           page == model::assignment::kFunction;
}

}  // namespace

KeyAssignmentDialog::KeyAssignmentDialog(std::filesystem::path skinFile,
                                         std::filesystem::path skinFolder, Host host,
                                         QWidget* parent)
    : EditorDialog(std::move(skinFile), std::move(skinFolder), parent),
      host_(std::move(host)),
      captureFilter_([this](const KeyStroke& stroke) { return CaptureStroke(stroke); }) {
    setStyleSheet(controls::SkinStyleSheet());
    // Application modal: the other windows take no input while this shows.
    setWindowModality(Qt::ApplicationModal);
    BuildControls();
    Connect();
}

KeyAssignmentDialog::~KeyAssignmentDialog() = default;

QString KeyAssignmentDialog::Text(std::string_view key) const {
    return QString::fromStdString(host_.text(key));
}

skin::ImageButton* KeyAssignmentDialog::Button(int controlId) const {
    const auto found = buttons_.find(controlId);
    // Looks in the dialog's own buttons first and asks the macro page otherwise, so macro_id ids
    // work here too.
    return found == buttons_.end() ? macroPage_->Button(controlId) : found->second;
}

void KeyAssignmentDialog::BuildControls() {
    const skin::SkinLayout& layout = Layout();
    for (const DialogButton& entry : kButtons) {
        auto* button = new skin::ImageButton(this);
        layout.PlaceImageButton(*button, skin::kButtonSection, entry.skinKey, {});
        button->setFont(controls::DialogFont(kTabPoints));
        button->SetTextOptions(true, false, controls::CaptionColours());
        buttons_[entry.id] = button;
    }
    // The title and the page picture are never clickable. The picture is lowered so the controls
    // stay above it.
    buttons_.at(key_id::kTitle)->setEnabled(false);
    buttons_.at(key_id::kPagePicture)->setEnabled(false);
    buttons_.at(key_id::kPagePicture)->lower();
    // The on-screen keyboard button shows only when the host names a program for it.
    buttons_.at(key_id::kOnScreenKeyboard)->setVisible(host_.onScreenKeyboard.has_value());

    const auto place = [&](QWidget& control, std::string_view key) {
        layout.PlaceControl(control, skin::kButtonSection, key);
    };
    const auto label = [&](std::string_view key) {
        return controls::SkinLabel(*this, layout, key);
    };
    heading_ = label("KEY_SETTING");
    keyHint_ = label("TISHI_SINGLE_STATIC");
    mediaHint_ = label("MEDIA_SETTING_TISHI");
    functionHint_ = label("FUNCTION_KEY_SETTING_TISHI");
    keyboardLabel_ = label("FUNC_KEY_RADIO_KB_STATIC");
    mouseLabel_ = label("FUNC_KEY_RADIO_MOU_STATIC");
    keyName_ = new QLineEdit(this);
    keyName_->setReadOnly(true);
    keyName_->setFont(controls::DialogFont(kKeyNamePoints));
    // The field holds one character less than model::kKeyNameCapacity.
    keyName_->setMaxLength(static_cast<int>(model::kKeyNameCapacity) - 1);
    place(*keyName_, "FUNC_KEY_INPUT");
    keyboardRadio_ = new QCheckBox(this);
    place(*keyboardRadio_, "FUNC_KEY_RADIO_KB");
    mouseRadio_ = new QCheckBox(this);
    place(*mouseRadio_, "FUNC_KEY_RADIO_MOU");
    const auto list = [&](std::string_view key) {
        auto* made = new QComboBox(this);
        made->setFont(controls::DialogFont(kListPoints));
        place(*made, key);
        return made;
    };
    mouseList_ = list("FUNC_MOUSE_SELECT");
    mediaList_ = list("FUNC_MEDIA_SELECT");
    functionList_ = list("FUNC_FUNCTION_SELECT");
    // The lists get empty rows only. ApplyLanguage fills in the texts, so the row counts stay
    // fixed while the language changes.
    for (std::size_t i = 0; i < kMouseCodes.size(); ++i) {
        mouseList_->addItem({});
    }
    for (std::size_t i = 0; i < model::kMultimediaKeys; ++i) {
        mediaList_->addItem({});
    }
    for (std::size_t i = 0; i < kFunctionTexts.size(); ++i) {
        functionList_->addItem({});
    }

    // The macro page shares this dialog's layout, texts and prompts. Deleting a macro asks first
    // only when model::KeysPlayMacro finds keys in the current profile that play it.
    macroPage_ = new MacroPage(
        *this, layout,
        MacroPage::Host{.text = host_.text,
                        .prompts = host_.prompts,
                        .markModified = [this] { MarkModified(); },
                        .confirmDelete =
                            [this](const model::Macro& macro) {
                                return !model::KeysPlayMacro(host_.editing, macro,
                                                             host_.currentProfile()) ||
                                       host_.prompts.Ask(lang::text::kMacroDeleteConfirmOfKeys);
                            },
                        .macroCapacity = host_.macroCapacity,
                        .recordDelays = [this] { return ReadRecordDelays(); },
                        .setRecordDelays = [this](bool on) { WriteRecordDelays(on); }},
        namer_);
    // Taken after every button is placed. LoadPictures cuts each button's pieces from these
    // points.
    for (const auto& [id, button] : buttons_) {
        origins_[id] = button->ImageOrigin();
    }
    for (const int id : kMacroPageButtons) {
        origins_[id] = macroPage_->Button(id)->ImageOrigin();
    }
}

void KeyAssignmentDialog::Connect() {
    for (const int tab :
         {key_id::kKeyTab, key_id::kMacroTab, key_id::kMediaTab, key_id::kFunctionTab}) {
        connect(Button(tab), &skin::ImageButton::clicked, this, [this, tab] { ChooseTab(tab); });
    }
    connect(Button(key_id::kClear), &skin::ImageButton::clicked, this, [this] { Clear(); });
    connect(Button(key_id::kApply), &skin::ImageButton::clicked, this, [this] { Apply(); });
    // OK applies and then closes, whether or not anything changed.
    connect(Button(key_id::kOk), &skin::ImageButton::clicked, this, [this] {
        Apply();
        Close();
    });
    connect(Button(key_id::kCancel), &skin::ImageButton::clicked, this, [this] { Close(); });
    connect(Button(key_id::kOnScreenKeyboard), &skin::ImageButton::clicked, this, [this] {
        if (host_.onScreenKeyboard) {
            host_.startProgram(*host_.onScreenKeyboard);
        }
    });
    // Either mode button sets the page to kKey, so choosing a mode turns a default assignment into
    // a key assignment.
    connect(keyboardRadio_, &QCheckBox::clicked, this, [this] {
        SelectKeyboardMode(true);
        page_ = model::assignment::kKey;
    });
    connect(mouseRadio_, &QCheckBox::clicked, this, [this] {
        SelectKeyboardMode(false);
        page_ = model::assignment::kKey;
    });
}

bool KeyAssignmentDialog::OpenKeyAssignment(int keyControlId) {
    const std::int32_t profile = host_.currentProfile();
    // Only one opening at a time, and only for an onboard profile.
    if (openCount_ > 0 || !model::IsOnboardProfile(profile)) {
        return false;
    }
    const auto g = std::find(kGKeyIds.begin(), kGKeyIds.end(), keyControlId);
    const auto key =
        std::find_if(model::KeyButtonTable.begin(), model::KeyButtonTable.end(),
                     [&](const model::KeyButton& b) { return b.controlId == keyControlId; });
    if (g != kGKeyIds.end()) {
        // The slot is the first G slot plus the control's position, plus one bank's count in bank
        // B. For example, the third control in bank B is kFirstGKeySlot + 2 + kGKeysPerBank.
        keySlot_ = static_cast<std::uint16_t>(model::kFirstGKeySlot + (g - kGKeyIds.begin()) +
                                              (host_.bankB() ? kGKeysPerBank : 0));
    } else if (key != model::KeyButtonTable.end()) {
        // A control that is not a G key is found by its key code; a control in neither table is
        // refused.
        keySlot_ = model::KeyIndexFromCode(key->code);
    } else {
        return false;
    }
    macroMode_ = keyControlId == key_id::kMacroKey;
    keyControlId_ = keyControlId;
    host_.highlightKey(keyControlId_, true);
    Initialise();
    show();
    raise();
    activateWindow();
    return true;
}

void KeyAssignmentDialog::Initialise() {
    // Marks the dialog open until Close.
    openCount_ = 1;
    mouseList_->setCurrentIndex(0);
    mediaList_->setCurrentIndex(0);
    functionList_->setCurrentIndex(0);
    macroPage_->StopRecording();
    {
        // The lock lives only for this block, while the macros and the slot are read from the
        // image.
        const auto lock = host_.editing.Take();
        macroPage_->LoadWorkingMacros(host_.editing.Image().macros);
        const model::KeyAssignment& a = host_.editing.Image().keys[model::TableIndex(
            static_cast<std::size_t>(host_.currentProfile()), keySlot_)];
        // page_ may be a type with no page here; ShowPage and ShowPageControls then treat it like
        // the key page.
        page_ = a.type;
        storedValue_ = a.value;
    }
    // The repeat count starts at 1 at every opening.
    macroPage_->RepeatField().setText(QStringLiteral("1"));
    firstMacroVisit_ = true;
    modified_ = false;
    Button(key_id::kApply)->setEnabled(false);
    for (const int id : kMacroModeOff) {
        // In macro mode these buttons are off. The title is always off.
        Button(id)->setEnabled(!macroMode_ && id != key_id::kTitle);
    }
    if (macroMode_) {
        // Macro mode always opens on the macro page, whatever the slot holds.
        page_ = model::assignment::kMacro;
    }
    capturedKeyCode_ = 0;
    keyName_->clear();
    // true: the page's controls take the slot's stored value.
    ShowPage(true);
    Place();
    ApplyLanguage();
    ApplyPictures();
}

void KeyAssignmentDialog::Place() {
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    // Falls back to a 1920×1080 area when no screen is known.
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const int w = width();
    const int h = height();
    // Centred on the screen in macro mode, or when the host has no button for the control.
    if (macroMode_ || host_.keyButton(keyControlId_) == nullptr) {
        move(area.center() - QPoint(w / 2, h / 2));
        return;
    }
    const skin::ImageButton& key = *host_.keyButton(keyControlId_);
    // The key's rectangle on the screen; right and bottom below are one past its edges.
    const QRect k(key.mapToGlobal(QPoint(0, 0)), key.size());
    const int right = k.right() + 1;
    const int bottom = k.bottom() + 1;
    const int screenW = area.right() + 1;
    const int screenH = area.bottom() + 1;
    const bool fitsRight = screenW - right >= w;
    const bool fitsLeft = k.left() - area.left() >= w;
    const bool fitsBelow = screenH - bottom >= h;
    const bool fitsAbove = k.top() - area.top() >= h;
    // Tries right-below, right-above, left-below and left-above in that order, and stays at
    // right-below when none fits. For example, a key whose right edge is at 149 on a 1920-wide
    // screen leaves 1770 to the right, so a 400-wide dialog fits there.
    QPoint at(right, bottom);
    if (fitsRight && fitsBelow) {
        at = {right, bottom};
    } else if (fitsRight && fitsAbove) {
        at = {right, k.top() - h};
    } else if (fitsLeft && fitsBelow) {
        at = {k.left() - w, bottom};
    } else if (fitsLeft && fitsAbove) {
        at = {k.left() - w, k.top() - h};
    }
    move(at);
}

void KeyAssignmentDialog::ShowPage(bool initialValues) {
    if (page_ == model::assignment::kMacro) {
        captureFilter_.Remove();
        if (initialValues) {
            // The macro id is in the low 16 bits of the stored value.
            macroPage_->SelectMacroById(static_cast<std::uint16_t>(storedValue_ & 0xFFFF));
        } else if (firstMacroVisit_) {
            firstMacroVisit_ = false;
            if (storedValue_ == 0) {
                macroPage_->SelectFirstMacro();
            }
        }
    } else if (page_ == model::assignment::kMultimedia || page_ == model::assignment::kFunction) {
        captureFilter_.Remove();
        macroPage_->StopRecording();
        QComboBox& list = page_ == model::assignment::kMultimedia ? *mediaList_ : *functionList_;
        // The stored row is used only when it is in range. Otherwise row 0 from Initialise stays.
        if (initialValues && storedValue_ < static_cast<std::uint32_t>(list.count())) {
            list.setCurrentIndex(static_cast<int>(storedValue_));
        }
    } else {
        macroPage_->StopRecording();
        // Keys are captured only on the key and default pages.
        captureFilter_.Install();
        if (initialValues) {
            // The stored value is taken as a key code, for a default slot too.
            capturedKeyCode_ = static_cast<model::KeyCode>(storedValue_);
        }
        if (page_ == model::assignment::kKey) {
            // A stored mouse code picks mouse mode and that code's row in the mouse list.
            const auto mouse = std::find(kMouseCodes.begin(), kMouseCodes.end(), capturedKeyCode_);
            if (mouse != kMouseCodes.end()) {
                SelectKeyboardMode(false);
                mouseList_->setCurrentIndex(static_cast<int>(mouse - kMouseCodes.begin()));
            } else {
                SelectKeyboardMode(true);
                // Code 0 leaves the key name empty.
                if (capturedKeyCode_ != 0) {
                    keyName_->setText(
                        QString::fromStdString(model::KeyNameByCode(capturedKeyCode_, host_.text)));
                }
            }
        } else {
            SelectKeyboardMode(true);
        }
    }
    ShowPageControls();
}

void KeyAssignmentDialog::ShowPageControls() {
    const bool macro = page_ == model::assignment::kMacro;
    const bool media = page_ == model::assignment::kMultimedia;
    const bool function = page_ == model::assignment::kFunction;
    // The key controls show for kKey, kDefault and any type without a page of its own.
    const bool key = !macro && !media && !function;
    macroPage_->SetVisible(macro);
    for (QWidget* control : std::initializer_list<QWidget*>{
             keyName_, keyboardRadio_, mouseRadio_, mouseList_, keyboardLabel_, mouseLabel_}) {
        control->setVisible(key);
    }
    // The hints are hidden in macro mode.
    keyHint_->setVisible(key && !macroMode_);
    mediaList_->setVisible(media);
    mediaHint_->setVisible(media && !macroMode_);
    functionList_->setVisible(function);
    functionHint_->setVisible(function && !macroMode_);
    Button(key_id::kKeyTab)->SetSelected(key);
    Button(key_id::kMacroTab)->SetSelected(macro);
    Button(key_id::kMediaTab)->SetSelected(media);
    Button(key_id::kFunctionTab)->SetSelected(function);
    ApplyPictures();
}

// CaptureStroke and Apply read keyboardMode_.
void KeyAssignmentDialog::SelectKeyboardMode(bool keyboard) {
    keyboardMode_ = keyboard;
    keyName_->setEnabled(keyboard);
    mouseList_->setEnabled(!keyboard);
    keyboardRadio_->setChecked(keyboard);
    mouseRadio_->setChecked(!keyboard);
}

void KeyAssignmentDialog::ChooseTab(int controlId) {
    std::int16_t page = model::assignment::kKey;
    switch (controlId) {
        case key_id::kMacroTab:
            page = model::assignment::kMacro;
            break;
        case key_id::kMediaTab:
            page = model::assignment::kMultimedia;
            break;
        case key_id::kFunctionTab:
            page = model::assignment::kFunction;
            break;
        default:
            // The single-key page also edits the default.
            if (page_ == model::assignment::kKey || page_ == model::assignment::kDefault) {
                return;
            }
            break;
    }
    if (page == page_) {
        return;
    }
    page_ = page;
    // false: the controls keep the values already in them.
    ShowPage(false);
    MarkModified();
}

void KeyAssignmentDialog::Clear() {
    // From another page this moves to the key page first. On the default page ChooseTab returns
    // and the test below fails, so nothing changes.
    ChooseTab(key_id::kKeyTab);
    if (page_ == model::assignment::kKey) {
        keyName_->clear();
        // Apply then stores the default type with value 0.
        page_ = model::assignment::kDefault;
        SelectKeyboardMode(true);
    }
}

bool KeyAssignmentDialog::CaptureStroke(const KeyStroke& stroke) {
    const Verdict verdict = CaptureKey(stroke, keyboardMode_);
    if (verdict.captured) {
        keyName_->setText(
            QString::fromStdString(model::KeyNameByCode(*verdict.captured, host_.text)));
        capturedKeyCode_ = *verdict.captured;
        // A captured key turns a default page into the key page.
        page_ = model::assignment::kKey;
        MarkModified();
    }
    // swallow tells the filter whether to consume the keystroke.
    return verdict.swallow;
}

void KeyAssignmentDialog::MarkModified() {
    modified_ = true;
    Button(key_id::kApply)->setEnabled(true);
}

void KeyAssignmentDialog::Apply() {
    // Finishing the cell edit and stopping recording first makes the working list complete before
    // it is committed.
    macroPage_->FinishCellEdit();
    macroPage_->StopRecording();
    const std::int32_t profile = host_.currentProfile();
    if (!model::IsOnboardProfile(profile)) {
        return;
    }
    macroPage_->StoreEditorState();
    const model::MacroListCommitted committed =
        model::CommitMacroList(host_.editing, macroPage_->Working(), profile);
    if (!committed.resetSlots.empty()) {
        host_.refreshKeys();
    }
    if (committed.changed) {
        host_.changesPending();
    }
    // Assignments the dialog has no page for (programs, texts) stay as they are.
    if (KnownPage(page_)) {
        model::KeyAssignment assigned;
        assigned.type = page_;
        const bool gKey = keySlot_ >= model::kFirstGKeySlot &&
                          keySlot_ < model::kFirstGKeySlot + model::kGKeySlots;
        // G keys carry their own auxiliary id, and other keys carry 0.
        assigned.auxiliary = gKey ? model::GKeyAuxiliaryId(keySlot_ - model::kFirstGKeySlot) : 0;
        if (page_ == model::assignment::kKey && keyboardMode_) {
            assigned.value = capturedKeyCode_;
            // No captured key, or the slot's own key code, stores the default: capturing a key on
            // its own slot undoes its assignment.
            if (capturedKeyCode_ == 0 || model::KeyIndexFromCode(capturedKeyCode_) == keySlot_) {
                assigned.type = model::assignment::kDefault;
            }
        } else if (page_ == model::assignment::kKey) {
            // A list with no current row (-1) stores row 0.
            assigned.value =
                kMouseCodes[static_cast<std::size_t>(std::max(mouseList_->currentIndex(), 0))];
        } else if (page_ == model::assignment::kMacro) {
            const model::MacroList& macros = macroPage_->Working();
            const int selected = macroPage_->SelectedMacroIndex();
            if (macros.empty()) {
                assigned.type = model::assignment::kDefault;
            } else {
                // A selection out of range stores macro id 0. The repeat count replaces the G
                // key's auxiliary id.
                assigned.value = selected >= 0 && selected < static_cast<int>(macros.size())
                                     ? macros[static_cast<std::size_t>(selected)].id
                                     : 0;
                assigned.auxiliary = macroPage_->RepeatCount();
            }
        } else if (page_ == model::assignment::kMultimedia) {
            assigned.value = static_cast<std::uint32_t>(std::max(mediaList_->currentIndex(), 0));
        } else if (page_ == model::assignment::kFunction) {
            assigned.value = static_cast<std::uint32_t>(std::max(functionList_->currentIndex(), 0));
        }
        const auto lock = host_.editing.Take();
        model::ProfileImage& image = host_.editing.Image();
        const std::size_t index = model::TableIndex(static_cast<std::size_t>(profile), keySlot_);
        // Giving the slot a page here erases any text kept for it.
        image.texts.erase(static_cast<std::uint16_t>(index));
        model::KeyAssignment& slot = image.keys[index];
        slot.type = assigned.type;
        slot.auxiliary = assigned.auxiliary;
        slot.value = assigned.value;
    }
    // The keys are refreshed and the host told even when the slot's type had no page.
    host_.refreshKeys();
    modified_ = false;
    Button(key_id::kApply)->setEnabled(false);
    host_.changesPending();
}

void KeyAssignmentDialog::Close() {
    // Calls after the dialog is closed (OK, then a window close) do nothing.
    if (openCount_ == 0) {
        return;
    }
    captureFilter_.Remove();
    macroPage_->StopRecording();
    macroPage_->ClearMacroEditor();
    modified_ = false;
    openCount_ = 0;
    host_.highlightKey(keyControlId_, false);
    hide();
}

void KeyAssignmentDialog::CloseKeyAssignmentIfOpen() {
    Close();
}

void KeyAssignmentDialog::CloseAsCancel() {
    Close();
}

void KeyAssignmentDialog::HelpRequested() {
    // F1 is ignored while a macro is recording.
    if (!macroPage_->Recording()) {
        host_.openHelp();
    }
}

void KeyAssignmentDialog::ApplyLanguage() {
    namer_.SetPrefix(Text(lang::text::kMacroNewPrefix).toStdU16String());
    heading_->setText(Text(macroMode_ ? lang::text::kMacroEditHint : lang::text::kKeySettingHint));
    keyHint_->setText(Text(lang::text::kSingleKeyHint));
    mediaHint_->setText(Text(lang::text::kMediaEditHint));
    functionHint_->setText(Text(lang::text::kFunctionHint));
    keyboardLabel_->setText(Text(lang::text::kMacroKeyboardKey));
    mouseLabel_->setText(Text(lang::text::kMacroMouseKey));
    for (const TabCaption& caption : kCaptions) {
        const bool blank = macroMode_ && caption.id != key_id::kMacroTab &&
                           caption.id != key_id::kOk && caption.id != key_id::kCancel;
        Button(caption.id)->setText(blank ? QString() : Text(caption.key));
    }
    Button(key_id::kApply)->setText(Text(lang::text::kProfileApply));
    Button(key_id::kClear)->SetTooltipText(Text(lang::text::kAssignClearPrompt));
    Button(key_id::kOnScreenKeyboard)
        ->SetTooltipText(Text(lang::text::kAssignOnScreenKeyboardPrompt));
    for (std::size_t i = 0; i < kMouseCodes.size(); ++i) {
        mouseList_->setItemText(static_cast<int>(i),
                                Text(model::KeyInfoFromCode(kMouseCodes[i]).languageKey));
    }
    const auto& multimedia = model::MultimediaList();
    for (std::size_t i = 0; i < multimedia.size(); ++i) {
        mediaList_->setItemText(static_cast<int>(i), QString::fromStdString(model::KeyNameByCode(
                                                         multimedia[i].code, host_.text)));
    }
    for (std::size_t i = 0; i < kFunctionTexts.size(); ++i) {
        functionList_->setItemText(static_cast<int>(i), Text(kFunctionTexts[i]));
    }
    macroPage_->ApplyTexts();
}

bool KeyAssignmentDialog::ReadRecordDelays() {
    const std::string name = host_.text(lang::text::kMacroActionRecordDelay);
    // The setting's name is the language text of the key, so it follows the current language. A
    // missing value reads as "0".
    const std::string stored = host_.readSetting(name).value_or("0");
    const bool on = stored == "1";
    // Anything but 0 or 1 is taken as 0 and stored so.
    WriteRecordDelays(on);
    return on;
}

void KeyAssignmentDialog::WriteRecordDelays(bool on) {
    host_.writeSetting(host_.text(lang::text::kMacroActionRecordDelay), on ? "1" : "0");
}

// ---- pictures ----

std::vector<KeyAssignmentDialog::PictureSet> KeyAssignmentDialog::SetsOf(int controlId) const {
    // Macro mode stays for the whole opening: its pictures are all an opening needs.
    if (controlId == key_id::kPagePicture) {
        // The page picture can show any of the four page sets, or only the macro set in macro
        // mode.
        if (macroMode_) {
            return {PictureSet::Macro};
        }
        return {PictureSet::Key, PictureSet::Macro, PictureSet::Media, PictureSet::Function};
    }
    if (std::find(kMacroModeOff.begin(), kMacroModeOff.end(), controlId) != kMacroModeOff.end()) {
        // These buttons show the second macro set in macro mode.
        return {macroMode_ ? PictureSet::SecondMacro : PictureSet::Key};
    }
    // The dialog's other buttons use the key set, and the macro page's buttons use the macro set.
    return {buttons_.count(controlId) != 0 ? PictureSet::Key : PictureSet::Macro};
}

KeyAssignmentDialog::PictureSet KeyAssignmentDialog::SetShown(int controlId) const {
    if (controlId != key_id::kPagePicture) {
        // Every button other than the page picture has one set.
        return SetsOf(controlId).front();
    }
    // The default page, and any type without a page, shows the key set.
    switch (page_) {
        case model::assignment::kMacro:
            return PictureSet::Macro;
        case model::assignment::kMultimedia:
            return PictureSet::Media;
        case model::assignment::kFunction:
            return PictureSet::Function;
        default:
            return PictureSet::Key;
    }
}

void KeyAssignmentDialog::LoadPictures() {
    SkinnedDialog::LoadPictures();
    // Normal, hover, pressed and disabled of each set.
    static constexpr std::array<std::pair<PictureSet, std::array<const char*, 4>>, 5> kSets{{
        {PictureSet::Key, {"key_normal.jpg", "key_over.jpg", "key_down.jpg", "key_normal.jpg"}},
        {PictureSet::Macro,
         {"macro_normal.jpg", "macro_over.jpg", "macro_down.jpg", "macro_disable.jpg"}},
        {PictureSet::SecondMacro,
         {"macro2_normal.jpg", "macro2_over.jpg", "macro2_down.jpg", "macro2_disable.jpg"}},
        {PictureSet::Media,
         {"media_normal.jpg", "media_over.jpg", "media_down.jpg", "media_normal.jpg"}},
        {PictureSet::Function,
         {"function_normal.jpg", "function_over.jpg", "function_down.jpg", "function_normal.jpg"}},
    }};
    // The position of the disabled look in each set's file list.
    constexpr std::size_t kDisabledLook = 3;
    // A set's files are decoded once each, and only when some button shows that look of them;
    // only the pieces under the buttons stay.
    std::map<std::string_view, QImage> decoded;
    // Decodes a file the first time a button needs it and reuses it after that.
    const auto whole = [&](std::string_view file) -> const QImage& {
        auto found = decoded.find(file);
        if (found == decoded.end()) {
            found = decoded
                        .emplace(file, QImage(QString::fromStdString(
                                           skin::SkinPicturePath(SkinFolder(), file).string())))
                        .first;
        }
        return found->second;
    };
    for (const auto& [set, files] : kSets) {
        // Emptied for each set, so only one set's decoded files are held at a time.
        decoded.clear();
        for (const auto& [id, origin] : origins_) {
            const std::vector<PictureSet> sets = SetsOf(id);
            if (std::find(sets.begin(), sets.end(), set) == sets.end()) {
                continue;
            }
            // The piece under the button, taken one pixel up and left of its origin. ApplyPictures
            // then places it at (1, 1).
            const QRect source(origin - QPoint(1, 1), Button(id)->size());
            // Made on first use for this button and set.
            skin::ButtonPictures& pieces = pieces_[id][set];
            const std::array<QPixmap*, 4> looks{&pieces.normal, &pieces.hover, &pieces.pressed,
                                                &pieces.disabled};
            for (std::size_t look = 0; look < looks.size(); ++look) {
                // The page picture is always disabled: only that look is kept of it.
                if (id != key_id::kPagePicture || look == kDisabledLook) {
                    *looks[look] = QPixmap::fromImage(whole(files[look]).copy(source));
                }
            }
            // The selected look is the pressed one.
            pieces.selected = pieces.pressed;
        }
    }
    ApplyPictures();
}

void KeyAssignmentDialog::ApplyPictures() {
    for (const auto& [id, origin] : origins_) {
        const auto found = pieces_.find(id);
        if (found == pieces_.end()) {
            // A button with no pieces keeps its origin and gets an empty set.
            Button(id)->SetPictures(origin, {});
            continue;
        }
        Button(id)->SetPictures(QPoint(1, 1), found->second[SetShown(id)]);
    }
}

void KeyAssignmentDialog::DropPictures() {
    // The buttons let go of their pieces before the base drops its pictures.
    pieces_.clear();
    ApplyPictures();
    SkinnedDialog::DropPictures();
}

}  // namespace orvantix::ui::editors
