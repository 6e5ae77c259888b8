#pragma once

#include "ui/skin/CBaseDialog.h"

namespace orvantix::ui::editors {

// The base of the editor dialogs: Enter and Escape never close them, F1 asks for help, and the
// window's own close closes them as Cancel does.
class EditorDialog : public skin::CBaseDialog {
    Q_OBJECT

public:
    using CBaseDialog::CBaseDialog;

protected:
    virtual void CloseAsCancel() = 0;
    virtual void HelpRequested() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

}  // namespace orvantix::ui::editors
