/*
 * Provides the program's desktop services through Qt: modal message boxes, opening a URL with the
 * system handler, and starting a detached process. The concrete class is hidden in an anonymous
 * namespace. MakeSystemDesktop hands it out as a Desktop owned by the caller.
 */
#include "ui/main/Desktop.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>

namespace orvantix::ui {
namespace {

QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

class SystemDesktop final : public Desktop {
public:
    void Inform(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::information(parent, caption, text, QMessageBox::Ok);
    }

    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override {
        // No is the default button, so anything but an explicit Yes answer returns false.
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }

    void OpenUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }

    void StartProgram(const std::filesystem::path& program, const QStringList& arguments,
                      const std::filesystem::path& folder) override {
        // The process is started detached in `folder` and is not waited for; it can outlive this
        // program.
        QProcess::startDetached(ToQString(program), arguments, ToQString(folder));
    }
};

}  // namespace

std::unique_ptr<Desktop> MakeSystemDesktop() {
    return std::make_unique<SystemDesktop>();
}

}  // namespace orvantix::ui
