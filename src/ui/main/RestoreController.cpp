/*
 * Offers the keyboard's backups for restoring, in two steps across threads. ShowBackups posts work
 * to the keyboard session; on the device thread that work builds the backup rows from the store
 * and the device facts, then posts them back to the window as msg::kBackupsListed. OnListed runs
 * on the window's thread: it shows the list through the desktop, asks about the chosen backup, and
 * on Yes hands its file to the apply controller's import. Both steps do nothing while the apply
 * controller is busy.
 */
#include "ui/main/RestoreController.h"

#include <chrono>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/ProfileStore.h"
#include "platform/text/TextFormat.h"
#include "session/KeyboardSession.h"
#include "ui/main/ApplyController.h"

namespace orvantix::ui {
namespace {

// The rows travel in this private type, so the std::any_cast in OnListed accepts only a payload
// made here.
struct BackupList {
    std::vector<model::BackupRow> rows;
};

}  // namespace

QString BackupTakenText(const model::BackupRow& row) {
    return QString::fromStdString(model::BackupLocalTimeText(row.backup.taken));
}

BackupChoice BackupChoiceOf(const std::vector<model::BackupRow>& rows,
                            const std::function<std::string(std::string_view)>& text) {
    const auto lookup = [&](std::string_view key) { return QString::fromStdString(text(key)); };
    BackupChoice choice{.caption = lookup(lang::TextKey("BACKUP_LIST_CAPTION")),
                        .headers = {lookup(lang::TextKey("BACKUP_LIST_TAKEN")),
                                    lookup(lang::TextKey("BACKUP_LIST_CHANGES"))},
                        .rows = {},
                        .empty = lookup(lang::TextKey("BACKUP_LIST_EMPTY")),
                        .restore = lookup(lang::TextKey("BACKUP_LIST_RESTORE")),
                        .cancel = lookup(lang::TextKey("BACKUP_LIST_CANCEL"))};
    for (const model::BackupRow& row : rows) {
        QString changes;
        // An unreadable backup shows the unreadable text even when a difference was computed; only
        // a readable row without a difference shows the unknown text.
        if (!row.problem.empty()) {
            changes = lookup(lang::TextKey("BACKUP_LIST_UNREADABLE"));
        } else if (!row.difference) {
            changes = lookup(lang::TextKey("BACKUP_LIST_UNKNOWN"));
        } else {
            changes = QString::fromStdString(model::DescribeDifference(*row.difference, text));
        }
        // The taken text and the changes text make one row, so the rows keep the order of the
        // input.
        choice.rows.push_back({BackupTakenText(row), changes});
    }
    return choice;
}

RestoreController::RestoreController(session::KeyboardSession& session, WindowHandle window,
                                     MessageRouter& router, Desktop& desktop,
                                     ApplyController& apply, Window host)
    : session_(session),
      window_(std::move(window)),
      desktop_(desktop),
      apply_(apply),
      host_(std::move(host)) {
    // The router gets OnListed's result back as the message's answer.
    router.On(msg::kBackupsListed, [this](const WindowMessage& m) { return OnListed(m); });
    router.OnCommand(kCommandRestore, [this] { ShowBackups(); });
}

void RestoreController::ShowBackups() {
    if (apply_.Busy()) {
        return;
    }
    // The lambda runs on the device thread, so it holds a copy of the window handle and reaches
    // the window only by posting.
    session_.Post([window = window_](session::DeviceWork& work) {
        PostWindowMessage(window, msg::kBackupsListed, 0, 0,
                          BackupList{work.store.BackupRows(work.facts)});
    });
}

LResult RestoreController::OnListed(const WindowMessage& message) {
    const auto* list = std::any_cast<BackupList>(&message.payload);
    // The busy check is repeated because a write may have started while the list was being built.
    // A payload of another type is ignored.
    if (list == nullptr || apply_.Busy()) {
        return 0;
    }
    const std::optional<int> chosen =
        desktop_.ChooseBackup(host_.promptParent(), BackupChoiceOf(list->rows, host_.text));
    // A cancelled choice (no value) or an index outside the rows does nothing.
    if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= list->rows.size()) {
        return 0;
    }
    const model::BackupRow& row = list->rows[static_cast<std::size_t>(*chosen)];
    // The question names the backup by the same local time text the list showed.
    const std::string taken = BackupTakenText(row).toStdString();
    const QString question = QString::fromStdString(text::FormatText(
        host_.text(lang::TextKey("BACKUP_RESTORE_PROMPT")), {std::string_view(taken)}));
    // The file is imported only on Yes.
    if (host_.ask(question)) {
        apply_.ImportFile(row.backup.file);
    }
    return 0;
}

}  // namespace orvantix::ui
