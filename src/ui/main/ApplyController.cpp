/*
 * Runs Apply and import as jobs posted to the session's device thread, and export directly on the
 * calling thread through the session's store. Apply and ImportFile call Begin, post a job that
 * does the store work, and the job posts its outcome back as a window message payload. OnApplied
 * and OnImported are registered with the router in the constructor; they unpack the payload, call
 * End, report any failure and refresh the key picture. The callback given to Apply waits in
 * applied_ until OnApplied runs. TransferFailureKey and TransferFailureText turn a failed
 * transfer's step and device result into a language key and its text.
 */
#include "ui/main/ApplyController.h"

#include <array>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/ProfileStore.h"
#include "platform/text/TextFormat.h"
#include "session/KeyboardSession.h"

namespace orvantix::ui {
namespace {

using model::TransferStep;
namespace result = device::result;

// What an Apply job hands back: saved is true only when SaveWorkingProfile returned 1, and written
// holds the backup's result if the backup failed, otherwise the write's result.
struct ApplyOutcome {
    bool saved = false;
    model::TransferResult written;
};

struct ResultKey {
    device::DeviceResult result;
    std::string_view key;
};
// Several device results share one key; results not listed here fall through to
// DEVICE_ERROR_NO_ANSWER in TransferFailureKey.
constexpr std::array<ResultKey, 7> kResultKeys{{
    {result::kNoKeyboard, lang::TextKey("DEVICE_ERROR_NO_KEYBOARD")},
    {result::kSendRefused, lang::TextKey("DEVICE_ERROR_NO_KEYBOARD")},
    {result::kNoAnswer, lang::TextKey("DEVICE_ERROR_NO_ANSWER")},
    {result::kRefusedFF, lang::TextKey("DEVICE_ERROR_REFUSED")},
    {result::kRefusedFE, lang::TextKey("DEVICE_ERROR_REFUSED")},
    {result::kBadBlock, lang::TextKey("DEVICE_ERROR_REFUSED")},
    {result::kOtherWriter, lang::TextKey("DEVICE_ERROR_BUSY")},
}};

}  // namespace

// Steps with their own message are checked first, then the device result. For example,
// ActiveProfileUnknown with kOtherWriter skips the NO_PROFILE key and ends at DEVICE_ERROR_BUSY
// from the table.
std::string_view TransferFailureKey(const model::TransferResult& transfer) {
    switch (transfer.failedStep) {
        case TransferStep::MacrosTooLong:
            // An empty key makes TransferFailureText return empty, so TellFailure shows no box.
            return {};
        case TransferStep::KeyboardUnread:
            return lang::TextKey("DEVICE_ERROR_UNREAD");
        case TransferStep::KeyTableNotKept:
            return lang::TextKey("DEVICE_ERROR_KEYS_NOT_KEPT");
        case TransferStep::MacroAreaNotKept:
            return lang::TextKey("DEVICE_ERROR_MACROS_NOT_KEPT");
        case TransferStep::ActiveProfileUnknown:
            // Unless reading it failed for a reason of its own.
            if (transfer.result == result::kOk) {
                return lang::TextKey("DEVICE_ERROR_NO_PROFILE");
            }
            break;
        default:
            break;
    }
    for (const ResultKey& entry : kResultKeys) {
        if (entry.result == transfer.result) {
            return entry.key;
        }
    }
    return lang::TextKey("DEVICE_ERROR_NO_ANSWER");
}

std::string TransferFailureText(const model::TransferResult& transfer,
                                const std::function<std::string(std::string_view)>& text) {
    const std::string_view key = TransferFailureKey(transfer);
    if (key.empty()) {
        return {};
    }
    if (transfer.failedStep == TransferStep::KeyTableNotKept) {
        // The key table index counts from zero and the message counts from one, so keyTable 0 is
        // shown as 1.
        return text::FormatText(text(key), {static_cast<std::int64_t>(transfer.keyTable + 1)});
    }
    return text(key);
}

ApplyController::ApplyController(session::KeyboardSession& session, WindowHandle window,
                                 MessageRouter& router, Desktop& desktop, Window host)
    : session_(session), window_(std::move(window)), desktop_(desktop), host_(std::move(host)) {
    router.On(msg::kApplyDone, [this](const WindowMessage& m) { return OnApplied(m); });
    router.On(msg::kImportDone, [this](const WindowMessage& m) { return OnImported(m); });
    router.OnCommand(kCommandImport, [this] { Import(); });
    router.OnCommand(kCommandExport, [this] { Export(); });
}

void ApplyController::Begin() {
    busy_ = true;
    host_.showBusy(true);
}

void ApplyController::End() {
    busy_ = false;
    host_.showBusy(false);
}

// While busy, `done` is never called. Without pending changes, `done(true)` runs at once and no
// job is posted. Otherwise only one callback is held, which the busy check makes enough.
void ApplyController::Apply(std::function<void(bool applied)> done, bool backUpFirst) {
    if (busy_) {
        return;
    }
    if (!host_.changesPending()) {
        if (done) {
            done(true);
        }
        return;
    }
    applied_ = std::move(done);
    Begin();
    // The job captures the window handle by value and not `this`; it reaches the controller only
    // through the posted message.
    session_.Post([window = window_, backUpFirst](session::DeviceWork& work) {
        ApplyOutcome outcome;
        // A failed save does not stop the write; the two results are judged together in OnApplied.
        outcome.saved = work.store.SaveWorkingProfile() == 1;
        if (backUpFirst) {
            outcome.written = work.store.BackUpBeforeWrite(work.device, work.facts);
        }
        // A failed backup skips the write and stays the result that is reported.
        if (outcome.written.Ok()) {
            outcome.written = work.store.WriteFromEditingCopy(work.device, work.facts, false);
        }
        PostWindowMessage(window, msg::kApplyDone, 0, 0, outcome);
    });
}

LResult ApplyController::OnApplied(const WindowMessage& message) {
    // A payload of another type gives a null pointer; the message is then ignored and the busy
    // state is left as it is.
    const auto* outcome = std::any_cast<ApplyOutcome>(&message.payload);
    if (outcome == nullptr) {
        return 0;
    }
    End();
    // A write failure is told before a save failure; a failed save on its own names the working
    // file.
    const bool applied = outcome->saved && outcome->written.Ok();
    if (applied) {
        host_.setChangesPending(false);
    } else if (!outcome->written.Ok()) {
        TellFailure(lang::TextKey("MAIN_APPLY_FAILED"), outcome->written);
    } else {
        host_.tell(lang::TextKey("MAIN_SAVE_FAILED"), host_.workingFile.string());
    }
    host_.refreshKeys();
    // applied_ is cleared before the call, so a callback that starts another Apply can store its
    // own.
    if (auto done = std::exchange(applied_, {})) {
        done(applied);
    }
    return 0;
}

void ApplyController::Import() {
    if (busy_) {
        return;
    }
    if (const auto file = desktop_.ChooseFileToOpen(host_.promptParent())) {
        ImportFile(*file);
    }
}

void ApplyController::ImportFile(const std::filesystem::path& file) {
    if (busy_) {
        return;
    }
    Begin();
    session_.Post([window = window_, file](session::DeviceWork& work) {
        PostWindowMessage(window, msg::kImportDone, 0, 0,
                          work.store.ImportProfile(file, work.device, work.facts));
    });
}

LResult ApplyController::OnImported(const WindowMessage& message) {
    const auto* outcome = std::any_cast<model::ImportOutcome>(&message.payload);
    if (outcome == nullptr) {
        return 0;
    }
    End();
    // A refused file was already explained by the store.
    if (outcome->result == model::ImportResult::NotWritten) {
        TellFailure(lang::TextKey("MAIN_IMPORT_FAILED"), outcome->transfer);
    }
    host_.refreshKeys();
    return 0;
}

void ApplyController::Export() {
    // Export does not check busy_ and shows no busy indicator; the store writes the file before
    // this returns.
    if (const auto file = desktop_.ChooseFileToSave(host_.promptParent())) {
        ExportFile(*file);
    }
}

void ApplyController::ExportFile(const std::filesystem::path& file) {
    if (const std::string error = session_.Store().ExportProfile(file); !error.empty()) {
        host_.tell(lang::TextKey("MAIN_EXPORT_FAILED"), file.string() + ": " + error);
    }
}

void ApplyController::TellFailure(std::string_view languageKey,
                                  const model::TransferResult& transfer) {
    // An empty cause, as for MacrosTooLong, shows nothing.
    if (const std::string cause = TransferFailureText(transfer, host_.text); !cause.empty()) {
        host_.tell(languageKey, cause);
    }
}

}  // namespace orvantix::ui
