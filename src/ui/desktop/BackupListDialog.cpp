/*
 * Shows the backup rows in a modal dialog and reports the row the user picked by its position in
 * `rows`, which Chosen returns while a row is selected.
 */
#include "ui/desktop/BackupListDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvantix::ui {
namespace {

// Wide enough for the date column and a few words of differences without scrolling.
constexpr QSize kListSize(560, 260);

}  // namespace

BackupListDialog::BackupListDialog(const BackupChoice& list, QWidget* parent) : QDialog(parent) {
    setWindowTitle(list.caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // The problem text takes the place of the empty text; when there is a problem and there are
    // rows, the note sits above the list.
    if (!list.problem.isEmpty() || list.rows.isEmpty()) {
        auto* note = new QLabel(list.problem.isEmpty() ? list.empty : list.problem, this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    list_ = new QTreeWidget(this);
    list_->setHeaderLabels(list.headers);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setMinimumSize(kListSize);
    // Items are added in the given order and never sorted, so a top-level index is also the index
    // into list.rows.
    for (const QStringList& row : list.rows) {
        list_->addTopLevelItem(new QTreeWidgetItem(row));
    }
    list_->header()->setStretchLastSection(true);
    list_->resizeColumnToContents(0);
    // An empty list is hidden, which leaves only the note and the buttons.
    list_->setVisible(!list.rows.isEmpty());
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(list.restore, QDialogButtonBox::AcceptRole);
    buttons->addButton(list.cancel, QDialogButtonBox::RejectRole);
    // Restore stays disabled until a row is selected, so the restore button can accept only with a
    // row chosen.
    restore_->setEnabled(false);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { restore_->setEnabled(Chosen().has_value()); });
    // A double click on a row accepts at once, just as Restore would.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
}

std::optional<int> BackupListDialog::Chosen() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return list_->indexOfTopLevelItem(selected.front());
}

}  // namespace orvantix::ui
