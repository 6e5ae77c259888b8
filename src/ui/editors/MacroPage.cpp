/*
 * Builds and drives the macro editor inside a skinned dialog: a name selector, a repeat-count
 * field, a three-column step list edited in place through hidden editors, a recording toggle, and
 * a bar showing macro memory use. All edits go to working_, a copy of the committed list. rows_
 * mirrors the steps of the shown macro, and StoreEditorState writes them and the repeat count back
 * before any switch, measure or add. changingSelector_ is set around every change the code makes
 * to the selector, so its signals do not re-enter the selection and rename handlers. Each user
 * change ends in Changed, which marks the host modified and measures memory again.
 */
#include "ui/editors/MacroPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <algorithm>
#include <array>
#include <string>

#include "lang/LanguageKeys.h"
#include "model/KeyImage.h"
#include "platform/text/TextFormat.h"
#include "ui/controls/ControlLook.h"
#include "ui/controls/ReportList.h"
#include "ui/desktop/Prompts.h"
#include "ui/skin/SkinLayout.h"

namespace orvantix::ui::editors {
namespace {

// Pairs a control id with the skin key that places its button and the language key of its caption;
// an empty caption key leaves that button's text untouched in ApplyTexts.
struct PageButton {
    int id;
    std::string_view skinKey;
    std::string_view captionKey;
};

// The buttons in creation order, which is also their order in buttons_; Add and Delete carry no
// caption key.
constexpr std::array<PageButton, 9> kButtons{{
    {macro_id::kAdd, "FUNC_MACRO_ADD", {}},
    {macro_id::kDelete, "FUNC_MACRO_DELETE", {}},
    {macro_id::kRecord, "FUNC_MACRO_RECORD", lang::text::kActionRecord},
    {macro_id::kDeleteStep, "FUNC_MACRO_DELETE2", lang::text::kActionDelete},
    {macro_id::kClearSteps, "FUNC_MACRO_CLEAR", lang::text::kActionClear},
    {macro_id::kTop, "FUNC_MACRO_UP_TOP", lang::text::kActionTop},
    {macro_id::kUp, "FUNC_MACRO_UP", lang::text::kActionUp},
    {macro_id::kDown, "FUNC_MACRO_DOWN", lang::text::kActionDown},
    {macro_id::kBottom, "FUNC_MACRO_DOWN_BOTTOM", lang::text::kActionBottom},
}};

// The buttons that act on the shown macro's steps, usable only while a macro is shown.
constexpr std::array<int, 7> kStepButtons{
    macro_id::kRecord, macro_id::kDeleteStep, macro_id::kClearSteps, macro_id::kTop,
    macro_id::kUp,     macro_id::kDown,       macro_id::kBottom};

// Column indices of the step list in display order: key name, press or release arrow, and pause in
// milliseconds.
enum Column { kKeyColumn, kActionColumn, kPauseColumn };

// Shown in the action column and as the two entries of pressEditor_: index 0 is press and index 1
// is release, matching the value EndPressEdit stores in step.release.
const QString kPressText = QStringLiteral("↓");
const QString kReleaseText = QStringLiteral("  ↑");
// The key and press/release columns show in grey, as texts the user does not type.
const QColor kGreyText{150, 159, 174};

// Point sizes passed to DialogFont for the button captions, the name selector and the step list.
constexpr int kButtonPoints = 10;
constexpr int kSelectorPoints = 12;
constexpr int kStepPoints = 8;
// The bar turns amber this close to full, before the names no longer fit.
constexpr std::size_t kTightPercent = 90;

// Converts a UTF-16 macro name, as the model stores names, into a QString for the selector.
QString FromU16(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

}  // namespace

// The dialog becomes the QObject parent, so the page is destroyed with it. The key filter forwards
// each stroke to RecordKey with the current time. ToggleRecording installs the filter and
// StopRecording removes it.
MacroPage::MacroPage(QWidget& dialog, const skin::SkinLayout& layout, Host host,
                     model::MacroNamer& namer)
    : QObject(&dialog),
      host_(std::move(host)),
      namer_(namer),
      recordFilter_([this](const KeyStroke& stroke) { return RecordKey(stroke, NowMs()); }) {
    // The controls must exist before Connect wires them, and before EnableStepControls disables
    // the step buttons while nothing is selected.
    BuildControls(dialog, layout);
    Connect();
    EnableStepControls();
}

MacroPage::~MacroPage() = default;

QString MacroPage::Text(std::string_view key) const {
    return QString::fromStdString(host_.text(key));
}

// Creates every control as a child of the dialog and places it by its skin key in the button
// section. The three cell editors are instead children of the list's viewport, so PlaceEditor can
// position them over a cell, and they start hidden.
void MacroPage::BuildControls(QWidget& dialog, const skin::SkinLayout& layout) {
    const auto place = [&](QWidget& control, std::string_view key) {
        layout.PlaceControl(control, skin::kButtonSection, key);
    };
    selector_ = new QComboBox(&dialog);
    // The selector is editable so that typing renames the shown macro. NoInsert keeps Enter from
    // adding the typed text as a new item, because OnNameEdited renames the item instead.
    selector_->setEditable(true);
    selector_->setInsertPolicy(QComboBox::NoInsert);
    selector_->setFont(controls::DialogFont(kSelectorPoints));
    // Caps typing at the model's maximum name length.
    selector_->lineEdit()->setMaxLength(static_cast<int>(model::kMaxMacroNameChars));
    place(*selector_, "FUNC_MACRO_LIST");
    repeat_ = new QLineEdit(&dialog);
    // At most three digits can be typed; OnRepeatEdited then clamps the value through the model.
    repeat_->setMaxLength(3);
    place(*repeat_, "FUNC_MACRO_CYCLES");
    steps_ = new controls::ReportList(&dialog);
    steps_->setFont(controls::DialogFont(kStepPoints));
    place(*steps_, "FUNC_MACRO_LIST2");
    // Three columns sharing the list's width; their headers come with the texts.
    steps_->SetColumns({{}, {}, {}}, (steps_->width() - 2) / 3);
    steps_->SetColumnColour(kKeyColumn, kGreyText);
    steps_->SetColumnColour(kActionColumn, kGreyText);
    recordDelays_ = new QCheckBox(&dialog);
    place(*recordDelays_, "FUNC_MACRO_RECORD_DELAY");
    memory_ = new QProgressBar(&dialog);
    memory_->setTextVisible(true);
    place(*memory_, "FUNC_MACRO_MEMORY");
    nameLabel_ = controls::SkinLabel(dialog, layout, "MARCO_NAME_SETTING");
    repeatLabel_ = controls::SkinLabel(dialog, layout, "FUNC_MACRO_CYCLES_PROMPT");
    delaysLabel_ = controls::SkinLabel(dialog, layout, "FUNC_MACRO_RECORD_DELAY2");
    // Each button is placed from the skin and stored with its id in buttons_, which Button
    // searches linearly. The captions are set later, in ApplyTexts.
    for (const PageButton& entry : kButtons) {
        auto* button = new skin::ImageButton(&dialog);
        layout.PlaceImageButton(*button, skin::kButtonSection, entry.skinKey, {});
        button->setFont(controls::DialogFont(kButtonPoints));
        button->SetTextOptions(true, false, controls::CaptionColours());
        buttons_.emplace_back(entry.id, button);
    }
    // The picker lists every picker position in order, so a combo index equals a picker position.
    // EditCell and EndKeyEdit rely on this.
    keyEditor_ = new QComboBox(steps_->viewport());
    for (std::uint16_t pos = 0; pos < model::kPickerEntries; ++pos) {
        keyEditor_->addItem(QString::fromStdString(model::KeyNameByPickerPos(pos, host_.text)));
    }
    pressEditor_ = new QComboBox(steps_->viewport());
    pressEditor_->addItems({kPressText, kReleaseText});
    pauseEditor_ = new QLineEdit(steps_->viewport());
    // Accepts only up to nine digits, or nothing. EndPauseEdit ignores empty text and passes the
    // number to the model's ManualPause.
    pauseEditor_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), pauseEditor_));
    for (QWidget* editor : {static_cast<QWidget*>(keyEditor_), static_cast<QWidget*>(pressEditor_),
                            static_cast<QWidget*>(pauseEditor_)}) {
        editor->hide();
    }
}

