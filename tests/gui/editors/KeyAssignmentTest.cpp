// The key assignment dialog and its macro page in the running window: what a user's keys, clicks
// and typing leave in the editing copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <filesystem>
#include <string>

#include "model/KeyAssignment.h"
#include "model/KeyImage.h"
#include "platform/registry/Registry.h"
#include "platform/text/TextFormat.h"
#include "tests/gui/window/MainWindowFixture.h"
#include "ui/controls/ReportList.h"
#include "ui/editors/KeyAssignmentDialog.h"
#include "ui/editors/MacroPage.h"

namespace orvantix::test {
namespace {

using ui::MainWindow;
using ui::editors::KeyAssignmentDialog;
namespace key_id = ui::editors::key_id;
namespace macro_id = ui::editors::macro_id;
namespace assignment = model::assignment;

// Control ids of the picture buttons for the A and B keys and for G3, clicked through the main
// window's picture.
constexpr int kKeyA = 1058;
constexpr int kKeyB = 1075;
constexpr int kG3 = 1002;
// Slots the dialog reports through KeySlot for those keys; the G9 slot is the first G-key slot
// plus 8.
constexpr std::size_t kSlotA = 0x1E;
constexpr std::size_t kSlotB = 0x30;
constexpr std::size_t kSlotG9 = model::kFirstGKeySlot + 8;
// Linux input codes.
constexpr quint32 kLinuxA = 30;
constexpr quint32 kLinuxB = 48;

// Helpers here read and write the window's editing copy only while holding the lock that Take
// returns.
class KeyAssignment : public MainWindowFixture {
protected:
    // The lock object lives until the function returns, so all of `set` runs under it.
    static void SetUpCopy(MainWindow& window,
                          const std::function<void(model::ProfileImage&)>& set) {
        model::ProfileCopy& editing = window.Store().EditingCopy();
        const auto lock = editing.Take();
        set(editing.Image());
    }

    // Reads table 0 at the slot and returns a copy taken while the lock is held.
    static model::KeyAssignment Slot(MainWindow& window, std::size_t slot) {
        model::ProfileCopy& editing = window.Store().EditingCopy();
        const auto lock = editing.Take();
        return editing.Image().keys[model::TableIndex(0, slot)];
    }

    // OpenCount of 1 shows that a single click opened the dialog exactly once.
    static KeyAssignmentDialog& Open(MainWindow& window, int controlId) {
        window.Picture()->Button(controlId)->click();
        KeyAssignmentDialog* dialog = window.KeyAssignment();
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->OpenCount(), 1);
        return *dialog;
    }

    // A key event as X11 delivers it, sent to whatever has the focus in `window`.
    static void Key(QWidget& window, quint32 linuxKey, QEvent::Type type, bool repeat = false) {
        // X11 keycodes are Linux input codes plus 8. The Qt key is unknown, so the dialog has to
        // go by the native code. The event goes to the focused widget, or to the window if nothing
        // has focus.
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, linuxKey + 8, 0, 0, {}, repeat);
        QWidget* target = window.focusWidget() != nullptr ? window.focusWidget() : &window;
        QApplication::sendEvent(target, &event);
    }
    static void Tap(QWidget& window, quint32 linuxKey) {
        Key(window, linuxKey, QEvent::KeyPress);
        Key(window, linuxKey, QEvent::KeyRelease);
    }

    // isNew is cleared so the macro counts as existing. Steps alternate the third field between 0
    // and 1 with a delay of 10 and code 0x1E; for 2 steps that gives {10, 0x1E, 0} then {10, 0x1E,
    // 1}.
    static model::Macro MacroWithSteps(std::u16string name, std::uint16_t id, std::size_t steps) {
        model::Macro macro = model::NewMacro(name, id);
        macro.isNew = 0;
        for (std::size_t i = 0; i < steps; ++i) {
            macro.actions.push_back({10, 0x1E, static_cast<std::uint16_t>(i % 2)});
        }
        return macro;
    }

    static void SaveScreenshot(QWidget& widget, const char* name) {
        const std::filesystem::path folder =
            std::filesystem::path(ORVANTIX_BUILD_DIR) / "screenshots";
        // create_directories does nothing if the folder already exists, so tests can share it.
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(widget.grab().save(QString::fromStdString((folder / name).string())));
    }
};

