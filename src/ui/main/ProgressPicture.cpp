/*
 * Shows an animation centred over the window while work is in progress. The constructor loads the
 * numbered frames jdt1.bmp onward into frames_ and sizes a hidden label to the largest of them.
 * Start shows frame 0 and starts a timer that advances one frame per period, going back to the
 * first after the last. Stop hides the label again.
 */
#include "ui/main/ProgressPicture.h"

#include <QLabel>
#include <QWidget>
#include <chrono>
#include <string>

namespace orvantix::ui {
namespace {

// Twenty frames a second: the picture turns smoothly without costing the window anything.
constexpr std::chrono::milliseconds kFramePeriod{50};

}  // namespace

ProgressPicture::ProgressPicture(QWidget& window, const std::filesystem::path& skinsFolder)
    : label_(new QLabel(&window)) {
    QSize size;
    for (int n = 1; n <= kFrames; ++n) {
        const auto file = skinsFolder / ("jdt" + std::to_string(n) + ".bmp");
        QPixmap& frame = frames_.emplace_back();
        frame.load(QString::fromStdString(file.string()));
        size = size.expandedTo(frame.size());
    }
    label_->resize(size);
    // Placed once: a 400-wide window and a 100-wide picture put the label at x = 150.
    label_->move((window.width() - size.width()) / 2, (window.height() - size.height()) / 2);
    label_->hide();
    timer_.setInterval(kFramePeriod);
    // The label is the connection's context, so the frame callback stops when the label is
    // destroyed.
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
