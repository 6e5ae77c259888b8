// The pictures the build draws: every picture a window loads exists with the size it needs, each
// state shows a visibly different face, the resting face lines up with the background, and every
// key carries a legend.
#include <gtest/gtest.h>

#include <QColor>
#include <string>

#include "tests/gui/skin/data/SkinDataSupport.h"

namespace orvantix::skin_data {
namespace {

// Mean colour difference (0..255) above which two faces look different to the eye, and below
// which two copies of a face count as the same picture after JPEG compression.
constexpr double kVisiblyDifferent = 4.0;
constexpr double kSameAfterCompression = 8.0;
// A legend needs at least this many pixels much brighter than its cap.
constexpr int kLegendPixels = 6;
// Compared with qGray, the weighted grey value 0..255 of a pixel.
constexpr int kLegendBrightness = 120;

template <typename Names>
void ExpectPicturesOfSize(const Names& names, QSize size) {
    for (const std::string_view name : names) {
        const QImage picture = LoadPicture(name);
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture.size(), size) << name;
    }
}

// A braced list cannot deduce the template's Names, so this overload names the type and forwards
// to the template.
void ExpectPicturesOfSize(std::initializer_list<std::string_view> names, QSize size) {
    ExpectPicturesOfSize<std::initializer_list<std::string_view>>(names, size);
}

QSize BackgroundSize(std::string_view skinFile) {
    const auto file = LoadSkinFile(skinFile);
    // An absent skin file gives an invalid QSize, which the caller's isValid check turns into a
    // failure.
    return file ? ScreenPicture(*file, skin::kBackgroundKey).size() : QSize();
}

QSize MainRectSize(std::string_view key) {
    const auto main = LoadSkinFile("Main.ini");
    // A missing Main.ini gives an invalid QSize, and a missing key gives the 1 by 1 size, so the
    // size checks then fail unless a picture is 1 by 1.
    return main ? RectOf(*main, skin::kButtonSection, key).size() : QSize();
}

bool IsArrow(std::string_view key) {
    return std::find(kArrowButtons.begin(), kArrowButtons.end(), key) != kArrowButtons.end();
}

int BrightPixels(const QImage& picture, const QRect& block) {
    int count = 0;
    // Runs top through bottom and left through right inclusive, since QRect's bottom and right are
    // the last pixel row and column.
    for (int y = block.top(); y <= block.bottom(); ++y) {
        for (int x = block.left(); x <= block.right(); ++x) {
            if (qGray(picture.pixel(x, y)) > kLegendBrightness) {
                ++count;
            }
        }
    }
    return count;
}

TEST(SkinPictures, WholeWindowPicturesHaveTheBackgroundsSize) {
    const QSize main = BackgroundSize("Main.ini");
    ASSERT_TRUE(main.isValid());
    // Buttons cut their faces from these whole-window pictures by position, so each must match the
    // background's size exactly.
    ExpectPicturesOfSize(kMainStatePictures, main);
    ExpectPicturesOfSize(kMainOtherPictures, main);
    const QSize composite = BackgroundSize("Composite.ini");
    ASSERT_TRUE(composite.isValid());
    ExpectPicturesOfSize(kCompositePictures, composite);
    const QSize profile = BackgroundSize("Profile.ini");
    ASSERT_TRUE(profile.isValid());
    ExpectPicturesOfSize(kProfilePictures, profile);
}

TEST(SkinPictures, LightingPanelPicturesFitTheirControls) {
    ExpectPicturesOfSize({"dengup.bmp", "dengdown.bmp"}, MainRectSize("CONTROL_DengStaPic"));
    ExpectPicturesOfSize({"kuosan.bmp", "kuosandown.bmp"}, MainRectSize("CONTROL_BLFXLStaPic"));
    ExpectPicturesOfSize({"julong.bmp", "julongdown.bmp"}, MainRectSize("CONTROL_BLFXRStaPic"));
    ExpectPicturesOfSize({"sjsup.bmp", "sjsdown.bmp"}, MainRectSize("CONTROL_FYSJSStaPic"));
    ExpectPicturesOfSize({"sjsup.bmp", "sjsdown.bmp"}, MainRectSize("CONTROL_HXsjsStaPic"));
    ExpectPicturesOfSize({"hong.bmp", "hongok.bmp", "huang.bmp", "huangok.bmp", "lv.bmp",
                          "lvok.bmp", "lan.bmp", "lanok.bmp"},
                         MainRectSize("CONTROL_HONGPIC"));
    // HONGPIC's size stands for all eight colour pictures; this asserts that LANPIC's size is the
    // same.
    EXPECT_EQ(MainRectSize("CONTROL_HONGPIC"), MainRectSize("CONTROL_LANPIC"));
}

TEST(SkinPictures, SliderFacesFitTheirSliders) {
    ExpectPicturesOfSize({"0.bmp", "1.bmp", "2.bmp", "3.bmp", "4.bmp"},
                         MainRectSize("CONTROL_LightSlider"));
    ExpectPicturesOfSize({"5.bmp", "6.bmp", "7.bmp", "8.bmp", "9.bmp"},
                         MainRectSize("CONTROL_SpeedSlider"));
    // Each position shows its own face.
    for (int first = 0; first < 10; first += 5) {
        // first takes 0 and then 5, so only neighbours within each set are compared: 0 with 1 up
        // to 3 with 4, and 5 with 6 up to 8 with 9.
        for (int n = first + 1; n < first + 5; ++n) {
            const QImage a = LoadPicture(std::to_string(n - 1) + ".bmp");
            const QImage b = LoadPicture(std::to_string(n) + ".bmp");
            EXPECT_NE(a, b) << n;
        }
    }
}

TEST(SkinPictures, TenProgressFramesOfOneSize) {
    const QImage first = LoadPicture("jdt1.bmp");
    ASSERT_FALSE(first.isNull());
    for (int n = 2; n <= 10; ++n) {
        const std::string name = "jdt" + std::to_string(n) + ".bmp";
        const QImage frame = LoadPicture(name);
        ASSERT_FALSE(frame.isNull()) << name;
        EXPECT_EQ(frame.size(), first.size()) << name;
        // Each later frame must differ from the first; later frames are not compared with each
        // other.
        EXPECT_NE(frame, first) << name;
    }
}

TEST(SkinPictures, TrayIconsAreSquareWithTransparentCorners) {
    for (const char* name : {"tray_128.png", "tray_141.png", "tray_142.png"}) {
        const QImage icon(QString::fromStdString((SkinFolder() / name).string()));
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_EQ(icon.width(), icon.height()) << name;
        EXPECT_GE(icon.width(), 32) << name;
        // Without an alpha channel qAlpha would read 255, so the channel is asserted before the
        // top-left pixel is checked.
        ASSERT_TRUE(icon.hasAlphaChannel()) << name;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << name;
    }
    // Only tray_128 and tray_141 are compared with each other.
    EXPECT_NE(QImage(QString::fromStdString((SkinFolder() / "tray_128.png").string())),
              QImage(QString::fromStdString((SkinFolder() / "tray_141.png").string())));
}

TEST(SkinPictures, MainWindowButtonsLookDifferentInEveryState) {
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    std::vector<QImage> pictures;
    for (const std::string_view name : kMainStatePictures) {
        pictures.push_back(LoadPicture(name));
        ASSERT_FALSE(pictures.back().isNull()) << name;
    }
    for (const std::string& key : MainImageButtonNames()) {
        // Arrows are skipped because their faces are not cut from these four pictures.
        if (IsArrow(key)) {
            continue;
        }
        const QRect face = FaceBlock(RectOf(*main, skin::kButtonSection, key));
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            for (std::size_t j = i + 1; j < pictures.size(); ++j) {
                // Each of the six pairs of the four states must differ by more than
                // kVisiblyDifferent on the button's block.
                EXPECT_GT(MeanDifference(pictures[i], face, pictures[j], face), kVisiblyDifferent)
                    << key << ": " << kMainStatePictures[i] << " and " << kMainStatePictures[j];
            }
        }
    }
}

