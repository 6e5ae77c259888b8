#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <functional>

#include "lang/LanguageTable.h"

class QIcon;
class QLabel;
class QPushButton;

namespace orvantix::ui {

// The About window: the program icon, a description, the copyright line, the link address and
// OK. One object for the program's life that is opened and closed; while it is open, a further
// open changes nothing.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const lang::LanguageTable& texts, QString linkAddress, const QIcon& icon,
                QWidget* parent = nullptr);

    // Shows the window in the current language; false when it is open already.
    bool Open();
    // Closes the window when it is open; never refuses.
    void CloseIfOpen();
    bool IsOpen() const { return open_; }

    // Title, texts and button in language slot `slot`.
    void ApplyLanguage(std::size_t slot);

signals:
    void LinkChosen(const QString& address);
    void HelpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // OK and Cancel (Escape) close the window.
    void done(int result) override;

private:
    const lang::LanguageTable& texts_;
    const QString linkAddress_;
    QLabel* description_;
    QLabel* copyright_;
    QPushButton* ok_;
    bool open_ = false;
};

}  // namespace orvantix::ui
