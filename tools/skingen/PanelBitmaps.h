#pragma once

#include <QImage>

#include "SkinOutput.h"

// The small pictures of the main window: the lighting panel's toggles, direction and colour
// pictures, the slider faces, the frames of the progress picture and the tray icons.
namespace orvantix::skingen {

// `chrome` is the main window's body (MainChrome), which these opaque pictures lie on.
void WriteLightingBitmaps(SkinFolder& folder, const QImage& chrome);
void WriteSliderFaces(SkinFolder& folder, const QImage& chrome);
void WriteProgressFrames(SkinFolder& folder, const QImage& chrome);
void WriteTrayIcons(SkinFolder& folder);

}  // namespace orvantix::skingen
