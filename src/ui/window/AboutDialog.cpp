/*
 * Builds the About window's widgets once, in the constructor, and then shows and hides the same
 * object for the program's life. Open captions the window in the table's current language before
 * showing it, and open_ records that it is shown so that a second Open returns false. Every way
 * out (CloseIfOpen, the window's close button, OK or Escape through done) passes through
 * CloseIfOpen, which clears open_. F1 is taken by the window itself and reported as HelpRequested.
 */
#include "ui/window/AboutDialog.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/LanguageKeys.h"

namespace orvantix::ui {
namespace {

constexpr int kIconSize = 32;

// Looks the key up in the slot it is given, not the table's current one, so ApplyLanguage captions
// in whatever slot it is passed.
QString Text(const lang::LanguageTable& texts, std::string_view key, std::size_t slot) {
    return QString::fromStdString(texts.LookupText(key, slot));
}

}  // namespace

AboutDialog::AboutDialog(const lang::LanguageTable& texts, QString linkAddress, const QIcon& icon,
                         QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      linkAddress_(std::move(linkAddress)),
      description_(new QLabel(this)),
      copyright_(new QLabel(this)),
      ok_(new QPushButton(this)) {
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(kIconSize, kIconSize));
    auto* link = new QLabel(this);
    // The escaped address is both the link target and its visible text; a click only emits
    // LinkChosen, and the label does not open the address itself.
    link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(linkAddress_.toHtmlEscaped()));
    connect(link, &QLabel::linkActivated, this, &AboutDialog::LinkChosen);
    description_->setWordWrap(true);
    copyright_->setWordWrap(true);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(description_);
    layout->addWidget(copyright_);
    layout->addWidget(link);
    layout->addWidget(ok_, 0, Qt::AlignRight);
}

bool AboutDialog::Open() {
    if (open_) {
        return false;
    }
    // Set before showing, so an Open made while the window is coming up is already refused.
    open_ = true;
    ApplyLanguage(texts_.CurrentLanguageIndex());
    show();
    raise();
    activateWindow();
    return true;
}

void AboutDialog::CloseIfOpen() {
    if (open_) {
        open_ = false;
        hide();
    }
}

void AboutDialog::ApplyLanguage(std::size_t slot) {
    setWindowTitle(Text(texts_, lang::text::kAboutTitle, slot));
    description_->setText(Text(texts_, lang::text::kAboutIntroduction, slot));
    copyright_->setText(Text(texts_, lang::text::kAboutCopyright, slot));
    ok_->setText(Text(texts_, lang::text::kAboutOk, slot));
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed here and not handed on to QDialog; every other key keeps the dialog's default
    // handling.
    if (event->key() == Qt::Key_F1) {
        emit HelpRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutDialog::closeEvent(QCloseEvent* event) {
    CloseIfOpen();
    event->accept();
}

void AboutDialog::done(int result) {
    // Clears open_ before QDialog hides the window, so the next Open shows it again.
    CloseIfOpen();
    QDialog::done(result);
}

}  // namespace orvantix::ui