// Every connection uses the page as context, so all of them drop when the page is destroyed.
void MacroPage::Connect() {
    connect(selector_, &QComboBox::currentIndexChanged, this, &MacroPage::OnSelectionChanged);
    connect(selector_, &QComboBox::editTextChanged, this, &MacroPage::OnNameEdited);
    connect(repeat_, &QLineEdit::textEdited, this, &MacroPage::OnRepeatEdited);
    // The checkbox writes through to the host at once; it does not go through working_.
    connect(recordDelays_, &QCheckBox::clicked, this,
            [this](bool checked) { host_.setRecordDelays(checked); });
    connect(steps_, &controls::ReportList::CellEditRequested, this, &MacroPage::EditCell);
    // activated fires only on a user choice, not on the setCurrentIndex in EditCell, so opening an
    // editor does not immediately end it.
    connect(keyEditor_, &QComboBox::activated, this, &MacroPage::EndKeyEdit);
    connect(pressEditor_, &QComboBox::activated, this, &MacroPage::EndPressEdit);
    // editingFinished fires on Enter or when the field loses focus, and either one ends the pause
    // edit.
    connect(pauseEditor_, &QLineEdit::editingFinished, this, &MacroPage::EndPauseEdit);
    // Buttons whose slot takes no argument connect directly. The four move buttons share MoveStep,
    // which uses the id to pick the direction.
    const std::array<std::pair<int, void (MacroPage::*)()>, 5> actions{{
        {macro_id::kAdd, &MacroPage::AddMacro},
        {macro_id::kDelete, &MacroPage::DeleteMacro},
        {macro_id::kRecord, &MacroPage::ToggleRecording},
        {macro_id::kDeleteStep, &MacroPage::DeleteStep},
        {macro_id::kClearSteps, &MacroPage::ClearSteps},
    }};
    for (const auto& [id, action] : actions) {
        connect(Button(id), &skin::ImageButton::clicked, this, action);
    }
    for (const int id : {macro_id::kTop, macro_id::kUp, macro_id::kDown, macro_id::kBottom}) {
        connect(Button(id), &skin::ImageButton::clicked, this, [this, id] { MoveStep(id); });
    }
}

