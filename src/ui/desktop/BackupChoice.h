#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvantix::ui {

// The restore list as it is shown: one row of texts per backup, newest first.
struct BackupChoice {
    QString caption;
    QStringList headers;
    QList<QStringList> rows;
    // Shown instead of the list when there are no backups.
    QString empty;
    // Why the backups folder could not be listed (or not whole); shown instead of `empty`, above
    // what was listed. Empty when it was listed.
    QString problem;
    QString restore;
    QString cancel;
};

}  // namespace orvantix::ui
