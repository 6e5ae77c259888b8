// The window's import of a profile file whose keys the keyboard cannot all hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/ProfileFile.h"
#include "platform/fs/AtomicFile.h"
#include "tests/gui/picture/MainControlsFixture.h"

namespace orvantix::test {
namespace {

using ImportInWindow = MainControls;

// One box names every key the keyboard was given otherwise than the file says, and what it does
// now; the rest of the profile is written as always.
TEST_F(ImportInWindow, KeysTheKeyboardCannotHoldAreNamedInOneBox) {
    RunWithKeyboard([&](MainWindow& window) {
        model::ProfileImage profile;
        profile.keys[model::TableIndex(0, kSlotA)] = {.type = model::assignment::kLaunch};
        profile.keys[model::TableIndex(1, kSlotB)] = {.type = model::assignment::kText};
        profile.keys[model::TableIndex(2, kSlotB)] = {.type = model::assignment::kDisabled};
        const auto bytes = model::EncodeProfileFile(profile);
        ASSERT_TRUE(bytes);
        const std::filesystem::path file = dir_ / "unheld.fwc";
        ASSERT_TRUE(fs::WriteFileAtomically(file, std::string(bytes->begin(), bytes->end())));

        window.Writes().ImportFile(file);
        ASSERT_TRUE(WriteEnded(window));
        ASSERT_EQ(desktop_->informs.size(), 1u);
        const QString keys =
            "\n" + LanguageText("IMPORT_KEY_KEEPS_DEFAULT").replace("%s", "Profile 1, A") + "\n" +
            LanguageText("IMPORT_KEY_DOES_NOTHING").replace("%s", "Profile 2, B");
        EXPECT_EQ(desktop_->informs[0].text,
                  LanguageText("IMPORT_KEYS_NOT_HELD").replace("%s", keys));
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kDefault);
        EXPECT_FALSE(window.ApplyEnabled());
    });
}

}  // namespace
}  // namespace orvantix::test