// Returns null for an id not among the page's buttons; every caller in this file passes an id from
// kButtons and dereferences the result.
skin::ImageButton* MacroPage::Button(int controlId) const {
    for (const auto& [id, button] : buttons_) {
        if (id == controlId) {
            return button;
        }
    }
    return nullptr;
}

void MacroPage::SetVisible(bool visible) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             selector_, repeat_, steps_, recordDelays_, memory_, nameLabel_, delaysLabel_}) {
        control->setVisible(visible);
    }
    for (const auto& [id, button] : buttons_) {
        button->setVisible(visible);
    }
    // Showing the page refreshes the memory bar, which first stores the editor state into
    // working_.
    if (visible) {
        ShowMemory();
    }
}

void MacroPage::ApplyTexts() {
    nameLabel_->setText(Text(lang::text::kMacroNameSetting));
    repeatLabel_->setText(Text(lang::text::kMacroCycles));
    delaysLabel_->setText(Text(lang::text::kRecordDelay));
    for (const PageButton& entry : kButtons) {
        if (!entry.captionKey.empty()) {
            Button(entry.id)->setText(Text(entry.captionKey));
        }
    }
    // The loop above gave the record button its Record caption, so during a recording the Stop
    // caption must be put back.
    if (Recording()) {
        Button(macro_id::kRecord)->setText(Text(lang::text::kMacroActionStopRecord));
    }
    steps_->SetHeaderTexts({Text(lang::text::kMacroKeysHint), Text(lang::text::kMacroActionHint),
                            Text(lang::text::kMacroDelayMs)});
    // The memory text is also a language text, so it is rebuilt here.
    ShowMemory();
}