TEST_F(KeyAssignment, ACapturedKeyIsStoredAndTheKeyItselfMeansItsDefault) {
    RunWithKeyboard([&](MainWindow& window) {
        KeyAssignmentDialog& dialog = Open(window, kKeyA);
        EXPECT_EQ(dialog.KeySlot(), kSlotA);
        EXPECT_TRUE(dialog.CaptureOn());
        // Apply stays disabled until something is modified.
        EXPECT_FALSE(dialog.Button(key_id::kApply)->isEnabled());

        // Only the press of B is taken; the repeated press and the release of A that follow change
        // nothing.
        Key(dialog, kLinuxB, QEvent::KeyPress);
        // Releases and auto-repeats are swallowed without being taken.
        Key(dialog, kLinuxA, QEvent::KeyPress, true);
        Key(dialog, kLinuxA, QEvent::KeyRelease);
        EXPECT_EQ(dialog.CapturedKeyField().text(), "B");
        EXPECT_EQ(dialog.Page(), assignment::kKey);
        EXPECT_TRUE(dialog.Modified());
        EXPECT_TRUE(dialog.Button(key_id::kApply)->isEnabled());

        dialog.Button(key_id::kApply)->click();
        // Apply stores the captured key with value 0x30 and enables the main window's own Apply,
        // while the dialog's Apply goes back to disabled.
        EXPECT_EQ(Slot(window, kSlotA),
                  (model::KeyAssignment{.type = assignment::kKey, .value = 0x30}));
        EXPECT_TRUE(window.ApplyEnabled());
        EXPECT_FALSE(dialog.Button(key_id::kApply)->isEnabled());

        // Capturing the key the dialog was opened for stores kDefault rather than that key, and OK
        // closes the dialog with capture off.
        Tap(dialog, kLinuxA);
        dialog.Button(key_id::kOk)->click();
        EXPECT_EQ(Slot(window, kSlotA).type, assignment::kDefault);
        EXPECT_EQ(dialog.OpenCount(), 0);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.CaptureOn());
    });
}

TEST_F(KeyAssignment, ClearThenOkReturnsTheKeyToItsDefault) {
    RunWithKeyboard([&](MainWindow& window) {
        // The slot starts assigned to B, so the dialog opens showing B with the keyboard radio
        // checked.
        SetUpCopy(window, [](model::ProfileImage& image) {
            image.keys[model::TableIndex(0, kSlotA)] = {.type = assignment::kKey, .value = 0x30};
        });
        KeyAssignmentDialog& dialog = Open(window, kKeyA);
        EXPECT_EQ(dialog.CapturedKeyField().text(), "B");
        EXPECT_TRUE(dialog.KeyboardRadio().isChecked());

        // Clear moves to the default page and empties the field; OK then stores kDefault.
        dialog.Button(key_id::kClear)->click();
        EXPECT_EQ(dialog.Page(), assignment::kDefault);
        EXPECT_TRUE(dialog.CapturedKeyField().text().isEmpty());
        dialog.Button(key_id::kOk)->click();
        EXPECT_EQ(Slot(window, kSlotA).type, assignment::kDefault);
    });
}

TEST_F(KeyAssignment, OtherPagesStoreTheirListPositionsAndMouseFunctions) {
    RunWithKeyboard([&](MainWindow& window) {
        KeyAssignmentDialog& dialog = Open(window, kKeyA);
        // Leaving the key tab turns capture off. Multimedia and function entries store the list
        // position as the value, here 5 and 10.
        dialog.Button(key_id::kMediaTab)->click();
        EXPECT_FALSE(dialog.CaptureOn());
        dialog.MultimediaList().setCurrentIndex(5);
        dialog.Button(key_id::kApply)->click();
        EXPECT_EQ(Slot(window, kSlotA),
                  (model::KeyAssignment{.type = assignment::kMultimedia, .value = 5}));

        dialog.Button(key_id::kFunctionTab)->click();
        dialog.FunctionList().setCurrentIndex(10);
        dialog.Button(key_id::kApply)->click();
        EXPECT_EQ(Slot(window, kSlotA),
                  (model::KeyAssignment{.type = assignment::kFunction, .value = 10}));

        dialog.Button(key_id::kKeyTab)->click();
        EXPECT_TRUE(dialog.CaptureOn());
        // With the mouse radio, list position 4 stores a key assignment whose value is kWheelDown.
        dialog.MouseRadio().click();
        dialog.MouseList().setCurrentIndex(4);
        dialog.Button(key_id::kOk)->click();
        EXPECT_EQ(Slot(window, kSlotA), (model::KeyAssignment{.type = assignment::kKey,
                                                              .value = model::keys::kWheelDown}));

        // Opened again, the page and the mouse function come back.
        KeyAssignmentDialog& again = Open(window, kKeyA);
        EXPECT_TRUE(again.MouseRadio().isChecked());
        EXPECT_EQ(again.MouseList().currentIndex(), 4);
        again.Button(key_id::kCancel)->click();
    });
}

