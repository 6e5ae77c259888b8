#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QRgb>
#include <QString>
#include <filesystem>
#include <string_view>

#include "platform/fs/AtomicFile.h"

namespace orvantix::skin::test {

// Pictures whose pixel (x, y) is coloured (x, y, tag): any cut-out block shows where it came from
// and which picture it was taken from. Coordinates wrap above 255.
inline constexpr int kPictureSize = 256;

inline QRgb CoordinatePixel(int x, int y, int tag) {
    return qRgb(x & 0xFF, y & 0xFF, tag);
}

inline QImage CoordinateImage(int tag) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, CoordinatePixel(x, y, tag));
        }
    }
    return image;
}

inline QPixmap CoordinatePicture(int tag) {
    return QPixmap::fromImage(CoordinateImage(tag));
}

inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
    ASSERT_TRUE(fs::WriteFileAtomically(file, text)) << file;
}

inline void WritePicture(const std::filesystem::path& file, const QImage& image) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
}

}  // namespace orvantix::skin::test
