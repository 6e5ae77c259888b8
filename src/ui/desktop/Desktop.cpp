/*
 * Puts the Desktop prompts on real Qt widgets: message boxes, file choosers, the backup list, the
 * desktop's URL handler and detached processes. Boxes that wait go through Run, which lists them
 * in open_ while their event loop runs. Boxes from Notify are listed in open_ when shown and
 * pruned once Qt has deleted them. CloseAll answers every listed box No and then rejects any other
 * visible modal dialog, so no nested loop keeps the program from ending. open_ holds QPointers, so
 * a box deleted elsewhere reads as null rather than dangling.
 */
#include "ui/desktop/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <algorithm>
#include <vector>

#include "ui/desktop/BackupListDialog.h"

namespace orvantix::ui {
namespace {

// fromStdString reads the bytes of path::string() as UTF-8.
QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The handle Notify returns: destroying it closes the box if the box is still there. QPointer
// turns null once Qt deletes the box after the user closes it, and destruction then does nothing.
class BoxNotice final : public Notice {
public:
    explicit BoxNotice(QMessageBox* box) : box_(box) {}
    ~BoxNotice() override {
        if (box_) {
            box_->close();
        }
    }

private:
    QPointer<QMessageBox> box_;
};

class SystemDesktop final : public Desktop {
public:
    void Inform(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
        Run(box);
    }

    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        // Enter answers No unless the user moves the focus to Yes first.
        box.setDefaultButton(QMessageBox::No);
        return Run(box) == QMessageBox::Yes;
    }

    Answer AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Cancel);
        // Escape and the title-bar close both end the box with Cancel. The default branch below
        // maps Cancel and any other result to Answer::Cancel, while done(No) from CloseAll still
        // gives Answer::No.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (Run(box)) {
            case QMessageBox::Yes:
                return Answer::Yes;
            case QMessageBox::No:
                return Answer::No;
            default:
                return Answer::Cancel;
        }
    }

    std::optional<std::filesystem::path> ChooseFileToOpen(
        QWidget* parent, const std::filesystem::path& start) override {
        return ChooseFile(parent, start, QFileDialog::AcceptOpen);
    }

    std::optional<std::filesystem::path> ChooseFileToSave(
        QWidget* parent, const std::filesystem::path& start) override {
        // The dialog asks before an existing file is replaced.
        return ChooseFile(parent, start, QFileDialog::AcceptSave);
    }

    // An accepted dialog with no row chosen still gives nothing, through Chosen().
    std::optional<int> ChooseBackup(QWidget* parent, const BackupChoice& list) override {
        BackupListDialog dialog(list, parent);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.Chosen();
    }

    std::unique_ptr<Notice> Notify(QWidget* parent, const QString& caption,
                                   const QString& text) override {
        // Deleted by Qt when it closes, whoever closes it.
        auto* box =
            new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
        // Qt deletes the box when it is closed, so neither open_ nor the returned Notice owns it;
        // both only watch it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Drops entries for boxes already deleted, so open_ does not grow with every notice shown.
        std::erase_if(open_, [](const QPointer<QMessageBox>& open) { return open.isNull(); });
        open_.emplace_back(box);
        box->show();
        return std::make_unique<BoxNotice>(box);
    }

    void CloseAll() override {
        for (const QPointer<QMessageBox>& box : open_) {
            if (box) {
                // done(No) ends the exec loop of a box running in Run with No, so AskYesNo returns
                // false. It also closes a notice box, which its WA_DeleteOnClose then deletes.
                box->done(QMessageBox::No);
            }
        }
        // File choosers and any other dialog that waits.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Reaches modal dialogs that are not in open_, such as ChooseFile's QFileDialog and
            // the BackupListDialog. Boxes ended by done() above are hidden by then, so they are
            // not rejected a second time.
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog != nullptr && dialog->isVisible() && dialog->isModal()) {
                dialog->reject();
            }
        }
    }

    void OpenUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }

    void StartProgram(const std::filesystem::path& program, const QStringList& arguments,
                      const std::filesystem::path& folder) override {
        // Not waited for: the new process runs on after this call returns.
        QProcess::startDetached(ToQString(program), arguments, ToQString(folder));
    }

private:
    // Two filters separated by ";;": profile files first, then all files.
    static constexpr const char* kFilter = "(*.fwc) (*.fwc);;(*.*) (*)";

    static std::optional<std::filesystem::path> ChooseFile(QWidget* parent,
                                                           const std::filesystem::path& start,
                                                           QFileDialog::AcceptMode mode) {
        // Only the folder of start goes to the constructor and only its name goes to selectFile.
        // For the start "*.fwc" the folder part is empty and the chooser opens in the current
        // folder.
        QFileDialog dialog(parent, QString(), QString::fromStdString(start.parent_path().string()),
                           kFilter);
        dialog.setAcceptMode(mode);
        // Opening accepts only a file that exists, while saving accepts a new name.
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
        // A name typed without an extension gets one: "work" is returned as "work.fwc".
        dialog.setDefaultSuffix(QStringLiteral("fwc"));
        dialog.selectFile(QString::fromStdString(start.filename().string()));
        // Rejecting the chooser, or accepting it with no file selected, gives nothing.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return Chosen(dialog.selectedFiles().front());
    }

    // An empty name gives nothing rather than an empty path. toStdString gives UTF-8 bytes for the
    // path.
    static std::optional<std::filesystem::path> Chosen(const QString& file) {
        if (file.isEmpty()) {
            return std::nullopt;
        }
        return std::filesystem::path(file.toStdString());
    }

    // Boxes that wait for the user: their loops end before the program's can.
    int Run(QMessageBox& box) {
        // Listed before exec so that a CloseAll running inside this loop can end it.
        open_.emplace_back(&box);
        const int answer = box.exec();
        // Removes this box, and any that are already gone, once its loop has returned. open_ then
        // lists only boxes still running or showing.
        std::erase_if(open_, [&](const QPointer<QMessageBox>& open) {
            return open.isNull() || open == &box;
        });
        return answer;
    }

    // Filled by Run and Notify and walked by CloseAll.
    std::vector<QPointer<QMessageBox>> open_;
};

}  // namespace

// The only maker of the real desktop.
std::unique_ptr<Desktop> MakeSystemDesktop() {
    return std::make_unique<SystemDesktop>();
}

}  // namespace orvantix::ui
