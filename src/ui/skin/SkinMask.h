#pragma once

#include <QImage>
#include <QRegion>
#include <cstddef>

namespace orvantix::skin {

// Runs are handed to the region this many at a time, which keeps the union cheap without holding
// a whole mask's worth of rectangles.
inline constexpr std::size_t kMaskRunBatch = 2000;

// The window shape a mask picture gives: every pixel that is not exactly white (0xFFFFFF, alpha
// ignored) belongs to the window. An all-white or null mask gives the empty region.
QRegion RegionFromMask(const QImage& mask);

}  // namespace orvantix::skin
