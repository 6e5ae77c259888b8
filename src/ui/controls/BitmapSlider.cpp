/*
 * Shows one picture per position from 0 to maximum and turns presses, drags, arrow and page keys
 * and the wheel into positions. Every user input goes through MoveTo, which clamps and emits
 * PositionChanged only on a real change. SetPosition also clamps but moves silently, for the
 * program's own updates.
 */
#include "ui/controls/BitmapSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace orvantix::ui::controls {
namespace {

constexpr int kPageStep = 10;

}  // namespace

BitmapSlider::BitmapSlider(int maximum, QWidget* parent)
    : QWidget(parent), maximum_(std::max(maximum, 0)) {
    setFocusPolicy(Qt::StrongFocus);
}

void BitmapSlider::SetFaces(std::vector<QPixmap> faces) {
    faces_ = std::move(faces);
    update();
}

void BitmapSlider::SetPosition(int position) {
    position_ = std::clamp(position, 0, maximum_);
    update();
}

void BitmapSlider::MoveTo(int position) {
    position = std::clamp(position, 0, maximum_);
    // This is the same position after clamping, such as a drag within one share or End at the
    // maximum, so there is no repaint and no signal.
    if (position == position_) {
        return;
    }
    position_ = position;
    update();
    emit PositionChanged(position_);
}

int BitmapSlider::PositionAt(int x) const {
    // With width 100 and maximum 4, each of the five positions owns 20 pixels: x 59 gives 59*5/100
    // = 2. Presses beyond either end clamp to 0 or 4. A width of 0 or 1 yields 0.
    if (width() <= 1) {
        return 0;
    }
    // Each position owns an equal share of the width, the ends included.
    return std::clamp(x * (maximum_ + 1) / width(), 0, maximum_);
}

void BitmapSlider::paintEvent(QPaintEvent* /*event*/) {
    const auto index = static_cast<std::size_t>(position_);
    if (index < faces_.size() && !faces_[index].isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), faces_[index]);
    }
}

void BitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        MoveTo(PositionAt(event->position().toPoint().x()));
    }
}

void BitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0) {
        MoveTo(PositionAt(event->position().toPoint().x()));
    }
}

void BitmapSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            MoveTo(position_ - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            MoveTo(position_ + 1);
            break;
        case Qt::Key_PageDown:
            MoveTo(position_ - kPageStep);
            break;
        case Qt::Key_PageUp:
            MoveTo(position_ + kPageStep);
            break;
        case Qt::Key_Home:
            MoveTo(0);
            break;
        case Qt::Key_End:
            MoveTo(maximum_);
            break;
        default:
            // Other keys go on to QWidget so the parents still see them; returning here skips the
            // accept below.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void BitmapSlider::wheelEvent(QWheelEvent* event) {
    // One step per wheel notch of 120: a delta of 240 moves two positions, and deltas under one
    // notch are dropped. The event is accepted either way, so it does not travel to the parent.
    const int steps = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0) {
        MoveTo(position_ + steps);
    }
    event->accept();
}

}  // namespace orvantix::ui::controls
