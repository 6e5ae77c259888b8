#pragma once

#include <QPixmap>
#include <QWidget>
#include <vector>

// A slider whose whole face is one picture per position, as the skin draws it. It reports every
// change the user makes (press, drag, keys, wheel); positions set by the program are not
// reported.
namespace orvantix::ui::controls {

class BitmapSlider : public QWidget {
    Q_OBJECT

public:
    explicit BitmapSlider(int maximum, QWidget* parent = nullptr);

    // One face per position 0..maximum; a missing one leaves the slider blank there.
    void SetFaces(std::vector<QPixmap> faces);
    void SetPosition(int position);
    int Position() const { return position_; }
    int Maximum() const { return maximum_; }

signals:
    void PositionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int PositionAt(int x) const;
    void MoveTo(int position);

    const int maximum_;
    int position_ = 0;
    std::vector<QPixmap> faces_;
};

}  // namespace orvantix::ui::controls
