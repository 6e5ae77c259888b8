/*
 * Checks the text and JSON reports of a profile image and the text list of backups. The profile
 * tests build one small image and pass a lookup that wraps each language key in angle brackets, so
 * the expected strings depend only on how the report code lays things out. The backup test builds
 * three rows, two of them inside the same whole second, and checks that only those two get a
 * millisecond suffix.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "cli/BackupReport.h"
#include "cli/ProfileReport.h"

namespace orvantix::cli {
namespace {

// Language keys stand for their texts, so the expected output does not follow the language file.
std::string KeyAsText(std::string_view key) {
    // For example "IDS_KEYBOARD_A" becomes "<IDS_KEYBOARD_A>", so each key lookup stays visible in
    // the output.
    return "<" + std::string(key) + ">";
}

// Table index 0 holds two assignments, index 1 none and index 2 a launch with text; the expected
// output prints index 0 as "Profile 1". The macro's 4 is its number ("#4") and its 3 is the play
// count ("played 3x"). Its two steps share code 0x1E: the first presses with a 20 ms delay and the
// second releases with no delay.
model::ProfileImage SmallProfile() {
    model::ProfileImage image;
    image.keys[model::TableIndex(0, 0x1E)] = {model::assignment::kKey, 0, 0x30, 0, 0};
    // The expected output names this slot "G1 (bank B)", and the value 4 links it to macro #4.
    image.keys[model::TableIndex(0, model::kFirstGKeySlot + 9)] = {model::assignment::kMacro, 0, 4,
                                                                   0, 0};
    image.keys[model::TableIndex(2, 0x20)] = {model::assignment::kLaunch, 0, 0, 0, 0};
    // The embedded quotes are printed unchanged in the text report and must come out escaped in
    // the JSON.
    image.texts[model::TableIndex(2, 0x20)] = u"calc \"x\"";
    image.macros.push_back({u"Quote \"q\"", 3, 0, 4, {{20, 0x1E, 0}, {0, 0x1E, 1}}});
    return image;
}

// Profile 2 has no assignments, so it prints the placeholder line. Each step shows ↓ for a press
// or ↑ for a release, then the key and the delay.
TEST(ProfileReport, TextNamesEveryAssignedKeyAndEveryStep) {
    EXPECT_EQ(ProfileAsText(SmallProfile(), KeyAsText),
              "Profile 1:\n"
              "  <IDS_KEYBOARD_A>: key <IDS_KEYBOARD_B>\n"
              "  G1 (bank B): macro #4 \"Quote \"q\"\"\n"
              "Profile 2:\n"
              "  (every key does what it says)\n"
              "Profile 3:\n"
              "  <IDS_KEYBOARD_D>: launch program calc \"x\"\n"
              "Macros: 1\n"
              "  #4 \"Quote \"q\"\", played 3x, 2 steps\n"
              "    \u2193 <IDS_KEYBOARD_A>, then 20 ms\n"
              "      \u2191 <IDS_KEYBOARD_A>, then 0 ms\n");
}

TEST(ProfileReport, JsonEscapesTextsAndListsSteps) {
    const std::string json = ProfileAsJson(SmallProfile(), KeyAsText);
    EXPECT_NE(json.find("\"name\":\"Quote \\\"q\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"detail\":\"calc \\\"x\\\"\""), std::string::npos) << json;
    // Code 30 is 0x1E in decimal, and release 1 in the step becomes true.
    EXPECT_NE(
        json.find("{\"code\":30,\"key\":\"<IDS_KEYBOARD_A>\",\"release\":true,\"delayMs\":0}"),
        std::string::npos)
        << json;
    EXPECT_EQ(json.front(), '{');
    // The document must close an array and then the object, followed by a newline.
    EXPECT_EQ(json.substr(json.size() - 3), "]}\n");
}

}  // namespace
// Two backups of one second (an import right after an arrival) are told apart by their
// milliseconds; others keep the plain time.
TEST(BackupReport, BackupsOfOneSecondAreToldApart) {
    using std::chrono::milliseconds;
    // Built from whole seconds. Rows 0 and 1 fall 870 ms and 45 ms into that second, and row 2
    // falls 5 s before it.
    const model::BackupTime second{std::chrono::sys_seconds{std::chrono::seconds{1765600000}}};
    const std::vector<model::BackupRow> rows{
        {{"c.fwc", second + milliseconds(870)}, std::nullopt, {}},
        {{"b.fwc", second + milliseconds(45)}, std::nullopt, {}},
        {{"a.fwc", second - milliseconds(5000)}, std::nullopt, {}},
    };
    // The lookup returns empty text because only the times are checked.
    const std::string text = BackupsAsText(rows, [](std::string_view) { return std::string(); });
    // Rows 0 and 1 share a second, so this one plain time prefixes both suffixes searched below.
    const std::string plain = model::BackupLocalTimeText(rows[0].backup.taken);
    EXPECT_NE(text.find(plain + ".870"), std::string::npos) << text;
    EXPECT_NE(text.find(plain + ".045"), std::string::npos) << text;
    const std::string earlier = model::BackupLocalTimeText(rows[2].backup.taken);
    // A newline right after the plain time shows that row 2 has no millisecond suffix.
    EXPECT_NE(text.find(earlier + "\n"), std::string::npos) << text;
}

}  // namespace orvantix::cli