TEST_F(KeyAssignment, G9OpensCentredOnTheMacroPageAndItsPromptNamesTheMacro) {
    RunWithKeyboard([&](MainWindow& window) {
        SetUpCopy(window, [](model::ProfileImage& image) {
            image.macros = {MacroWithSteps(u"Fire", 1, 2)};
        });
        // The G9 button opens the dialog in macro mode on the macro page. The key, media and
        // function tabs and Clear are disabled.
        KeyAssignmentDialog& dialog = Open(window, key_id::kMacroKey);
        EXPECT_TRUE(dialog.MacroMode());
        EXPECT_EQ(dialog.Page(), assignment::kMacro);
        EXPECT_EQ(dialog.KeySlot(), kSlotG9);
        // Halves of even sizes round differently in a rectangle's centre.
        EXPECT_LE(
            (dialog.geometry().center() - dialog.screen()->geometry().center()).manhattanLength(),
            2);
        for (const int off :
             {key_id::kKeyTab, key_id::kMediaTab, key_id::kFunctionTab, key_id::kClear}) {
            EXPECT_FALSE(dialog.Button(off)->isEnabled()) << off;
        }
        // The selector shows the macro's name. Its steps list the key name in column 0, an arrow
        // for the step whose third field is 1 in column 1, and the 10 delay in column 2.
        EXPECT_EQ(dialog.Macros().Selector().currentText(), "Fire");
        const ui::controls::ReportList& steps = dialog.Macros().StepList();
        ASSERT_EQ(steps.rowCount(), 2);
        EXPECT_EQ(steps.item(0, 0)->text(), "A");
        EXPECT_EQ(steps.item(1, 1)->text(), "  ↑");
        EXPECT_EQ(steps.item(1, 2)->text(), "10");
        SaveScreenshot(dialog, "key_assignment_macro.png");
        // Painted, the buttons hold their pieces of the sets macro mode shows.
        const auto piece = [](const char* file, const QWidget& button) {
            return QImage(QString(ORVANTIX_BIN_DIR "/Skins/") + file)
                .copy(button.geometry().translated(-1, -1))
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto shown = [](const QPixmap& picture) {
            return picture.toImage().convertToFormat(QImage::Format_RGB32);
        };
        const skin::ImageButton& tab = *dialog.Button(key_id::kKeyTab);
        EXPECT_EQ(shown(tab.Pictures().normal), piece("macro2_normal.jpg", tab));
        const skin::ImageButton& ok = *dialog.Button(key_id::kOk);
        EXPECT_EQ(shown(ok.Pictures().hover), piece("key_over.jpg", ok));
        const skin::ImageButton& page = *dialog.Button(key_id::kPagePicture);
        EXPECT_EQ(shown(page.Pictures().disabled), piece("macro_disable.jpg", page));

        // OK stores the macro assignment with auxiliary and value both 1, the macro's id. The
        // button's tooltip then reads G9, the set prompt, the macro prompt, the name, and a
        // closing parenthesis.
        dialog.Button(key_id::kOk)->click();
        EXPECT_EQ(Slot(window, kSlotG9),
                  (model::KeyAssignment{.type = assignment::kMacro, .auxiliary = 1, .value = 1}));
        EXPECT_EQ(
            window.Picture()->Button(key_id::kMacroKey)->toolTip(),
            "G9" + LanguageText("KEY_PROMPT_SET") + LanguageText("KEY_PROMPT_MACRO") + "Fire)");
    });
}

TEST_F(KeyAssignment, BankBAddressesTheSecondSetOfGKeys) {
    RunWithKeyboard([&](MainWindow& window) {
        // The fake keyboard's bank button switches the session to bank B, which is awaited before
        // clicking G3.
        Keyboard().PressBankButton();
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Session().State().BankB(); }));
        KeyAssignmentDialog& dialog = Open(window, kG3);
        // On bank B, G3 addresses slot 0x10B and does not open in macro mode.
        EXPECT_EQ(dialog.KeySlot(), 0x10B);
        EXPECT_FALSE(dialog.MacroMode());
        dialog.Button(key_id::kCancel)->click();
    });
}

