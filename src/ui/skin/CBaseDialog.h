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
// when its background is dragged with the left button. The pictures are loaded at construction;
// the window stays hidden until shown.
class CBaseDialog : public QDialog {
    Q_OBJECT

public:
    CBaseDialog(std::filesystem::path skinFile, std::filesystem::path skinFolder,
                QWidget* parent = nullptr);

    // False when the background or the mask could not be loaded; the main window then ends the
    // program.
    bool SkinLoaded() const { return backgroundLoaded_ && maskLoaded_; }
    const SkinLayout& Layout() const { return layout_; }
    const std::filesystem::path& SkinFolder() const { return skinFolder_; }
    const QPixmap& Background() const { return background_; }
    // The shape taken from the mask; empty when the mask is missing or all white. Qt cannot give
    // a window an empty shape, so such a window keeps its full rectangle.
    const QRegion& Shape() const { return shape_; }

    // Frees the background at the end of the window's life; the window then paints nothing.
    void ReleasePictures();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadBackground();
    void LoadShape();

    SkinLayout layout_;
    std::filesystem::path skinFolder_;
    QPixmap background_;
    QRegion shape_;
    bool backgroundLoaded_ = false;
    bool maskLoaded_ = false;
    // Where the pointer holds the window while it is dragged by hand, in window coordinates.
    std::optional<QPoint> dragOffset_;
};

}  // namespace orvantix::skin
