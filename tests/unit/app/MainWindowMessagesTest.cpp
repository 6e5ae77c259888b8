#include <gtest/gtest.h>

#include "ui/main/MainWindowMessages.h"

namespace orvantix::ui::msg {
namespace {

TEST(MainWindowMessages, CodedMessagesTakeOnlyTheirOwnCode) {
    struct Case {
        std::uint32_t message;
        std::uint64_t wParam;
        bool expected;
    };
    const Case cases[] = {
        {kOpen, 0x4F50454E, true},
        {kOpen, kKillCode, false},
        {kOpen, 0, false},
        {kKill, 0x4C4C494B, true},
        // "KILL" with its letters in the usual order is not the code a running copy expects.
        {kKill, FourCharCode("KILL"), false},
        {kInit, 0x494E4954, true},
        {kLang, 0x4C414E47, true},
        {kProf, 0x50524F46, true},
        {kLed, 0x004C4544, true},
        {kLed, 0x4C454400, false},
        // A code above 32 bits never matches.
        {kOpen, 0x1'4F50454Eull, false},
        {kKeyboardGone, 12345, true},
        {kSlider, 1166, true},
        {0x1234, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wParam);
        EXPECT_EQ(HasExpectedCode(c.message, c.wParam), c.expected);
    }
}

}  // namespace
}  // namespace orvantix::ui::msg
