#include "ui/skin/SkinnedDialog.h"

#include <malloc.h>

#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QWindow>
#include <algorithm>
#include <string>
#include <utility>

#include "ui/skin/SkinMask.h"

namespace orvantix::skin {

namespace {

QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

std::filesystem::path SkinPicturePath(const std::filesystem::path& skinFolder,
                                      std::string_view name) {
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return skinFolder / std::filesystem::path(relative).relative_path();
}

SkinnedDialog::SkinnedDialog(std::filesystem::path skinFile, std::filesystem::path skinFolder,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      layout_(std::move(skinFile)),
      skinFolder_(std::move(skinFolder)),
      backgroundFile_(SkinPicturePath(skinFolder_, layout_.ScreenValue(kBackgroundKey))) {
    ReadBackgroundSize();
    LoadShape();
}

void SkinnedDialog::ReadBackgroundSize() {
    QImageReader reader(ToQString(backgroundFile_));
    const QSize size = reader.size();
    backgroundLoaded_ = reader.canRead() && size.isValid();
    if (backgroundLoaded_) {
        // Resizing a top-level window keeps its top-left corner where it is.
        setFixedSize(size);
        // The background covers every pixel, so nothing needs erasing first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
}

void SkinnedDialog::LoadShape() {
    const QImage mask(ToQString(SkinPicturePath(skinFolder_, layout_.ScreenValue(kMaskKey))));
    maskLoaded_ = !mask.isNull();
    shape_ = RegionFromMask(mask);
    if (!shape_.isEmpty()) {
        setMask(shape_);
    }
}

void SkinnedDialog::LoadPictures() {
    background_.load(ToQString(backgroundFile_));
}

void SkinnedDialog::DropPictures() {
    background_ = QPixmap();
}

void SkinnedDialog::LetPicturesGo() {
    if (!picturesLoaded_) {
        return;
    }
    picturesLoaded_ = false;
    DropPictures();
    ReturnFreedMemory();
}

void SkinnedDialog::ReleasePictures() {
    releasedForGood_ = true;
    LetPicturesGo();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void SkinnedDialog::paintEvent(QPaintEvent* /*event*/) {
    // The parent paints before its children, so theirs are ready when they paint too. Some
    // platforms paint minimised windows, which nobody sees.
    if (!picturesLoaded_ && !releasedForGood_ && !isMinimized()) {
        picturesLoaded_ = true;
        LoadPictures();
        // Decoding leaves whole pictures freed behind when only pieces of them are kept.
        ReturnFreedMemory();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

void SkinnedDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    LetPicturesGo();
}

void SkinnedDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        LetPicturesGo();
    }
}

void SkinnedDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window system moves the window as if its title bar were held, where it can; some
    // platforms (Wayland) allow no other way.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        return;
    }
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void SkinnedDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOffset_ || !event->buttons().testFlag(Qt::LeftButton)) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    event->accept();
    move(event->globalPosition().toPoint() - *dragOffset_);
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragOffset_.reset();
    }
    QDialog::mouseReleaseEvent(event);
}

void ReturnFreedMemory() {
    QPixmapCache::clear();
    ::malloc_trim(0);
}

}  // namespace orvantix::skin
