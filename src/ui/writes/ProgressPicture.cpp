/*
 * Runs a frame animation on a QLabel child of the window. The constructor loads the numbered
 * bitmaps and places the hidden label by the skin layout. Start shows frame 0 and starts a timer,
 * each timeout shows the next frame, wrapping from the last back to 0, and Stop halts the timer
 * and hides the label.
 */
#include "ui/writes/ProgressPicture.h"

#include <QLabel>
#include <QWidget>
#include <chrono>
#include <string>

#include "ui/skin/SkinLayout.h"

namespace orvantix::ui {
namespace {

// Twenty frames a second: the picture turns smoothly without costing the window anything.
constexpr std::chrono::milliseconds kFramePeriod{50};

}  // namespace

ProgressPicture::ProgressPicture(QWidget& window, const skin::SkinLayout& layout,
                                 const std::filesystem::path& skinsFolder)
    : label_(new QLabel(&window)) {
    for (int n = 1; n <= kFrames; ++n) {
        // File n is stored at index n-1, so frames_ holds exactly kFrames entries and every frame
        // 0..kFrames-1 indexes it.
        const auto file = skinsFolder / ("jdt" + std::to_string(n) + ".bmp");
        frames_.emplace_back().load(QString::fromStdString(file.string()));
    }
    layout.PlaceControl(*label_, skin::kButtonSection, "CONTROL_ProgressStaPic");
    label_->hide();
    timer_.setInterval(kFramePeriod);
    QObject::connect(&timer_, &QTimer::timeout, label_,
                     [this] { ShowFrame((frame_ + 1) % kFrames); });
}

void ProgressPicture::Start() {
    ShowFrame(0);
    label_->show();
    label_->raise();
    timer_.start();
}

void ProgressPicture::Stop() {
    timer_.stop();
    label_->hide();
}

void ProgressPicture::ShowFrame(int frame) {
    frame_ = frame;
    label_->setPixmap(frames_[static_cast<std::size_t>(frame)]);
}

}  // namespace orvantix::ui
