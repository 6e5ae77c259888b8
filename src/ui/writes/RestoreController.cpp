/*
 * Lets the user pick a backup to restore. ShowBackups asks the session for the backup list, with
 * the reply delivered through the window thread. OnListed turns the list into a BackupChoice of
 * localized captions, rows and any folder problem, and shows it in a dialog. It then confirms the
 * chosen row with a question and emits RestoreChosen with its file. Both steps do nothing while
 * busy_ is set through SetBusy.
 */
#include "ui/writes/RestoreController.h"

#include <chrono>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/ProfileStore.h"
#include "platform/text/TextFormat.h"
#include "session/KeyboardSession.h"
#include "ui/desktop/Desktop.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/WindowThread.h"

namespace orvantix::ui {
QString BackupTakenText(const model::BackupRow& row) {
    return QString::fromStdString(model::BackupLocalTimeText(row.backup.taken));
}

BackupChoice BackupChoiceOf(const model::BackupList& list,
                            const std::function<std::string(std::string_view)>& text) {
    const auto lookup = [&](std::string_view key) { return QString::fromStdString(text(key)); };
    BackupChoice choice{
        .caption = lookup(lang::text::kBackupListCaption),
        .headers = {lookup(lang::text::kBackupListTaken), lookup(lang::text::kBackupListChanges)},
        .rows = {},
        .empty = lookup(lang::text::kBackupListEmpty),
        .problem = {},
        .restore = lookup(lang::text::kBackupListRestore),
        .cancel = lookup(lang::text::kBackupListCancel)};
    if (!list.problem.empty()) {
        // The folder path and its problem become one argument for the language string; e.g. folder
        // "backups" with problem "no access" gives "backups: no access".
        const std::string why = list.folder.string() + ": " + list.problem;
        choice.problem = QString::fromStdString(orvantix::text::FormatText(
            text(lang::text::kBackupListFolderUnreadable), {std::string_view(why)}));
    }
    for (const model::BackupRow& row : list.rows) {
        QString changes;
        // An unreadable backup is marked as such before the difference is checked, and a row
        // without a computed difference reads as unknown rather than as no change.
        if (!row.problem.empty()) {
            changes = lookup(lang::text::kBackupListUnreadable);
        } else if (!row.difference) {
            changes = lookup(lang::text::kBackupListUnknown);
        } else {
            changes = QString::fromStdString(model::DescribeDifference(*row.difference, text));
        }
        choice.rows.push_back({BackupTakenText(row), changes});
    }
    return choice;
}

RestoreController::RestoreController(session::KeyboardSession& session, const WindowThread& thread,
                                     Desktop& desktop, Prompts& prompts)
    : session_(session), thread_(thread), desktop_(desktop), prompts_(prompts) {}

void RestoreController::ShowBackups() {
    if (busy_) {
        return;
    }
    // Without a keyboard, or one that cannot be read, the rows come without what restoring would
    // change, which the list then says.
    session_.ListBackups(thread_.Reply<model::BackupList>(
        [this](const session::Result<model::BackupList>& listed) { OnListed(listed.value); }));
}

void RestoreController::OnListed(const model::BackupList& list) {
    // Checked again because the list arrives asynchronously, and a write may have started since
    // ShowBackups.
    if (busy_) {
        return;
    }
    const auto text = [this](std::string_view key) { return prompts_.Text(key); };
    const std::vector<model::BackupRow>& rows = list.rows;
    const std::optional<int> chosen =
        desktop_.ChooseBackup(prompts_.PromptParent(), BackupChoiceOf(list, text));
    // A cancelled dialog gives no value, and an index outside the rows is ignored as well, so the
    // lookup below stays in range.
    if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= rows.size()) {
        return;
    }
    const model::BackupRow& row = rows[static_cast<std::size_t>(*chosen)];
    const std::string taken = BackupTakenText(row).toStdString();
    if (prompts_.Ask(lang::text::kBackupRestorePrompt, {std::string_view(taken)})) {
        emit RestoreChosen(row.backup.file);
    }
}

}  // namespace orvantix::ui
