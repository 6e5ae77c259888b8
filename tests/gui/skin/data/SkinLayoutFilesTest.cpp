// The skin files the build draws: every key each window reads is there, every rectangle lies in
// its window and inside the window's shape, and controls do not cover each other.
#include <gtest/gtest.h>

#include <QRegion>
#include <algorithm>
#include <span>

#include "tests/gui/skin/data/SkinDataSupport.h"
#include "ui/skin/SkinMask.h"

namespace orvantix::skin_data {
namespace {

// One skin file and the full list of button-section keys its window reads, gathered from the lists
// in SkinDataSupport.
struct WindowFile {
    std::string_view name;
    std::vector<std::string> keys;
};

template <typename Names>
void Append(std::vector<std::string>& to, const Names& names) {
    to.insert(to.end(), names.begin(), names.end());
}

std::vector<WindowFile> WindowFiles() {
    // Main.ini also lists the per-key brush rectangles, which share space with the third column;
    // the overlap tests treat those two groups separately.
    WindowFile main{"Main.ini", MainImageButtonNames()};
    Append(main.keys, kMainPlainRects);
    Append(main.keys, kPerKeyBrushRects);
    WindowFile composite{"Composite.ini", {}};
    Append(composite.keys, kCompositeImageButtons);
    Append(composite.keys, kCompositePlainRects);
    WindowFile profile{"Profile.ini", {}};
    Append(profile.keys, kProfileImageButtons);
    Append(profile.keys, kProfilePlainRects);
    return {main, composite, profile};
}

// The rectangle RectOf yields for a missing key, so a key whose value parses to it is treated like
// a missing one.
QRect MissingRect() {
    return QRect(1, 1, 1, 1);
}

// Walks every key in the button section, including keys no list names, so the bounds test also
// covers stray entries.
std::vector<std::pair<std::string, QRect>> AllRects(const ini::IniDocument& file) {
    std::vector<std::pair<std::string, QRect>> rects;
    for (const std::string& key : file.KeyNames(skin::kButtonSection)) {
        rects.emplace_back(key, RectOf(file, skin::kButtonSection, key));
    }
    return rects;
}

template <typename Names>
void ExpectDisjoint(const ini::IniDocument& file, const Names& names, std::string_view what) {
    std::vector<std::pair<std::string, QRect>> rects;
    for (const auto& name : names) {
        rects.emplace_back(std::string(name), RectOf(file, skin::kButtonSection, name));
    }
    // Checks each pair once, i before j, so n names make n(n-1)/2 comparisons; a name listed twice
    // fails whenever its rectangle is not empty, since it intersects its own copy.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            EXPECT_FALSE(rects[i].second.intersects(rects[j].second))
                << what << ": " << rects[i].first << " and " << rects[j].first;
        }
    }
}

TEST(SkinLayoutFiles, EveryKeyAWindowReadsHasARectangle) {
    for (const WindowFile& window : WindowFiles()) {
        const auto file = LoadSkinFile(window.name);
        ASSERT_TRUE(file) << window.name;
        for (const std::string& key : window.keys) {
            // ASSERT stops at the first absent key, so the remaining keys and windows go unchecked
            // in that run.
            ASSERT_TRUE(file->Find(skin::kButtonSection, key)) << window.name << ": " << key;
            const QRect rect = RectOf(*file, skin::kButtonSection, key);
            EXPECT_NE(rect, MissingRect()) << window.name << ": " << key;
            // Widths and heights of 1 or less are rejected at any position, so no control is a
            // bare line or dot.
            EXPECT_GT(rect.width(), 1) << window.name << ": " << key;
            EXPECT_GT(rect.height(), 1) << window.name << ": " << key;
        }
    }
}

