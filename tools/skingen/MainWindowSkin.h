#pragma once

#include <QImage>
#include <string_view>

#include "SkinModel.h"
#include "SkinOutput.h"

// The main window: the keyboard picture with G keys and indicators, the profile, macro and
// report-rate buttons, the lighting panel's rectangles and the bottom bar with Default, Apply,
// OK and Cancel.
namespace orvantix::skingen {

WindowSkin MainWindow();
// The rectangles the lighting panel's pictures and the progress picture fill.
QRect MainControlRect(std::string_view key);

// The window body without any face: what the pictures of controls the program draws itself (the
// lighting panel's pictures, the progress picture) start from.
QImage MainChrome();

// Main.ini, the background and mask, the seven whole-window state pictures.
void WriteMainWindow(SkinFolder& folder);

}  // namespace orvantix::skingen
