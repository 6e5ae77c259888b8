#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A picture that shows one of two bitmaps, released or pressed (off or on), and reports clicks.
// What a click changes is its owner's decision.
namespace orvantix::ui::controls {

class PictureToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit PictureToggle(QWidget* parent = nullptr);

    void SetPictures(QPixmap released, QPixmap pressed);
    void SetPressed(bool pressed);
    bool Pressed() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap released_;
    QPixmap pressedPicture_;
    bool pressed_ = false;
};

}  // namespace orvantix::ui::controls