TEST(SkinLayoutFiles, EveryWindowNamesItsBackgroundAndMask) {
    for (const WindowFile& window : WindowFiles()) {
        const auto file = LoadSkinFile(window.name);
        ASSERT_TRUE(file) << window.name;
        const QImage background = ScreenPicture(*file, skin::kBackgroundKey);
        const QImage mask = ScreenPicture(*file, skin::kMaskKey);
        ASSERT_FALSE(background.isNull()) << window.name;
        ASSERT_FALSE(mask.isNull()) << window.name;
        // The mask must match the background's size exactly.
        EXPECT_EQ(mask.size(), background.size()) << window.name;
    }
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    const auto link = main->Find(skin::kScreenSection, skin::kLinkKey);
    ASSERT_TRUE(link);
    // The link read from the main window's screen section must be an https address.
    EXPECT_TRUE(link->starts_with("https://")) << *link;
}

TEST(SkinLayoutFiles, MainWindowIsAsWideAsAFullKeyboardNeeds) {
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    const QSize size = ScreenPicture(*main, skin::kBackgroundKey).size();
    EXPECT_GE(size.width(), 1100);
    EXPECT_LE(size.width(), 1300);
}

TEST(SkinLayoutFiles, EveryRectangleLiesInsideItsWindowAndItsShape) {
    for (const WindowFile& window : WindowFiles()) {
        const auto file = LoadSkinFile(window.name);
        ASSERT_TRUE(file) << window.name;
        const QImage background = ScreenPicture(*file, skin::kBackgroundKey);
        const QRegion shape = skin::RegionFromMask(ScreenPicture(*file, skin::kMaskKey));
        const QRect client(QPoint(0, 0), background.size());
        for (const auto& [key, rect] : AllRects(*file)) {
            // The background's size is the client area; QRect::contains with a rectangle needs all
            // of it inside, not just an overlap.
            EXPECT_TRUE(client.contains(rect)) << window.name << ": " << key;
            // Subtracting the shape leaves nothing only when every pixel of the rectangle lies in
            // the region RegionFromMask builds.
            EXPECT_TRUE(QRegion(rect).subtracted(shape).isEmpty())
                << window.name << ": " << key << " reaches outside the mask";
        }
    }
}

TEST(SkinLayoutFiles, MaskCutsRoundedCorners) {
    for (const WindowFile& window : WindowFiles()) {
        const auto file = LoadSkinFile(window.name);
        ASSERT_TRUE(file) << window.name;
        const QImage mask = ScreenPicture(*file, skin::kMaskKey);
        const QRegion shape = skin::RegionFromMask(mask);
        const QRect client(QPoint(0, 0), mask.size());
        // For a 100 by 60 mask, (0,0) and (99,59) must lie outside the shape and (49,29) inside;
        // QRect's bottomRight is the last pixel, not one past it.
        EXPECT_FALSE(shape.contains(client.topLeft())) << window.name;
        EXPECT_FALSE(shape.contains(client.bottomRight())) << window.name;
        EXPECT_TRUE(shape.contains(client.center())) << window.name;
    }
}

TEST(SkinLayoutFiles, KeyButtonsSitOnAnEvenGridWithoutOverlapping) {
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    ExpectDisjoint(*main, KeyboardKeyNames(), "keys");
    // Key edges fall on quarter units of one key size: a one-unit key's width plus the gap.
    const QRect esc = RectOf(*main, skin::kButtonSection, KeyButtonNames()[37]);
    const QRect a = RectOf(*main, skin::kButtonSection, KeyButtonNames()[0]);
    const QRect s = RectOf(*main, skin::kButtonSection, KeyButtonNames()[18]);
    // pitch is the step from the key at index 0 to the key at index 18 of KeyButtonNames, taken as
    // one key width plus the gap.
    const int pitch = s.x() - a.x();
    EXPECT_EQ(esc.width(), a.width());
    // The pitch must divide by 4 so that a quarter step is a whole number of pixels.
    EXPECT_EQ(pitch % 4, 0);
    for (const std::string& key : KeyboardKeyNames()) {
        const QRect rect = RectOf(*main, skin::kButtonSection, key);
        // Offsets from the esc key must be multiples of a quarter pitch: with a pitch of 60, a key
        // 90 pixels right of esc passes and one 100 pixels right fails.
        EXPECT_EQ((rect.x() - esc.x()) % (pitch / 4), 0) << key;
        EXPECT_EQ((rect.y() - esc.y()) % (pitch / 4), 0) << key;
    }
}

