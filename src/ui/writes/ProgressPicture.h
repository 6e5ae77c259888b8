#pragma once

#include <QPixmap>
#include <QTimer>
#include <filesystem>
#include <vector>

class QLabel;
class QWidget;

namespace orvantix::skin {
class SkinLayout;
}

namespace orvantix::ui {

// The busy indicator's picture (control 1177): while it runs, it shows the frames
// "jdt1.bmp".."jdt10.bmp" of the skin folder in turn, where the skin places
// "CONTROL_ProgressStaPic".
class ProgressPicture {
public:
    static constexpr int kFrames = 10;

    ProgressPicture(QWidget& window, const skin::SkinLayout& layout,
                    const std::filesystem::path& skinsFolder);

    void Start();
    void Stop();
    bool Running() const { return timer_.isActive(); }
    // 0-based frame shown now.
    int Frame() const { return frame_; }

private:
    void ShowFrame(int frame);

    QLabel* label_;
    // Missing files leave empty frames: the indicator is decoration only.
    std::vector<QPixmap> frames_;
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace orvantix::ui
