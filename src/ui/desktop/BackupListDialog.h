#pragma once

#include <QDialog>
#include <optional>

#include "ui/desktop/BackupChoice.h"

class QPushButton;
class QTreeWidget;

namespace orvantix::ui {

// The restore list: the backups with the time each was taken and what restoring it would change,
// and Restore for the one chosen.
class BackupListDialog : public QDialog {
    Q_OBJECT

public:
    explicit BackupListDialog(const BackupChoice& list, QWidget* parent = nullptr);

    // The row chosen; nothing while none is.
    std::optional<int> Chosen() const;

private:
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
};

}  // namespace orvantix::ui