// ClearMacroEditor runs first, so any recording stops and rows_ and the selector are empty before
// the copy. selected_ stays -1 from the clear, so ShowMacro shows an empty list and the step
// buttons stay disabled.
void MacroPage::LoadWorkingMacros(const model::MacroList& committed) {
    ClearMacroEditor();
    working_ = committed;
    // This guard matters because adding the first item makes it current, and the resulting index
    // change must not be taken as a user selection.
    changingSelector_ = true;
    for (const model::Macro& macro : working_) {
        selector_->addItem(FromU16(macro.name));
    }
    selector_->setCurrentIndex(-1);
    changingSelector_ = false;
    recordDelays_->setChecked(host_.recordDelays());
    ShowMacro();
}

// The guard keeps OnSelectionChanged from running. selected_ is set and the macro is shown without
// storing the previous one, so callers that need that call StoreEditorState first, as AddMacro
// does.
void MacroPage::SelectIndex(int index) {
    changingSelector_ = true;
    selector_->setCurrentIndex(index);
    changingSelector_ = false;
    selected_ = index;
    ShowMacro();
}

// An id that is not found falls back to index 0. For example, an unknown id with three macros
// selects the first one.
void MacroPage::SelectMacroById(std::uint16_t id) {
    const auto found = model::FindMacroById(working_, id);
    SelectIndex(working_.empty() ? -1 : static_cast<int>(found.value_or(0)));
}

void MacroPage::SelectFirstMacro() {
    SelectIndex(working_.empty() ? -1 : 0);
}

// Keeps only the low 8 bits of the typed number, so 300 gives 44. Text that is not a number gives
// 0.
std::uint8_t MacroPage::RepeatCount() const {
    return static_cast<std::uint8_t>(repeat_->text().toUInt() & 0xFF);
}

// Copies rows_ and the repeat field back into the selected macro. With no valid selection it does
// nothing, so ShowMemory can call it on every refresh.
void MacroPage::StoreEditorState() {
    if (working_.empty() || selected_ < 0 || selected_ >= static_cast<int>(working_.size())) {
        return;
    }
    model::Macro& macro = working_[static_cast<std::size_t>(selected_)];
    macro.repeatCount = RepeatCount();
    macro.actions = rows_;
}

// Recording stops first, so the key filter cannot add steps to the rows_ being cleared.
void MacroPage::ClearMacroEditor() {
    StopRecording();
    editing_.reset();
    for (QWidget* editor : {static_cast<QWidget*>(keyEditor_), static_cast<QWidget*>(pressEditor_),
                            static_cast<QWidget*>(pauseEditor_)}) {
        editor->hide();
    }
    rows_.clear();
    steps_->setRowCount(0);
    // Clearing the selector emits an index change of -1, which the guard hides from
    // OnSelectionChanged.
    changingSelector_ = true;
    selector_->clear();
    changingSelector_ = false;
    working_.clear();
    selected_ = -1;
    EnableStepControls();
}

// Loads the selected macro into rows_ and the list and drops any open cell edit without taking its
// value. With no valid selection the list empties and the repeat field keeps its text.
void MacroPage::ShowMacro() {
    editing_.reset();
    keyEditor_->hide();
    pressEditor_->hide();
    pauseEditor_->hide();
    rows_.clear();
    if (selected_ >= 0 && selected_ < static_cast<int>(working_.size())) {
        const model::Macro& macro = working_[static_cast<std::size_t>(selected_)];
        repeat_->setText(QString::number(macro.repeatCount));
        // Only the first kMaxMacroSteps steps are loaded. Because ShowMemory stores rows_ back
        // afterwards, a longer macro is cut to that length in working_.
        rows_.assign(macro.actions.begin(),
                     macro.actions.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                 macro.actions.size(), model::kMaxMacroSteps)));
    }
    ShowAllRows();
    EnableStepControls();
    ShowMemory();
}