TEST(SkinLayoutFiles, NoTwoControlsOfTheMainWindowOverlap) {
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    std::vector<std::string> all = MainImageButtonNames();
    Append(all, kMainPlainRects);
    ExpectDisjoint(*main, all, "main window");
}

TEST(SkinLayoutFiles, ThePerKeyBrushOverlapsOnlyControlsOfOtherEffects) {
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    std::vector<std::string> all = MainImageButtonNames();
    // Keeps every plain rectangle except the third-column ones, then adds the brush controls; any
    // overlap left means the brush covers something that stays on screen with it.
    for (const std::string_view name : kMainPlainRects) {
        if (std::find(kThirdColumnRects.begin(), kThirdColumnRects.end(), name) ==
            kThirdColumnRects.end()) {
            all.emplace_back(name);
        }
    }
    Append(all, kPerKeyBrushRects);
    ExpectDisjoint(*main, all, "main window with the per-key brush");
}

TEST(SkinLayoutFiles, NoTwoControlsOfTheProfileManagerOverlap) {
    const auto profile = LoadSkinFile("Profile.ini");
    ASSERT_TRUE(profile);
    std::vector<std::string> all;
    Append(all, kProfileImageButtons);
    Append(all, kProfilePlainRects);
    ExpectDisjoint(*profile, all, "profile manager");
}

TEST(SkinLayoutFiles, EachPageOfTheKeyAssignmentDialogLiesOnThePagePicture) {
    const auto composite = LoadSkinFile("Composite.ini");
    ASSERT_TRUE(composite);
    // CONTROL_MASK is the page picture's rectangle; every page's own controls must sit inside it.
    const QRect page = RectOf(*composite, skin::kButtonSection, "CONTROL_MASK");
    for (const auto& controls : CompositePages()) {
        // Each page is checked together with the always-visible controls, since only one page
        // shows at a time; controls of different pages may overlap.
        std::vector<std::string_view> visible(kCompositeAlwaysVisible.begin(),
                                              kCompositeAlwaysVisible.end());
        visible.insert(visible.end(), controls.begin(), controls.end());
        ExpectDisjoint(*composite, visible, "page of " + std::string(controls.front()));
        for (const std::string_view key : controls) {
            EXPECT_TRUE(page.contains(RectOf(*composite, skin::kButtonSection, key))) << key;
        }
    }
    for (const std::string_view key : kCompositeAlwaysVisible) {
        const QRect rect = RectOf(*composite, skin::kButtonSection, key);
        // The repeat-count label stays visible on every page and therefore lies on the page.
        if (key != "FUNC_MACRO_CYCLES_PROMPT") {
            // Every other always-visible control must stay off the page area, so no page can cover
            // it.
            EXPECT_FALSE(page.intersects(rect)) << key;
        }
    }
}

TEST(SkinLayoutFiles, ArrowPicturesHaveAnOriginForEveryState) {
    const auto main = LoadSkinFile("Main.ini");
    ASSERT_TRUE(main);
    const QImage arrows = LoadPicture("Arrow.jpg");
    ASSERT_FALSE(arrows.isNull());
    const QRect picture(QPoint(0, 0), arrows.size());
    for (const std::string_view button : kArrowButtons) {
        // Each arrow button's size is paired with each origin's top-left. FaceBlock shifts that
        // block one pixel up and left, and it must still fit inside Arrow.jpg.
        const QSize size = RectOf(*main, skin::kButtonSection, button).size();
        for (const std::string_view origin : kArrowOrigins) {
            ASSERT_TRUE(main->Find(skin::kOriginSection, origin)) << origin;
            // Only the top-left of the parsed origin is used; its size is ignored.
            const QRect rect = RectOf(*main, skin::kOriginSection, origin);
            EXPECT_TRUE(picture.contains(FaceBlock(QRect(rect.topLeft(), size))))
                << button << " at " << origin;
        }
    }
}

}  // namespace
}  // namespace orvantix::skin_data