// The resting face a button cuts from one pixel up and left must be the background it covers,
// or every button would jump by a pixel when the window draws it. JPEG's colour blocks keep the
// two from being identical, so the test asks that no neighbouring block matches better.
TEST(SkinPictures, RestingFacesLineUpWithTheBackground) {
    struct Case {
        std::string_view skinFile;
        std::string_view normalPicture;
        std::vector<std::string> buttons;
    };
    std::vector<Case> cases{
        {"Main.ini", "main_normal.jpg", MainImageButtonNames()},
        {"Composite.ini",
         "key_normal.jpg",
         {"CONTROL_OK", "CONTROL_KEY", "CONTROL_TITLE", "CONTROL_OSK", "CONTROL_MASK"}},
        {"Profile.ini",
         "Profile_normal.jpg",
         {kProfileImageButtons.begin(), kProfileImageButtons.end()}},
    };
    for (const Case& window : cases) {
        const auto file = LoadSkinFile(window.skinFile);
        ASSERT_TRUE(file) << window.skinFile;
        const QImage background = ScreenPicture(*file, skin::kBackgroundKey);
        const QImage normal = LoadPicture(window.normalPicture);
        ASSERT_FALSE(normal.isNull()) << window.normalPicture;
        for (const std::string& key : window.buttons) {
            if (IsArrow(key)) {
                continue;
            }
            const QRect rect = RectOf(*file, skin::kButtonSection, key);
            // For a button at (50,30,20,10), the resting face is the block of the normal picture
            // from (49,29), set against the background block from (50,30).
            const double aligned = MeanDifference(normal, FaceBlock(rect), background, rect);
            EXPECT_LT(aligned, kSameAfterCompression) << window.skinFile << ": " << key;
            // Each of the eight one-pixel neighbours of that block must match the background
            // worse, so a face drawn one pixel off fails even when it is within
            // kSameAfterCompression.
            for (const QPoint shift : {QPoint(-1, -1), QPoint(0, -1), QPoint(1, -1), QPoint(-1, 0),
                                       QPoint(1, 0), QPoint(-1, 1), QPoint(0, 1), QPoint(1, 1)}) {
                const QRect block = FaceBlock(rect).translated(shift);
                EXPECT_LT(aligned, MeanDifference(normal, block, background, rect))
                    << window.skinFile << ": " << key << " matches better shifted by " << shift.x()
                    << "," << shift.y();
            }
        }
    }
}