// row must lie within rows_. Any nonzero release value shows as release.
void MacroPage::ShowRow(int row) {
    const model::MacroAction& step = rows_[static_cast<std::size_t>(row)];
    steps_->SetRowTexts(
        row, {QString::fromStdString(model::KeyNameByCode(step.keyCode, host_.text)),
              step.release != 0 ? kReleaseText : kPressText, QString::number(step.delayMs)});
}

void MacroPage::ShowAllRows() {
    steps_->setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        ShowRow(row);
    }
}

// The step buttons follow whether a macro is shown. While recording, Add, Delete and the selector
// are disabled, so the selected macro cannot change.
void MacroPage::EnableStepControls() {
    const bool shown = selected_ >= 0 && !working_.empty();
    for (const int id : kStepButtons) {
        Button(id)->setEnabled(shown);
    }
    const bool recording = Recording();
    Button(macro_id::kAdd)->setEnabled(!recording);
    Button(macro_id::kDelete)->setEnabled(!recording);
    selector_->setEnabled(!recording);
}

// Stores the shown macro, then measures the whole working list against the keyboard's capacity.
// When the host reports 0, the model's largest area is used instead.
void MacroPage::ShowMemory() {
    StoreEditorState();
    const model::MacroImageSizes sizes = model::MeasureMacroImage(working_);
    const std::uint32_t known = host_.macroCapacity();
    const auto capacity = static_cast<std::size_t>(known != 0 ? known : model::kLargestMacroArea);
    const char* level = "";
    std::string_view key = lang::text::kMacroMemoryUse;
    // shortSize over capacity is the over level. fullSize over capacity is tight, with the
    // no-names message. fullSize above 90 percent is tight, with the normal message. For example,
    // capacity 1000, fullSize 950 and shortSize 700 give tight with kMacroMemoryUse, because 95000
    // > 90000.
    if (sizes.shortSize > capacity) {
        level = "over";
        key = lang::text::kMacroMemoryTooLong;
    } else if (sizes.fullSize > capacity) {
        level = "tight";
        key = lang::text::kMacroMemoryNoNames;
    } else if (sizes.fullSize * 100 > capacity * kTightPercent) {
        level = "tight";
    }
    // FormatText fills the text with the full size, the capacity and the short size, in that
    // order.
    const std::string text =
        text::FormatText(host_.text(key), {static_cast<std::int64_t>(sizes.fullSize),
                                           static_cast<std::int64_t>(capacity),
                                           static_cast<std::int64_t>(sizes.shortSize)});
    memory_->setRange(0, static_cast<int>(capacity));
    // The value is capped at capacity, so an over-full list shows a full bar.
    memory_->setValue(static_cast<int>(std::min(sizes.fullSize, capacity)));
    // The bar's format would read %-sequences of the language text as its own.
    memory_->setFormat(
        QString::fromStdString(text).replace(QLatin1Char('%'), QStringLiteral("%%")));
    memory_->setToolTip(QString::fromStdString(text));
    // level is a dynamic property read by the style sheet. The widget is repolished only when the
    // level changes, because style sheets do not re-read properties on their own.
    if (memory_->property("level").toString() != QLatin1String(level)) {
        memory_->setProperty("level", QString::fromLatin1(level));
        memory_->style()->unpolish(memory_);
        memory_->style()->polish(memory_);
    }
}

void MacroPage::Changed() {
    host_.markModified();
    ShowMemory();
}

// Stores the old macro under the previous selected_ before switching. An index of -1 leaves
// nothing shown.
void MacroPage::OnSelectionChanged(int index) {
    if (changingSelector_) {
        return;
    }
    StoreEditorState();
    selected_ = index;
    ShowMacro();
}

