/*
 * Draws one of two pictures stretched over the whole button, chosen by a pressed flag that only
 * SetPressed changes. Clicks come from QAbstractButton and change nothing here; a null picture
 * leaves the button blank.
 */
#include "ui/controls/PictureToggle.h"

#include <QPainter>

namespace orvantix::ui::controls {

PictureToggle::PictureToggle(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

void PictureToggle::SetPictures(QPixmap released, QPixmap pressed) {
    released_ = std::move(released);
    pressedPicture_ = std::move(pressed);
    update();
}

void PictureToggle::SetPressed(bool pressed) {
    pressed_ = pressed;
    update();
}

void PictureToggle::paintEvent(QPaintEvent* /*event*/) {
    const QPixmap& picture = pressed_ ? pressedPicture_ : released_;
    if (!picture.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), picture);
    }
}

}  // namespace orvantix::ui::controls