TEST_F(KeyAssignment, ADeletedMacroWhoseIdIsReusedResetsTheKeysThatPlayedIt) {
    RunWithKeyboard([&](MainWindow& window) {
        SetUpCopy(window, [](model::ProfileImage& image) {
            image.macros = {MacroWithSteps(u"Old", 1, 2)};
            image.keys[model::TableIndex(0, kSlotB)] = {
                .type = assignment::kMacro, .auxiliary = 1, .value = 1};
        });
        KeyAssignmentDialog& dialog = Open(window, kKeyA);
        dialog.Button(key_id::kMacroTab)->click();
        ui::editors::MacroPage& page = dialog.Macros();
        EXPECT_EQ(page.SelectedMacroIndex(), 0);

        // The queued answer confirms the delete question, which is asked exactly once.
        desktop_->answers.push_back(true);
        page.Button(macro_id::kDelete)->click();
        ASSERT_EQ(desktop_->questions.size(), 1u);
        EXPECT_TRUE(page.Working().empty());
        // The new macro reuses id 1. On OK, B's assignment to the deleted macro is reset to
        // default, while A, opened on the macro tab, gets the new macro with value 1.
        page.Button(macro_id::kAdd)->click();
        ASSERT_EQ(page.Working().size(), 1u);
        EXPECT_EQ(page.Working()[0].id, 1);

        dialog.Button(key_id::kOk)->click();
        EXPECT_EQ(Slot(window, kSlotB).type, assignment::kDefault);
        EXPECT_EQ(Slot(window, kSlotA).type, assignment::kMacro);
        EXPECT_EQ(Slot(window, kSlotA).value, 1u);
    });
}

// Automatic names are the language's prefix and a counter, in the name field and the list.
TEST_F(KeyAssignment, NewMacrosAreNamedByTheLanguagesPrefix) {
    RunWithKeyboard([&](MainWindow& window) {
        SetUpCopy(window, [](model::ProfileImage& image) { image.macros.clear(); });
        KeyAssignmentDialog& dialog = Open(window, kKeyA);
        dialog.Button(key_id::kMacroTab)->click();
        ui::editors::MacroPage& page = dialog.Macros();
        page.Button(macro_id::kAdd)->click();
        page.Button(macro_id::kAdd)->click();
        const QString prefix = LanguageText("MACRO_NEW_PREFIX");
        // A non-empty prefix keeps the name checks from passing on empty strings.
        ASSERT_FALSE(prefix.isEmpty());
        ASSERT_EQ(page.Working().size(), 2u);
        EXPECT_EQ(QString::fromStdU16String(page.Working()[0].name), prefix + "1");
        EXPECT_EQ(QString::fromStdU16String(page.Working()[1].name), prefix + "2");
        dialog.Button(key_id::kCancel)->click();
    });
}

