/*
 * Routes clicks on the keyboard picture to their actions. Keys and G1..G5 either paint the key or
 * ask for the key assignment dialog, and the flags set by SetPainting decide which, so the owner
 * must keep those flags current. Report-rate buttons and paints go to the session; Flip is saved
 * in the settings. Links open through the desktop, and the profile button and the menu's entries
 * become signals for the owner. A paint's result comes back on the window's thread, which tints
 * the picture before KeyPainted is emitted.
 */
#include "ui/keyboard/KeyboardController.h"

#include <QCursor>
#include <QMenu>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/KeyButtonTable.h"
#include "platform/autostart/Autostart.h"
#include "session/KeyboardSession.h"
#include "ui/desktop/Desktop.h"
#include "ui/desktop/ProgramSettings.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/ResultWords.h"
#include "ui/desktop/WindowThread.h"
#include "ui/picture/KeyboardPicture.h"
#include "ui/picture/MainControls.h"

namespace orvantix::ui {
namespace {

namespace id = controls::id;

// G1..G5 follow the lighting panel like the keys; G6..G9 always open the dialog.
constexpr std::size_t kPaintableGKeys = 5;
// The Macro button opens the dialog as G9 does.
constexpr int kMacroKey = controls::kGButtonIds.back();

// A control is a key when any entry of the key button table carries its id; the table is scanned
// from the start on every click.
bool IsKey(int controlId) {
    return std::any_of(
        model::KeyButtonTable.begin(), model::KeyButtonTable.end(),
        [controlId](const model::KeyButton& key) { return key.controlId == controlId; });
}

// The index of a G key, or nothing.
std::optional<std::size_t> GKeyIndex(int controlId) {
    // The position in kGButtonIds is the G key's index, so the third id gives 2.
    const auto& ids = controls::kGButtonIds;
    const auto found = std::find(ids.begin(), ids.end(), controlId);
    return found == ids.end() ? std::nullopt : std::optional<std::size_t>(found - ids.begin());
}

// The position in kReportRateIds is passed straight on as the rate index, so the table's order
// must match the keyboard's rates.
std::optional<int> ReportRateIndex(int controlId) {
    const auto& ids = controls::kReportRateIds;
    const auto found = std::find(ids.begin(), ids.end(), controlId);
    return found == ids.end() ? std::nullopt : std::optional<int>(int(found - ids.begin()));
}

}  // namespace

KeyboardController::KeyboardController(session::KeyboardSession& session,
                                       const WindowThread& thread, KeyboardPicture& picture,
                                       Desktop& desktop, Prompts& prompts,
                                       ProgramSettings& settings, Places places)
    : session_(session),
      thread_(thread),
      picture_(picture),
      desktop_(desktop),
      prompts_(prompts),
      settings_(settings),
      places_(std::move(places)) {
    connect(&picture_, &KeyboardPicture::Clicked, this, [this](int id) { OnClicked(id); });
}

void KeyboardController::OnClicked(int controlId) {
    // The tests run in this order and only the first match acts, so an id found in the key table
    // never reaches the G-key or report-rate branches.
    if (IsKey(controlId)) {
        ClickKey(controlId);
    } else if (const auto g = GKeyIndex(controlId)) {
        // Indices 0..4 (G1..G5) behave like keys; index 5 and above (G6..G9) always ask for the
        // dialog, even while the lighting panel is open.
        if (*g < kPaintableGKeys) {
            ClickKey(controlId);
        } else {
            emit KeyAssignmentRequested(controlId);
        }
    } else if (const auto rate = ReportRateIndex(controlId)) {
        SetReportRate(*rate);
    } else if (controlId == id::kFn) {
        // Fn does nothing with the panel closed; with it open, ClickKey either paints or ignores
        // the click, so Fn never opens the assignment dialog.
        if (panelOpen_) {
            ClickKey(id::kFn);
        }
    } else if (controlId == id::kMacro) {
        // The Macro button asks for the dialog under the last G key's id, not its own.
        emit KeyAssignmentRequested(kMacroKey);
    } else if (controlId == id::kFlipLeft || controlId == id::kFlipRight) {
        ToggleFlip();
    } else if (controlId == id::kLink || controlId == id::kLinkSite) {
        desktop_.OpenUrl(QUrl(places_.linkAddress));
    } else if (controlId == id::kLinkHelp) {
        desktop_.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(places_.helpPage.string())));
    } else if (controlId == id::kLinkFolder) {
        desktop_.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(places_.userFolder.string())));
    } else if (controlId == id::kMenu) {
        ShowMenu();
    } else if (controlId == id::kProfiles) {
        emit ProfileManagerRequested();
    }
}