void MacroPage::OnNameEdited(const QString& typed) {
    if (changingSelector_) {
        return;
    }
    // With no macros at all, typing creates the first macro with a fresh id. The selector item
    // takes the name RenameMacro returns, while the field keeps the typed text.
    if (working_.empty()) {
        if (typed.isEmpty()) {
            return;
        }
        working_.push_back(model::NewMacro(u"", model::AllocateMacroId(working_)));
        const std::u16string& name =
            model::RenameMacro(working_, 0, typed.toStdU16String(), namer_);
        changingSelector_ = true;
        selector_->addItem(FromU16(name));
        selector_->setCurrentIndex(0);
        selector_->setEditText(typed);
        changingSelector_ = false;
        selected_ = 0;
        ShowMacro();
        Changed();
        return;
    }
    // Nothing is renamed when no macro is selected or the text already equals the stored name, as
    // it does right after a selection change.
    if (selected_ < 0 || typed == selector_->itemText(selected_)) {
        return;
    }
    const std::u16string& name = model::RenameMacro(working_, static_cast<std::size_t>(selected_),
                                                    typed.toStdU16String(), namer_);
    // The item takes the name stored; the field keeps what is being typed.
    QLineEdit& field = *selector_->lineEdit();
    // Setting the current item's text rewrites the line edit, so the typed text and the cursor
    // position are put back afterwards.
    const int cursor = field.cursorPosition();
    changingSelector_ = true;
    selector_->setItemText(selected_, FromU16(name));
    field.setText(typed);
    field.setCursorPosition(cursor);
    changingSelector_ = false;
    Changed();
}

// Non-numeric text, including an empty field, counts as 0. The field is rewritten only when the
// clamped count differs from what was typed.
void MacroPage::OnRepeatEdited(const QString& typed) {
    bool number = false;
    const qlonglong value = typed.toLongLong(&number);
    const std::uint8_t count = model::ClampRepeatCount(number ? value : 0);
    if (!number || value != count) {
        repeat_->setText(QString::number(count));
    }
    Changed();
}

void MacroPage::AddMacro() {
    StoreEditorState();
    // Returns nothing when no macro can be added, and the user is then told the kMaxMacros limit.
    const auto added = model::AddMacro(working_, namer_);
    if (!added) {
        host_.prompts.Tell(lang::text::kMacroErrorTooMany,
                           {static_cast<std::int64_t>(model::kMaxMacros)});
        return;
    }
    // The guard keeps addItem from acting as a selection; SelectIndex then shows the new macro.
    changingSelector_ = true;
    selector_->addItem(FromU16(working_[*added].name));
    changingSelector_ = false;
    SelectIndex(static_cast<int>(*added));
    Changed();
}

// The host confirms first. Afterwards the previous macro is selected, or the new first one:
// deleting index 2 selects 1, and deleting index 0 selects the macro that was second.
void MacroPage::DeleteMacro() {
    if (working_.empty() || selected_ < 0) {
        return;
    }
    const auto at = static_cast<std::size_t>(selected_);
    if (!host_.confirmDelete(working_[at])) {
        return;
    }
    working_.erase(working_.begin() + static_cast<std::ptrdiff_t>(at));
    changingSelector_ = true;
    selector_->removeItem(selected_);
    changingSelector_ = false;
    SelectIndex(working_.empty() ? -1 : std::max(selected_ - 1, 0));
    Changed();
}

// The list's current row counts only when it falls inside rows_; having no current row gives
// nullopt.
std::optional<std::size_t> MacroPage::SelectedRow() const {
    const int row = steps_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

// Rows out of range are ignored. Otherwise the row is made current in the key column and scrolled
// into view.
void MacroPage::SelectRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    steps_->setCurrentCell(row, kKeyColumn);
    steps_->scrollToItem(steps_->item(row, kKeyColumn));
}

