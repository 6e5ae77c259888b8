// Time to turn a window-sized mask with a ragged outline into the window's shape.
#include <benchmark/benchmark.h>

#include <QImage>

#include "ui/skin/SkinMask.h"

namespace {

constexpr int kMaskWidth = 1000;
constexpr int kMaskHeight = 600;

// Every row starts and ends at a different column, and every tenth row has two holes, so the
// shape has many bands and runs as a real window outline does.
QImage RaggedMask() {
    QImage mask(kMaskWidth, kMaskHeight, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 0; y < kMaskHeight; ++y) {
        const int left = 20 + (y * 7) % 13;
        const int right = kMaskWidth - 20 - (y * 11) % 17;
        for (int x = left; x < right; ++x) {
            const bool hole = y % 10 == 0 && (x % 300) < 8;
            mask.setPixel(x, y, hole ? 0xFFFFFFu : 0x203040u);
        }
    }
    return mask;
}

void BM_RegionFromMask(benchmark::State& state) {
    const QImage mask = RaggedMask();
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvantix::skin::RegionFromMask(mask));
    }
}
BENCHMARK(BM_RegionFromMask)->Unit(benchmark::kMillisecond);

}  // namespace
