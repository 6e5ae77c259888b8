/*
 * Handles the editor dialogs' keys and closes. Return, Enter and Escape are swallowed and F1 calls
 * HelpRequested. Both the window's close and reject() end in CloseAsCancel, so no key closes the
 * dialog by itself.
 */
#include "ui/editors/EditorDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace orvantix::ui::editors {

void EditorDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        case Qt::Key_F1:
            HelpRequested();
            event->accept();
            return;
        default:
            SkinnedDialog::keyPressEvent(event);
    }
}

void EditorDialog::closeEvent(QCloseEvent* event) {
    CloseAsCancel();
    event->accept();
}

void EditorDialog::reject() {
    CloseAsCancel();
}

}  // namespace orvantix::ui::editors