// The open cell edit is finished first, so a pending pause is taken and editing_ cannot point past
// the removed row.
void MacroPage::DeleteStep() {
    const auto row = SelectedRow();
    if (!row) {
        return;
    }
    FinishCellEdit();
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*row));
    steps_->removeRow(static_cast<int>(*row));
    Changed();
}

// Asks the user only when there are steps to clear.
void MacroPage::ClearSteps() {
    if (rows_.empty() || !host_.prompts.Ask(lang::text::kMacroActionClearConfirm)) {
        return;
    }
    FinishCellEdit();
    rows_.clear();
    ShowAllRows();
    Changed();
}

void MacroPage::MoveStep(int controlId) {
    const auto row = SelectedRow();
    if (!row) {
        return;
    }
    FinishCellEdit();
    // rows_ is not empty here, because SelectedRow found a row, so last cannot wrap.
    const std::size_t last = rows_.size() - 1;
    std::size_t target = *row;
    switch (controlId) {
        case macro_id::kTop:
            target = 0;
            break;
        case macro_id::kUp:
            target = *row == 0 ? 0 : *row - 1;
            break;
        case macro_id::kDown:
            target = std::min(*row + 1, last);
            break;
        default:
            target = last;
            break;
    }
    const auto from = rows_.begin() + static_cast<std::ptrdiff_t>(*row);
    const auto to = rows_.begin() + static_cast<std::ptrdiff_t>(target);
    // Rotation moves only the selected step and shifts the steps in between by one. For rows A B C
    // D, moving B to the bottom gives A C D B, and moving D to the top gives D A B C. When target
    // equals row, nothing moves.
    if (target < *row) {
        std::rotate(to, from, from + 1);
    } else {
        std::rotate(from, from + 1, to + 1);
    }
    ShowAllRows();
    SelectRow(static_cast<int>(target));
    Changed();
}

// Recording needs a shown macro. Any cell edit ends first, then the recorder starts at the current
// time, the key filter is installed and the buttons lock.
void MacroPage::ToggleRecording() {
    if (Recording()) {
        StopRecording();
        return;
    }
    if (selected_ < 0 || working_.empty()) {
        return;
    }
    FinishCellEdit();
    recorder_.Start(NowMs());
    recordFilter_.Install();
    skin::ImageButton& record = *Button(macro_id::kRecord);
    record.setText(Text(lang::text::kMacroActionStopRecord));
    record.SetSelected(true);
    EnableStepControls();
}

// Returns at once when not recording, so ClearMacroEditor and EditCell can call it without
// checking.
void MacroPage::StopRecording() {
    if (!Recording()) {
        return;
    }
    recorder_.Stop();
    recordFilter_.Remove();
    skin::ImageButton& record = *Button(macro_id::kRecord);
    record.setText(Text(lang::text::kMacroActionRecord));
    record.SetSelected(false);
    EnableStepControls();
}

// One stroke may give several steps, which are added in order; the return value tells the filter
// whether to swallow the key.
bool MacroPage::RecordKey(const KeyStroke& stroke, std::uint64_t nowMs) {
    const MacroRecorder::Outcome outcome = recorder_.OnKey(stroke, nowMs);
    for (const RecordedStep& step : outcome.steps) {
        AddRecordedStep(step);
    }
    return outcome.swallow;
}

// RecordedPause turns the gap into a pause according to the record-delays box. InsertStep places
// the step relative to the selected row, or returns nothing when it refuses the step.
void MacroPage::AddRecordedStep(const RecordedStep& step) {
    const model::MacroAction action{RecordedPause(step.gapMs, recordDelays_->isChecked()),
                                    step.code, step.release};
    const auto at = model::InsertStep(rows_, action, SelectedRow(), model::StepDelay::Gap);
    if (!at) {
        return;
    }
    const int row = static_cast<int>(*at);
    steps_->insertRow(row);
    ShowRow(row);
    // The row above is redrawn as well, in case the insertion with StepDelay::Gap changed it.
    if (row > 0) {
        ShowRow(row - 1);
    }
    // Selecting the new row makes the next recorded step go in relative to it.
    SelectRow(row);
    Changed();
}

