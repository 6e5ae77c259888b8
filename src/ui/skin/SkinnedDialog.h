#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <filesystem>
#include <optional>
#include <string_view>

#include "ui/skin/SkinLayout.h"

namespace orvantix::skin {

// The picture a skin file names, found in the skin folder. Names may be written with Windows
// separators, and never reach outside the folder through a root.
std::filesystem::path SkinPicturePath(const std::filesystem::path& skinFolder,
                                      std::string_view name);

// The base of every skinned window: a frameless dialog that takes its size from the background
// picture named in the skin file's SCREEN section, its shape from the mask picture, and moves
// when its background is dragged with the left button. Pictures are decoded only while they can
// be seen: on the first paint, and let go again (memory returned to the system) whenever the
// window is hidden or minimised, since a program living in the tray should not hold them.
class SkinnedDialog : public QDialog {
    Q_OBJECT

public:
    SkinnedDialog(std::filesystem::path skinFile, std::filesystem::path skinFolder,
                  QWidget* parent = nullptr);

    // False when the background or the mask is missing or not a picture; the main window then
    // ends the program. Only the background's header is read here.
    bool SkinLoaded() const { return backgroundLoaded_ && maskLoaded_; }
    const SkinLayout& Layout() const { return layout_; }
    const std::filesystem::path& SkinFolder() const { return skinFolder_; }
    // Null while the pictures are let go.
    const QPixmap& Background() const { return background_; }
    bool PicturesLoaded() const { return picturesLoaded_; }
    // The shape taken from the mask; empty when the mask is missing or all white. Qt cannot give
    // a window an empty shape, so such a window keeps its full rectangle.
    const QRegion& Shape() const { return shape_; }

    // Frees the pictures for good at the end of the window's life; the window then paints
    // nothing.
    void ReleasePictures();

protected:
    // The pictures the window draws from: the background here, more in subclasses (which call
    // these too). Load runs on the first paint after the pictures were let go, Drop when the
    // window hides or is minimised.
    virtual void LoadPictures();
    virtual void DropPictures();

    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ReadBackgroundSize();
    void LoadShape();
    void LetPicturesGo();

    SkinLayout layout_;
    std::filesystem::path skinFolder_;
    std::filesystem::path backgroundFile_;
    QPixmap background_;
    QRegion shape_;
    bool backgroundLoaded_ = false;
    bool maskLoaded_ = false;
    bool picturesLoaded_ = false;
    bool releasedForGood_ = false;
    // Where the pointer holds the window while it is dragged by hand, in window coordinates.
    std::optional<QPoint> dragOffset_;
};

// Hands memory that freed pictures leave behind back to the system: Qt's pixmap cache and the
// allocator both keep it otherwise.
void ReturnFreedMemory();

}  // namespace orvantix::skin