TEST_F(KeyAssignment, TypedPausesAreRoundedAndLimited) {
    RunWithKeyboard([&](MainWindow& window) {
        SetUpCopy(window, [](model::ProfileImage& image) {
            image.macros = {MacroWithSteps(u"Fire", 1, 2)};
        });
        ui::editors::MacroPage& page = Open(window, key_id::kMacroKey).Macros();
        // Opens the pause editor on row 0, column 2, and emits editingFinished to commit the text.
        // It returns the delay that was stored.
        const auto typePause = [&](const char* typed) {
            page.EditCell(0, 2);
            EXPECT_TRUE(page.PauseEditor().isVisible());
            page.PauseEditor().setText(typed);
            emit page.PauseEditor().editingFinished();
            return page.Steps()[0].delayMs;
        };
        // 12345 is stored as 12340 and 7 as 0. 50000 is limited to 40000 and brings exactly one
        // notice, formatted with 40000; the value within range brings none.
        EXPECT_EQ(typePause("12345"), 12340u);
        EXPECT_EQ(page.StepList().item(0, 2)->text(), "12340");
        EXPECT_TRUE(desktop_->informs.empty());
        EXPECT_EQ(typePause("50000"), 40000u);
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_EQ(desktop_->informs[0].text.toStdString(),
                  text::FormatText(LanguageText("MACRO_ACTION_ERR_DELAY_MAX").toStdString(),
                                   {std::int64_t{40000}}));
        EXPECT_EQ(typePause("7"), 0u);

        // The key column picks another key; the first column is not the pause.
        page.EditCell(1, 0);
        // Column 0 edits the key: the picker position for code 0x30 is selected, and activated is
        // emitted to commit it.
        page.KeyEditor().setCurrentIndex(model::PickerPosFromCode(0x30));
        emit page.KeyEditor().activated(page.KeyEditor().currentIndex());
        EXPECT_EQ(page.Steps()[1].keyCode, 0x30);

        // OK carries the edited steps into the editing copy.
        window.KeyAssignment()->Button(key_id::kOk)->click();
        model::ProfileCopy& editing = window.Store().EditingCopy();
        const auto lock = editing.Take();
        EXPECT_EQ(editing.Image().macros[0].actions[0].delayMs, 0u);
        EXPECT_EQ(editing.Image().macros[0].actions[1].keyCode, 0x30);
    });
}

TEST_F(KeyAssignment, RecordingTurnsTypedKeysIntoSteps) {
    RunWithKeyboard([&](MainWindow& window) {
        SetUpCopy(window, [](model::ProfileImage& image) {
            image.macros = {MacroWithSteps(u"Fire", 1, 0)};
        });
        KeyAssignmentDialog& dialog = Open(window, key_id::kMacroKey);
        ui::editors::MacroPage& page = dialog.Macros();
        // Record delays is off, and recording disables Add and relabels the record button.
        EXPECT_FALSE(page.RecordDelaysBox().isChecked());
        page.Button(macro_id::kRecord)->click();
        ASSERT_TRUE(page.Recording());
        EXPECT_FALSE(page.Button(macro_id::kAdd)->isEnabled());
        EXPECT_EQ(page.Button(macro_id::kRecord)->text(), LanguageText("MACRO_ACTION_STOP_RECORD"));

        Tap(dialog, kLinuxA);
        Key(dialog, kLinuxB, QEvent::KeyPress);
        Key(dialog, kLinuxB, QEvent::KeyPress, true);
        Key(dialog, kLinuxB, QEvent::KeyRelease);
        page.Button(macro_id::kRecord)->click();
        EXPECT_FALSE(page.Recording());

        // With record delays off, each recorded step gets 50 except the last, which gets 0. The
        // repeated press of B adds no step.
        const std::vector<model::MacroAction> expected{
            {50, 0x1E, 0}, {50, 0x1E, 1}, {50, 0x30, 0}, {0, 0x30, 1}};
        EXPECT_EQ(page.Steps(), expected);
        EXPECT_EQ(page.StepList().rowCount(), 4);
        EXPECT_EQ(page.StepList().item(3, 1)->text(), "  ↑");

        // Escape and Enter leave the dialog open.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
        EXPECT_EQ(dialog.OpenCount(), 1);

        dialog.Button(key_id::kOk)->click();
        model::ProfileCopy& editing = window.Store().EditingCopy();
        const auto lock = editing.Take();
        EXPECT_EQ(editing.Image().macros[0].actions, expected);
    });
}

