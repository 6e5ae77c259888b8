#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

// What the skin drawer knows about one window: its size and its controls, each with the skin key
// the program reads, the rectangle written for it and how its face is drawn.
namespace orvantix::skingen {

// How a control's face is drawn; Plain controls are rectangles only (lists, labels, sliders, the
// lighting panel's pictures), which the program draws itself.
enum class Face {
    Plain,
    KeyCap,
    GKey,
    TextButton,
    SelectableButton,  // profile buttons: the fifth picture shows them chosen
    IconButton,
    CloseButton,
    ReportRate,
    LockIndicator,
    BankIndicator,
    FlipIndicator,
    Logo,
    VersionPlate,
    Arrow,
    Tab,
    TitleBadge,
    PagePanel,
};

// Line drawings on icon buttons, badges and page panels.
enum class Glyph {
    None,
    Help,
    Minimise,
    Close,
    Menu,
    Plus,
    Minus,
    Folder,
    Trash,
    Check,
    Cross,
    Upload,
    Restore,
    Keyboard,
    ChevronLeft,
    ChevronRight,
    ChevronUp,
    ChevronDown,
    KeyCap,
    Macro,
    Media,
    Function,
    CapsLock,
    NumLock,
    ScrollLock,
};

// The look a face is drawn in. Which look a picture gives each face is decided per picture role.
enum class Look {
    Rest,
    Hover,
    Pressed,
    Disabled,
    Assigned,  // a key with its own assignment
    Selected,  // the chosen profile or report rate
    Lit,       // an indicator that is on, a key lit from below
    Unlit,     // an indicator that is off, a dark key
};

struct Control {
    std::string key;
    QRect rect;
    Face face = Face::Plain;
    Glyph glyph = Glyph::None;
    QString legend;
    QString shifted;  // the second legend of a key cap, drawn above the first
};

struct WindowSkin {
    QSize size;
    std::vector<Control> controls;
};

// Controls that are image buttons: the program cuts their faces from whole-window pictures.
inline bool IsImageButton(const Control& control) {
    return control.face != Face::Plain;
}

}  // namespace orvantix::skingen
