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
    QString restore;
    QString cancel;
};

}  // namespace orvantix::ui