TEST(SkinPictures, EveryKeyCarriesALegend) {
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    const QImage normal = LoadPicture("main_normal.jpg");
    ASSERT_FALSE(normal.isNull());
    for (const std::string& key : KeyboardKeyNames()) {
        const QRect face = FaceBlock(RectOf(*main, skin::kButtonSection, key));
        // A key whose face has fewer than 6 pixels above grey 120 fails.
        EXPECT_GE(BrightPixels(normal, face), kLegendPixels) << key;
    }
}

TEST(SkinPictures, EachPageOfTheKeyAssignmentDialogHasItsOwnPicture) {
    const auto composite = LoadSkinFile("Composite.ini");
    ASSERT_TRUE(composite);
    // All four pictures are compared on the same block, the one CONTROL_MASK shows.
    const QRect page = FaceBlock(RectOf(*composite, skin::kButtonSection, "CONTROL_MASK"));
    // The page picture is a disabled button: each set's disabled picture shows its page.
    const std::array<QImage, 4> pages{
        LoadPicture("key_normal.jpg"), LoadPicture("macro_disable.jpg"),
        LoadPicture("media_normal.jpg"), LoadPicture("function_normal.jpg")};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (std::size_t j = i + 1; j < pages.size(); ++j) {
            // The bar is 0.5, far below kVisiblyDifferent, so any two pages that are not near
            // copies pass; each of the six pairs is checked.
            EXPECT_GT(MeanDifference(pages[i], page, pages[j], page), 0.5) << i << " and " << j;
        }
    }
}

}  // namespace
}  // namespace orvantix::skin_data