void KeyboardController::ShowBusy(bool busy) {
    // The three profile buttons are taken as consecutive ids from kFirstProfile.
    for (const int control : {id::kOk, id::kDefault, id::kMenu, id::kFirstProfile,
                              id::kFirstProfile + 1, id::kFirstProfile + 2}) {
        picture_.Button(control)->setEnabled(!busy);
    }
}

void KeyboardController::ShowReportRate(int index) {
    // An index outside the table, such as -1, leaves every button unselected.
    for (std::size_t r = 0; r < controls::kReportRateIds.size(); ++r) {
        picture_.Button(controls::kReportRateIds[r])->SetSelected(static_cast<int>(r) == index);
    }
}

void KeyboardController::SetPainting(bool panelOpen, bool paints) {
    panelOpen_ = panelOpen;
    paints_ = paints;
}

// While the lighting panel is open a key click paints the key (with the per-key effect
// selected); otherwise it opens the key assignment dialog.
void KeyboardController::ClickKey(int controlId) {
    // With the panel open but an effect that does not paint, the click is dropped.
    if (!panelOpen_) {
        emit KeyAssignmentRequested(controlId);
    } else if (paints_) {
        PaintKey(controlId);
    }
}

void KeyboardController::PaintKey(int controlId) {
    session_.PaintKey(controlId,
                      thread_.Reply<session::KeyPainted>(
                          [this](const session::Result<session::KeyPainted>& painted) {
                              // A result without a colour tints nothing and emits nothing, but its
                              // notes are still told.
                              if (painted.value.colour) {
                                  picture_.TintKey(painted.value.controlId, *painted.value.colour);
                                  emit KeyPainted(painted.value.controlId, *painted.value.colour);
                              }
                              TellNotes(prompts_, painted.notes);
                          }));
}

void KeyboardController::SetReportRate(int index) {
    // The button is selected before the keyboard answers, and the reply is ignored.
    ShowReportRate(index);
    // A rate the keyboard did not take shows again with the next lighting load.
    session_.ChangeLighting(session::lighting::ReportRate{index},
                            [](const session::Result<session::LightingView>&) {});
}

void KeyboardController::ToggleFlip() {
    // The new value is stored in the settings before the picture flips, so both agree.
    const bool flip = !settings_.Flip();
    settings_.SetFlip(flip);
    picture_.ApplyFlip(flip);
}

void KeyboardController::ShowMenu() {
    // exec below blocks until the menu closes; a dismissed menu returns null, which matches none
    // of the actions.
    QMenu menu(prompts_.PromptParent());
    const auto item = [&](std::string_view key) {
        return menu.addAction(QString::fromStdString(prompts_.Text(key)));
    };
    QAction* import = item(lang::text::kMenuImport);
    QAction* exportFile = item(lang::text::kMenuExport);
    QAction* restore = item(lang::text::kMenuRestore);
    menu.addSeparator();
    QAction* startAtLogin = item(lang::text::kMenuStartAtLogin);
    startAtLogin->setCheckable(true);
    // The check mark is read from the autostart folders each time the menu opens; choosing the
    // item only emits a signal, and the owner switches the entry.
    startAtLogin->setChecked(autostart::StartsAtLogin(autostart::FoldersFromEnvironment()));
    const QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == import) {
        emit ImportRequested();
    } else if (chosen == exportFile) {
        emit ExportRequested();
    } else if (chosen == restore) {
        emit RestoreRequested();
    } else if (chosen == startAtLogin) {
        emit StartAtLoginRequested();
    }
}

}  // namespace orvantix::ui
