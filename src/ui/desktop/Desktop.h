#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>

#include "ui/desktop/BackupChoice.h"

class QWidget;

namespace orvantix::ui {

// A message box shown without waiting for the user; it goes when the user closes it or when this
// is destroyed.
class Notice {
public:
    virtual ~Notice() = default;
};

// The prompts and the shell the windows reach the user and the desktop with; tests record them
// instead of blocking on a message box or starting a browser.
class Desktop {
public:
    virtual ~Desktop() = default;

    // A message box with an OK button; waits until the user closes it.
    virtual void Inform(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Yes and No with No preselected; true on Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    enum class Answer { Yes, No, Cancel };
    // Yes, No and Cancel with Cancel preselected; closing the box is Cancel.
    virtual Answer AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The profile file to read, or to write (asking before an existing one is replaced), with
    // the extension "fwc"; nothing when the user cancels. The chooser starts in `start`'s folder
    // (the current one when it has none) with its name in the name field ("*.fwc", a new
    // profile's name).
    virtual std::optional<std::filesystem::path> ChooseFileToOpen(
        QWidget* parent, const std::filesystem::path& start) = 0;
    virtual std::optional<std::filesystem::path> ChooseFileToSave(
        QWidget* parent, const std::filesystem::path& start) = 0;
    // The start of the import's and export's choosers.
    static constexpr const char* kAnyProfileFile = "*.fwc";
    // The restore list; the row the user chose, or nothing when cancelled.
    virtual std::optional<int> ChooseBackup(QWidget* parent, const BackupChoice& list) = 0;
    // A message box with an OK button that does not wait.
    virtual std::unique_ptr<Notice> Notify(QWidget* parent, const QString& caption,
                                           const QString& text) = 0;
    // Closes every box still open, questions answered No: the program is ending.
    virtual void CloseAll() = 0;
    // A file or web address in the program the desktop opens it with.
    virtual void OpenUrl(const QUrl& url) = 0;
    // Starts `program` in `folder` without waiting for it.
    virtual void StartProgram(const std::filesystem::path& program, const QStringList& arguments,
                              const std::filesystem::path& folder) = 0;
};

std::unique_ptr<Desktop> MakeSystemDesktop();

}  // namespace orvantix::ui
