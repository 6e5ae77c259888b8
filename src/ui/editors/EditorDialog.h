#pragma once

#include "ui/skin/SkinnedDialog.h"

namespace orvantix::ui::editors {

// The base of the editor dialogs: Enter and Escape never close them, F1 asks for help, and the
// window's own close closes them as Cancel does.
class EditorDialog : public skin::SkinnedDialog {
    Q_OBJECT

public:
    using SkinnedDialog::SkinnedDialog;

protected:
    virtual void CloseAsCancel() = 0;
    virtual void HelpRequested() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

}  // namespace orvantix::ui::editors