void MacroPage::EditCell(int row, int column) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    FinishCellEdit();
    const model::MacroAction& step = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case kKeyColumn: {
            // A key code with no picker position leaves the picker with no current item.
            const std::uint16_t pos = model::PickerPosFromCode(step.keyCode);
            keyEditor_->setCurrentIndex(pos < model::kPickerEntries ? pos : -1);
            steps_->PlaceEditor(*keyEditor_, row, column);
            break;
        }
        case kActionColumn:
            pressEditor_->setCurrentIndex(step.release != 0 ? 1 : 0);
            steps_->PlaceEditor(*pressEditor_, row, column);
            break;
        case kPauseColumn:
            // Recording stops before a pause is typed, so keys typed into the field do not go to
            // the recorder.
            StopRecording();
            pauseEditor_->setText(QString::number(step.delayMs));
            pauseEditor_->selectAll();
            steps_->PlaceEditor(*pauseEditor_, row, column);
            break;
        // Any other column is refused with a message, and no edit starts.
        default:
            host_.prompts.Tell(lang::text::kMacroActionErrorModify);
            return;
    }
    // Set last, after FinishCellEdit has cleared any earlier edit.
    editing_ = std::pair{row, column};
}

// Only the pause field holds unsaved input. The key and press pickers commit on activation, so
// here they are just hidden.
void MacroPage::FinishCellEdit() {
    if (editing_ && editing_->second == kPauseColumn) {
        EndPauseEdit();
    }
    editing_.reset();
    keyEditor_->hide();
    pressEditor_->hide();
}

// pickerPos is the picker's combo index. Choosing the key already stored is not a change and does
// not mark the dialog modified.
void MacroPage::EndKeyEdit(int pickerPos) {
    keyEditor_->hide();
    if (!editing_ || editing_->second != kKeyColumn || pickerPos < 0) {
        return;
    }
    const int row = editing_->first;
    editing_.reset();
    model::MacroAction& step = rows_[static_cast<std::size_t>(row)];
    if (pickerPos == model::PickerPosFromCode(step.keyCode)) {
        return;
    }
    step.keyCode = model::KeyCodeFromPickerPos(static_cast<std::uint16_t>(pickerPos));
    ShowRow(row);
    Changed();
}

// Index 0 stores press and index 1 stores release; choosing the current value changes nothing.
void MacroPage::EndPressEdit(int index) {
    pressEditor_->hide();
    if (!editing_ || editing_->second != kActionColumn || index < 0) {
        return;
    }
    const int row = editing_->first;
    editing_.reset();
    model::MacroAction& step = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::uint16_t>(index) == step.release) {
        return;
    }
    step.release = static_cast<std::uint16_t>(index);
    ShowRow(row);
    Changed();
}

void MacroPage::EndPauseEdit() {
    if (!editing_ || editing_->second != kPauseColumn) {
        return;
    }
    const int row = editing_->first;
    // Taken before the message box a large number shows, which ends the edit again.
    editing_.reset();
    pauseEditor_->hide();
    const QString typed = pauseEditor_->text();
    if (typed.isEmpty()) {
        return;
    }
    bool number = false;
    const qlonglong value = typed.toLongLong(&number);
    // Text that does not parse is treated as INT64_MAX, so ManualPause cuts it to its maximum and
    // the user is told that maximum.
    const model::ManualPauseTaken pause = model::ManualPause(number ? value : INT64_MAX);
    if (pause.cutToMaximum) {
        host_.prompts.Tell(lang::text::kMacroActionErrorDelayMax,
                           {static_cast<std::int64_t>(model::kMaxManualPauseMs)});
    }
    rows_[static_cast<std::size_t>(row)].delayMs = pause.ms;
    ShowRow(row);
    Changed();
}

}  // namespace orvantix::ui::editors
