#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "model/KeyCatalogue.h"
#include "model/Macro.h"
#include "model/MacroList.h"
#include "ui/editors/KeyCapture.h"
#include "ui/skin/ImageButton.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace orvantix::skin {
class SkinLayout;
}
namespace orvantix::ui::controls {
class ReportList;
}

namespace orvantix::ui {
class Prompts;
}

namespace orvantix::ui::editors {

// Control ids of the macro page's buttons.
namespace macro_id {
inline constexpr int kAdd = 1017;
inline constexpr int kDelete = 1018;
inline constexpr int kRecord = 1020;
inline constexpr int kDeleteStep = 1021;
inline constexpr int kClearSteps = 1022;
inline constexpr int kTop = 1023;
inline constexpr int kUp = 1024;
inline constexpr int kDown = 1025;
inline constexpr int kBottom = 1026;
}  // namespace macro_id

// The macro editor of the key assignment dialog: the selector with the macro's name, the repeat
// count, the step list edited in place, recording, and how much of the keyboard's macro memory
// the list takes. It works on a working copy of the macro list that only the dialog's Apply
// commits.
class MacroPage : public QObject {
    Q_OBJECT

public:
    struct Host {
        model::TextLookup text;
        // Messages and questions, with the dialog in front.
        Prompts& prompts;
        std::function<void()> markModified;
        // Whether a macro that keys may play can go: asked before a delete.
        std::function<bool(const model::Macro&)> confirmDelete;
        // Bytes of the keyboard's macro area; 0 when unknown.
        std::function<std::uint32_t()> macroCapacity;
        // The record-delays option as stored, and storing it.
        std::function<bool()> recordDelays;
        std::function<void(bool)> setRecordDelays;
    };

    MacroPage(QWidget& dialog, const skin::SkinLayout& layout, Host host, model::MacroNamer& namer);
    ~MacroPage() override;

    // Shows or hides every control of the page but the repeat-count label.
    void SetVisible(bool visible);
    void ApplyTexts();

    // The working list from the committed one; nothing selected.
    void LoadWorkingMacros(const model::MacroList& committed);
    void SelectMacroById(std::uint16_t id);
    void SelectFirstMacro();
    void StoreEditorState();
    int SelectedMacroIndex() const { return selected_; }
    std::uint8_t RepeatCount() const;
    model::MacroList& Working() { return working_; }
    // Empties the page and lets the working list go.
    void ClearMacroEditor();

    // Ends a cell edit in progress, taking what was typed.
    void FinishCellEdit();
    // Starts the in-place editor of a cell: key, press/release or pause column.
    void EditCell(int row, int column);

    void ToggleRecording();
    bool Recording() const { return recorder_.Recording(); }
    void StopRecording();
    // What the recorder does with a key event while recording: true to swallow it.
    bool RecordKey(const KeyStroke& stroke, std::uint64_t nowMs);

    // For the dialog's tests and its memory line.
    controls::ReportList& StepList() const { return *steps_; }
    QComboBox& Selector() const { return *selector_; }
    QLineEdit& RepeatField() const { return *repeat_; }
    QCheckBox& RecordDelaysBox() const { return *recordDelays_; }
    QProgressBar& MemoryBar() const { return *memory_; }
    skin::ImageButton* Button(int controlId) const;
    const std::vector<model::MacroAction>& Steps() const { return rows_; }
    QComboBox& KeyEditor() const { return *keyEditor_; }
    QComboBox& PressEditor() const { return *pressEditor_; }
    QLineEdit& PauseEditor() const { return *pauseEditor_; }

private:
    void BuildControls(QWidget& dialog, const skin::SkinLayout& layout);
    void Connect();
    void ShowMacro();
    void ShowRow(int row);
    void ShowAllRows();
    void EnableStepControls();
    void ShowMemory();
    void Changed();
    void OnSelectionChanged(int index);
    void OnNameEdited(const QString& text);
    void OnRepeatEdited(const QString& text);
    void AddMacro();
    void DeleteMacro();
    void DeleteStep();
    void ClearSteps();
    void MoveStep(int controlId);
    void AddRecordedStep(const RecordedStep& step);
    void SelectIndex(int index);
    void SelectRow(int row);
    QString Text(std::string_view key) const;
    std::optional<std::size_t> SelectedRow() const;
    void EndKeyEdit(int pickerPos);
    void EndPressEdit(int index);
    void EndPauseEdit();

    Host host_;
    model::MacroNamer& namer_;
    model::MacroList working_;
    int selected_ = -1;
    bool changingSelector_ = false;
    // The steps of the macro shown, as the list shows them.
    std::vector<model::MacroAction> rows_;
    MacroRecorder recorder_;
    KeyFilter recordFilter_;
    // The cell being edited: row and column.
    std::optional<std::pair<int, int>> editing_;

    QComboBox* selector_;
    QLineEdit* repeat_;
    controls::ReportList* steps_;
    QCheckBox* recordDelays_;
    QProgressBar* memory_;
    QLabel* nameLabel_;
    QLabel* repeatLabel_;
    QLabel* delaysLabel_;
    QComboBox* keyEditor_;
    QComboBox* pressEditor_;
    QLineEdit* pauseEditor_;
    std::vector<std::pair<int, skin::ImageButton*>> buttons_;
};

}  // namespace orvantix::ui::editors