// The option's value name is the language's label text. A stored "7" is read as unchecked and
// rewritten as "0"; clicking stores "1", and a reopened dialog shows it checked.
TEST_F(KeyAssignment, TheRecordDelaysOptionIsStoredNormalised) {
    const std::string key = "Software\\Orvantix_Corvale\\Orvantix\\PROFILES";
    const std::string name = LanguageText("MACRO_ACTION_RECORD_DELAY").toStdString();
    const auto stored = [&] {
        // A fresh RegistryStore is built for each read, so every check reads the file as it is at
        // that moment.
        return registry::RegistryStore(dir_ / "config" / "registry.txt")
            .ReadString(key, name)
            .value;
    };
    std::filesystem::create_directories(dir_ / "config");
    registry::RegistryStore(dir_ / "config" / "registry.txt").WriteString(key, name, "7");
    RunWithKeyboard([&](MainWindow& window) {
        SetUpCopy(window, [](model::ProfileImage& image) {
            image.macros = {MacroWithSteps(u"Fire", 1, 0)};
        });
        KeyAssignmentDialog& dialog = Open(window, key_id::kMacroKey);
        EXPECT_FALSE(dialog.Macros().RecordDelaysBox().isChecked());
        EXPECT_EQ(stored(), "0");
        dialog.Macros().RecordDelaysBox().click();
        EXPECT_EQ(stored(), "1");
        dialog.Button(key_id::kCancel)->click();
        EXPECT_TRUE(Open(window, key_id::kMacroKey).Macros().RecordDelaysBox().isChecked());
        window.KeyAssignment()->Button(key_id::kCancel)->click();
    });
}

TEST_F(KeyAssignment, TheMemoryLineTellsWhetherTheMacrosFit) {
    RunWithKeyboard([&](MainWindow& window) {
        const std::uint32_t capacity = window.Session().State().macroCapacity;
        ASSERT_GT(capacity, 0u);
        SetUpCopy(window, [&](model::ProfileImage& image) {
            image.macros = {MacroWithSteps(u"Fire", 1, 4)};
        });
        ui::editors::MacroPage& page = Open(window, key_id::kMacroKey).Macros();
        const model::MacroImageSizes small = model::MeasureMacroImage(page.Working());
        // Within capacity the bar's level property is empty, and its text gives the measured full
        // size against the keyboard's capacity.
        EXPECT_EQ(page.MemoryBar().property("level").toString(), "");
        EXPECT_EQ(page.MemoryBar().format().toStdString(),
                  text::FormatText(LanguageText("MACRO_MEMORY_USE").toStdString(),
                                   {static_cast<std::int64_t>(small.fullSize),
                                    static_cast<std::int64_t>(capacity)}));
        window.KeyAssignment()->Button(key_id::kCancel)->click();

        // Enough full macros to go past the keyboard's memory even without names.
        SetUpCopy(window, [&](model::ProfileImage& image) {
            image.macros.clear();
            // Adds macros with ids 1, 2 and so on while id times one full macro's action bytes
            // stays within twice the capacity.
            for (std::uint16_t id = 1;
                 id * model::kMaxMacroSteps * model::kMacroImageActionSize <= 2 * capacity; ++id) {
                image.macros.push_back(MacroWithSteps(u"Full", id, model::kMaxMacroSteps));
            }
        });
        ui::editors::MacroPage& full = Open(window, key_id::kMacroKey).Macros();
        // Past capacity the level is "over" and the bar is pinned at its maximum.
        EXPECT_EQ(full.MemoryBar().property("level").toString(), "over");
        EXPECT_EQ(full.MemoryBar().value(), full.MemoryBar().maximum());
        window.KeyAssignment()->Button(key_id::kCancel)->click();
    });
}

TEST_F(KeyAssignment, WithoutAKnownProfileTheDialogSaysWhyInsteadOfOpening) {
    // The program is run with no arguments and waited on until it is initialised; clicking a key
    // then opens no dialog and shows one notice saying why.
    RunProgram({}, [&](MainWindow& window) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Initialised(); }));
        window.Picture()->Button(kKeyB)->click();
        EXPECT_EQ(window.KeyAssignment(), nullptr);
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_EQ(desktop_->informs[0].text, LanguageText("KEY_ASSIGN_NO_PROFILE"));
    });
}

TEST_F(KeyAssignment, ScreenshotOfTheSingleKeyPage) {
    RunWithKeyboard([&](MainWindow& window) {
        KeyAssignmentDialog& dialog = Open(window, kKeyA);
        // B is captured only for the screenshot; Cancel leaves the slot at its default.
        Tap(dialog, kLinuxB);
        SaveScreenshot(dialog, "key_assignment_key.png");
        dialog.Button(key_id::kCancel)->click();
        EXPECT_EQ(Slot(window, kSlotA).type, assignment::kDefault);
    });
}

}  // namespace
}  // namespace orvantix::test
