/*
 * Named colours shared by the skin drawer. Each is a QColor built from red, green and blue, with a
 * fourth alpha value only on the translucent ones. They are grouped by the parts drawn: the window
 * body and panels, the state accents, key caps, assigned keys and ordinary buttons.
 */
#pragma once

#include <QColor>

// The default skin's palette: a dark body, orange for hover and pressed (the colours the program
// gives button texts in those states) and blue for assigned and chosen controls.
namespace orvantix::skingen::theme {

inline const QColor kOutside{8, 9, 12};
inline const QColor kWindowTop{26, 30, 38};
inline const QColor kWindowBottom{13, 15, 19};
inline const QColor kWindowBorder{48, 54, 66};
// Alpha 10 out of 255 makes this a faint white overlay that lightens whatever lies beneath it, not
// a solid fill.
inline const QColor kTitleBar{255, 255, 255, 10};
inline const QColor kPlate{10, 12, 16};
inline const QColor kPlateBorder{40, 45, 55};
inline const QColor kPanel{20, 23, 29};
inline const QColor kPanelBorder{38, 43, 52};
inline const QColor kDivider{36, 41, 50};
// Alpha 14 is likewise drawn over the body, so the mark shows only faintly.
inline const QColor kWatermark{255, 255, 255, 14};

// The hover and pressed oranges differ, so the two states can be told apart. The blue of kSelected
// keeps assigned and chosen controls apart from both.
inline const QColor kAccent{255, 138, 31};
inline const QColor kAccentPressed{255, 155, 4};
inline const QColor kSelected{47, 123, 255};
inline const QColor kLed{57, 217, 138};
inline const QColor kDanger{217, 52, 43};

inline const QColor kCapSkirt{29, 33, 41};
inline const QColor kCapTop{46, 52, 62};
inline const QColor kCapTopLow{37, 42, 51};
inline const QColor kCapBorder{60, 67, 80};
inline const QColor kLegend{232, 235, 240};
inline const QColor kLegendSecondary{150, 159, 174};
inline const QColor kLegendDim{86, 92, 104};
inline const QColor kLegendGlow{127, 227, 255};
inline const QColor kGLegend{255, 170, 90};

inline const QColor kAssignedTop{33, 56, 94};
inline const QColor kAssignedTopLow{26, 45, 76};
inline const QColor kAssignedSkirt{18, 32, 54};
inline const QColor kAssignedLegend{207, 225, 255};

inline const QColor kButtonTop{44, 50, 60};
inline const QColor kButtonBottom{34, 39, 48};
inline const QColor kButtonBorder{62, 69, 82};
inline const QColor kButtonPressed{24, 27, 33};
inline const QColor kButtonDisabled{27, 30, 36};
inline const QColor kButtonDisabledBorder{40, 44, 52};
inline const QColor kGlyph{205, 210, 218};
inline const QColor kGlyphDisabled{78, 84, 95};

}  // namespace orvantix::skingen::theme
