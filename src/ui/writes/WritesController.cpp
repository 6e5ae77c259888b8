/*
 * Drives the writes from the editing copy to the keyboard. Each operation checks busy_ and calls
 * Begin to disable Apply and emit BusyChanged. It then hands a session use case a reply routed
 * through the window thread, and the handler calls End before telling notes and failures through
 * the prompts. pending_ and busy_ together decide whether the Apply button is enabled. An Apply
 * refused because the keyboard changed elsewhere turns into a question whether to write over it.
 */
#include "ui/writes/WritesController.h"

#include "lang/LanguageKeys.h"
#include "session/KeyboardSession.h"
#include "ui/desktop/Desktop.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/ResultWords.h"
#include "ui/desktop/WindowThread.h"
#include "ui/picture/KeyboardPicture.h"
#include "ui/picture/MainControls.h"

namespace orvantix::ui {

WritesController::WritesController(session::KeyboardSession& session, const WindowThread& thread,
                                   KeyboardPicture& picture, Desktop& desktop, Prompts& prompts)
    : session_(session), thread_(thread), picture_(picture), desktop_(desktop), prompts_(prompts) {
    // Only the Apply control of the picture starts a write here; clicks with other ids are ignored
    // by this handler.
    connect(&picture_, &KeyboardPicture::Clicked, this, [this](int id) {
        if (id == controls::id::kApply) {
            Apply();
        }
    });
}

void WritesController::SetChangesPending(bool pending) {
    pending_ = pending;
    // Off while a write runs, whatever the flag says.
    picture_.Button(controls::id::kApply)->setEnabled(pending && !busy_);
    // Emitted even when the value did not change, because Begin and End call this with the current
    // flag only to refresh the button.
    emit ChangesPendingChanged(pending);
}

void WritesController::Begin() {
    busy_ = true;
    SetChangesPending(pending_);
    emit BusyChanged(true);
}

void WritesController::End() {
    busy_ = false;
    SetChangesPending(pending_);
    emit BusyChanged(false);
}

void WritesController::Apply() {
    if (busy_) {
        return;
    }
    if (!pending_) {
        emit Applied(true);
        return;
    }
    Begin();
    session_.Apply(false, thread_.Reply<session::Done>(
                              [this](const session::Result<>& result) { OnApplied(result); }));
}

namespace {

bool RefusedAsChangedElsewhere(const std::optional<session::Failure>& failure) {
    return failure && failure->step == session::Step::ChangedElsewhere;
}

}  // namespace

void WritesController::OnApplied(const session::Result<>& result) {
    // End comes first, so the button and busy state are restored before any modal box is shown,
    // and so AskToWriteOver can call Begin again.
    End();
    TellNotes(prompts_, result.notes);
    // A refusal for outside changes is not reported as a failure and emits neither KeysChanged nor
    // Applied here; AskToWriteOver emits Applied once the user answers or the second write ends.
    if (RefusedAsChangedElsewhere(result.failure)) {
        AskToWriteOver();
        return;
    }
    if (result.Ok()) {
        SetChangesPending(false);
    } else {
        TellFailure(prompts_, lang::text::kMainApplyFailed, *result.failure);
    }
    emit KeysChanged();
    emit Applied(result.Ok());
}

void WritesController::AskToWriteOver() {
    if (!prompts_.Ask(lang::text::kMainChangedElsewhereApply)) {
        emit Applied(false);
        return;
    }
    Begin();
    session_.ApplyOverChangesElsewhere(thread_.Reply<session::Done>(
        [this](const session::Result<>& result) { OnApplied(result); }));
}

void WritesController::RestoreDefaults(bool lightingToo) {
    if (busy_ || !prompts_.Ask(lang::text::kMainPromptDefault)) {
        return;
    }
    const bool wasPending = pending_;
    // The flag is set before writing, so a failed Default leaves it on and Apply can retry;
    // wasPending restores it if the keyboard refused as changed elsewhere.
    SetChangesPending(true);
    Begin();
    session_.RestoreDefaults(
        lightingToo,
        thread_.Reply<session::DefaultsRestored>(
            [this, wasPending](const session::Result<session::DefaultsRestored>& result) {
                OnDefaultsRestored(result, wasPending);
            }));
}

void WritesController::OnDefaultsRestored(const session::Result<session::DefaultsRestored>& result,
                                          bool wasPending) {
    if (RefusedAsChangedElsewhere(result.failure)) {
        End();
        SetChangesPending(wasPending);
        emit ChangedElsewhere();
        return;
    }
    if (result.value.lighting) {
        emit LightingRestored(*result.value.lighting);
    }
    emit DefaultsRestored();
    // Reuses the Apply ending with the failure and notes passed on and the middle member
    // default-constructed, so success clears the flag, a failure is told, and Applied reports the
    // result.
    OnApplied({result.failure, {}, result.notes});
}

void WritesController::Import() {
    if (busy_) {
        return;
    }
    if (const auto file =
            desktop_.ChooseFileToOpen(prompts_.PromptParent(), Desktop::kAnyProfileFile)) {
        ImportFile(*file);
    }
}

void WritesController::ImportFile(const std::filesystem::path& file) {
    if (busy_) {
        return;
    }
    Begin();
    session_.Import(file, thread_.Reply<session::Imported>(
                              [this](const session::Result<session::Imported>& result) {
                                  OnImported(result);
                              }));
}

void WritesController::OnImported(const session::Result<session::Imported>& result) {
    End();
    TellNotes(prompts_, result.notes);
    TellUnheldKeys(prompts_, result.value.unheldKeys);
    if (!result.Ok()) {
        TellFailure(prompts_, lang::text::kMainImportFailed, *result.failure);
    }
    // What the keyboard did not take is an unapplied change like any other.
    if (result.value.installed) {
        // When nothing was installed the flag is left as it was; otherwise a failed write after
        // the install leaves it true, and full success clears it.
        SetChangesPending(!result.Ok());
    }
    emit KeysChanged();
}

void WritesController::Export() {
    if (const auto file =
            desktop_.ChooseFileToSave(prompts_.PromptParent(), Desktop::kAnyProfileFile)) {
        ExportFile(*file);
    }
}

void WritesController::ExportFile(const std::filesystem::path& file) {
    // Export has no busy check and no Begin: it only writes a file, and pending_ is not touched.
    session_.ExportEditingCopy(
        file, thread_.Reply<session::Done>([this](const session::Result<>& result) {
            if (!result.Ok()) {
                TellFailure(prompts_, lang::text::kMainExportFailed, *result.failure);
            }
        }));
}

}  // namespace orvantix::ui
