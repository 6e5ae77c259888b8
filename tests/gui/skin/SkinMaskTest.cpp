#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "ui/skin/SkinMask.h"

namespace orvantix::skin {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kInk = 0xFF000000;

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The region painted black on white, to be compared with a mask pixel by pixel.
QImage Rasterise(const QRegion& region, QSize size) {
    QImage image = Filled(size.width(), size.height(), kWhite);
    QPainter painter(&image);
    for (const QRect& rect : region) {
        painter.fillRect(rect, QColor(kInk));
    }
    return image;
}

::testing::AssertionResult ShapeMatchesMask(const QRegion& shape, const QImage& mask) {
    if (!mask.rect().contains(shape.boundingRect()) && !shape.isEmpty()) {
        return ::testing::AssertionFailure() << "shape reaches outside the mask";
    }
    const QImage raster = Rasterise(shape, mask.size());
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const bool expected = (mask.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            const bool inShape = raster.pixel(x, y) == kInk;
            if (expected != inShape) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << ',' << y << (inShape ? " is" : " is not") << " in";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(SkinMaskTest, AllWhiteOrNoMaskGivesAnEmptyShape) {
    EXPECT_TRUE(RegionFromMask(Filled(50, 30, kWhite)).isEmpty());
    EXPECT_TRUE(RegionFromMask(QImage()).isEmpty());
}

TEST(SkinMaskTest, MaskWithoutWhiteGivesItsWholeRectangle) {
    // Almost white is not white: there is no tolerance.
    const QRegion shape = RegionFromMask(Filled(50, 30, 0xFFFEFFFF));
    EXPECT_TRUE(shape.xored(QRegion(0, 0, 50, 30)).isEmpty());
}

TEST(SkinMaskTest, ShapeIsExactlyTheNonWhitePixels) {
    QImage holes = Filled(40, 30, kInk);
    {
        QPainter painter(&holes);
        painter.fillRect(0, 0, 6, 4, QColor(kWhite));      // a cut corner
        painter.fillRect(10, 10, 15, 5, QColor(kWhite));   // a hole in the middle
        painter.fillRect(39, 0, 1, 30, QColor(kWhite));    // the right edge
        painter.fillRect(12, 12, 2, 1, QColor(0xFFFFFE));  // an island inside the hole
    }
    EXPECT_TRUE(ShapeMatchesMask(RegionFromMask(holes), holes));

    // Alpha is no part of the test for white.
    QImage translucent(8, 2, QImage::Format_ARGB32);
    translucent.fill(0x00FFFFFF);
    translucent.setPixel(3, 1, 0x10203040);
    const QRegion shape = RegionFromMask(translucent);
    EXPECT_TRUE(shape.xored(QRegion(3, 1, 1, 1)).isEmpty());
}

TEST(SkinMaskTest, MoreRunsThanOneBatchStillMakeOneShape) {
    // Every other pixel belongs: each row alone has more runs than a batch holds.
    constexpr int kWidth = 2 * static_cast<int>(kMaskRunBatch) + 101;
    QImage comb = Filled(kWidth, 3, kWhite);
    for (int y = 0; y < comb.height(); ++y) {
        for (int x = y % 2; x < kWidth; x += 2) {
            comb.setPixel(x, y, kInk);
        }
    }
    EXPECT_TRUE(ShapeMatchesMask(RegionFromMask(comb), comb));
}

}  // namespace
}  // namespace orvantix::skin
