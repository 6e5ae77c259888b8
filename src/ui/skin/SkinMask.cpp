/*
 * Builds a window shape from a mask picture by scanning it row by row for runs of non-white
 * pixels. Each run becomes a one-pixel-high rectangle, and RunCollector unites these into the
 * region a batch of kMaskRunBatch at a time. Finish adds the last partial batch.
 */
#include "ui/skin/SkinMask.h"

#include <QRect>
#include <span>
#include <vector>

namespace orvantix::skin {

namespace {

// Masks off the alpha byte, so only red, green and blue decide membership.
constexpr QRgb kColourBits = 0x00FFFFFF;
constexpr QRgb kWhite = 0x00FFFFFF;

bool BelongsToWindow(QRgb pixel) {
    return (pixel & kColourBits) != kWhite;
}

// Collects one-pixel-high rectangles in the order QRegion::setRects wants them (top to bottom,
// left to right) and unites them into the shape a batch at a time.
class RunCollector {
public:
    RunCollector() { batch_.reserve(kMaskRunBatch); }

    void Add(int x, int y, int width) {
        batch_.emplace_back(x, y, width, 1);
        if (batch_.size() == kMaskRunBatch) {
            Flush();
        }
    }

    QRegion Finish() {
        Flush();
        return shape_;
    }

private:
    void Flush() {
        if (batch_.empty()) {
            return;
        }
        QRegion part;
        // Runs arrive row by row and left to right without overlap, the banded order setRects
        // needs.
        part.setRects(batch_.data(), static_cast<int>(batch_.size()));
        shape_ += part;
        batch_.clear();
    }

    std::vector<QRect> batch_;
    QRegion shape_;
};

void AddRowRuns(std::span<const QRgb> row, int y, RunCollector& runs) {
    const int width = static_cast<int>(row.size());
    int x = 0;
    while (x < width) {
        // Example: a row of white, white, black, black, white adds one run at x = 2 with width 2.
        while (x < width && !BelongsToWindow(row[x])) {
            ++x;
        }
        const int start = x;
        while (x < width && BelongsToWindow(row[x])) {
            ++x;
        }
        if (x > start) {
            runs.Add(start, y, x - start);
        }
    }
}

}  // namespace

QRegion RegionFromMask(const QImage& mask) {
    if (mask.isNull()) {
        return {};
    }
    // RGB32 stores each pixel as one QRgb, so every scan line can be read as width QRgb values
    // whatever the mask's own format.
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::size_t>(pixels.width());
    RunCollector runs;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        AddRowRuns(std::span<const QRgb>(row, width), y, runs);
    }
    return runs.Finish();
}

}  // namespace orvantix::skin
