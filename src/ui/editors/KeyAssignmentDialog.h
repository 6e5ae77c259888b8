#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/KeyCatalogue.h"
#include "model/MacroList.h"
#include "model/ProfileImage.h"
#include "ui/editors/EditorDialog.h"
#include "ui/editors/KeyCapture.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvantix::ui {
class Prompts;
}

namespace orvantix::ui::editors {

class MacroPage;

// Control ids of the dialog that callers and tests name.
namespace key_id {
inline constexpr int kKeyTab = 1028;
inline constexpr int kMacroTab = 1029;
inline constexpr int kMediaTab = 1030;
inline constexpr int kFunctionTab = 1031;
inline constexpr int kClear = 1032;
inline constexpr int kPagePicture = 1033;
inline constexpr int kTitle = 1131;
inline constexpr int kOnScreenKeyboard = 1132;
inline constexpr int kApply = 1015;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
// The G9 button and the main window's Macro button open the dialog with this id.
inline constexpr int kMacroKey = 1143;
}  // namespace key_id

// The pages, by the assignment type each edits.
enum class KeyPage : std::int16_t { Default = 0, Key = 2, Macro = 4, Multimedia = 7, Function = 8 };

// The key assignment dialog: what one key of the current profile does (another key, a mouse
// button or wheel step, a macro, a multimedia key, a keyboard function, or its default), and the
// macro editor. It works on the editing copy only; its Apply stores the key's assignment and the
// macro list and leaves the writing to the main window's Apply. One object lives as long as the
// main window and is opened and closed.
class KeyAssignmentDialog : public EditorDialog {
    Q_OBJECT

public:
    struct Host {
        model::TextLookup text;
        Prompts& prompts;
        model::ProfileCopy& editing;
        // The keyboard's current onboard profile, -1 while unknown; whether bank B is active.
        std::function<std::int32_t()> currentProfile;
        std::function<bool()> bankB;
        std::function<std::uint32_t()> macroCapacity;
        // The main window's key button of a control id; null for none.
        std::function<skin::ImageButton*(int controlId)> keyButton;
        std::function<void(int controlId, bool highlighted)> highlightKey;
        // Tooltips and looks of every key from the editing copy.
        std::function<void()> refreshKeys;
        // The main window's Apply enabled: there is something to write.
        std::function<void()> changesPending;
        std::function<void()> openHelp;
        // A stored option of the program's settings, by name; nothing when missing.
        std::function<std::optional<std::string>(const std::string& name)> readSetting;
        std::function<void(const std::string& name, const std::string& value)> writeSetting;
        // The on-screen keyboard program; none hides its button.
        std::optional<std::filesystem::path> onScreenKeyboard;
        std::function<void(const std::filesystem::path& program)> startProgram;
    };

    KeyAssignmentDialog(std::filesystem::path skinFile, std::filesystem::path skinFolder, Host host,
                        QWidget* parent = nullptr);
    ~KeyAssignmentDialog() override;

    // Opens the dialog for a key control id (a key, G1..G9, or kMacroKey); false for an id it
    // does not know or while no profile is known.
    bool OpenKeyAssignment(int keyControlId);
    void CloseKeyAssignmentIfOpen();
    int OpenCount() const { return openCount_; }
    void ApplyLanguage();

    // State and controls, for the main window and the tests.
    std::uint16_t KeySlot() const { return keySlot_; }
    std::int16_t Page() const { return page_; }
    bool MacroMode() const { return macroMode_; }
    bool Modified() const { return modified_; }
    bool KeyboardMode() const { return keyboardMode_; }
    bool CaptureOn() const { return captureFilter_.Installed(); }
    MacroPage& Macros() const { return *macroPage_; }
    skin::ImageButton* Button(int controlId) const;
    QLineEdit& CapturedKeyField() const { return *keyName_; }
    QCheckBox& KeyboardRadio() const { return *keyboardRadio_; }
    QCheckBox& MouseRadio() const { return *mouseRadio_; }
    QComboBox& MouseList() const { return *mouseList_; }
    QComboBox& MultimediaList() const { return *mediaList_; }
    QComboBox& FunctionList() const { return *functionList_; }

    void Apply();
    // What the single-key page does with a key event while it is shown: true to swallow it.
    bool CaptureStroke(const KeyStroke& stroke);

protected:
    void LoadPictures() override;
    void DropPictures() override;
    void CloseAsCancel() override;
    void HelpRequested() override;

private:
    enum class PictureSet { Key, Macro, SecondMacro, Media, Function };

    void BuildControls();
    void Connect();
    void Initialise();
    void Place();
    void ShowPage(bool initialValues);
    void ShowPageControls();
    void SelectKeyboardMode(bool keyboard);
    void ChooseTab(int controlId);
    void Clear();
    void Close();
    void MarkModified();
    void ApplyPictures();
    // The picture sets a button can show, and the one it shows now.
    std::vector<PictureSet> SetsOf(int controlId) const;
    PictureSet SetShown(int controlId) const;
    bool ReadRecordDelays();
    void WriteRecordDelays(bool on);
    QString Text(std::string_view key) const;

    Host host_;
    model::MacroNamer namer_;
    MacroPage* macroPage_;
    KeyFilter captureFilter_;

    std::uint16_t keySlot_ = 0;
    int keyControlId_ = 0;
    bool macroMode_ = false;
    std::int16_t page_ = 0;
    model::KeyCode capturedKeyCode_ = 0;
    std::uint32_t storedValue_ = 0;
    bool firstMacroVisit_ = false;
    bool modified_ = false;
    bool keyboardMode_ = true;
    int openCount_ = 0;

    std::map<int, skin::ImageButton*> buttons_;
    // Each button's pieces of the picture sets it can show, while the dialog shows.
    std::map<int, std::map<PictureSet, skin::ButtonPictures>> pieces_;
    // Where the whole-window pictures put each button's face.
    std::map<int, QPoint> origins_;
    QLineEdit* keyName_;
    QCheckBox* keyboardRadio_;
    QCheckBox* mouseRadio_;
    QComboBox* mouseList_;
    QComboBox* mediaList_;
    QComboBox* functionList_;
    QLabel* heading_;
    QLabel* keyHint_;
    QLabel* mediaHint_;
    QLabel* functionHint_;
    QLabel* keyboardLabel_;
    QLabel* mouseLabel_;
};

}  // namespace orvantix::ui::editors
