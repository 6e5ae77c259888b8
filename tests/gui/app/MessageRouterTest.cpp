/*
 * Tests MessageRouter's gating. Handlers registered with When::Always run before MarkInitialised
 * and AfterInit ones only after it; after Stop no handler or command runs, and a message or
 * command keeps its first handler. Every fixture handler records its message and returns 7, so
 * Routed can tell a handled message from the router's default result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/main/MessageRouter.h"

namespace orvantix::ui {
namespace {

using When = MessageRouter::When;

class Router : public ::testing::Test {
protected:
    Router() {
        for (const auto& [message, when] :
             {std::pair{msg::kInit, When::Always}, std::pair{msg::kFrontEndCall, When::Always},
              std::pair{msg::kProf, When::AfterInit}, std::pair{msg::kLed, When::AfterInit}}) {
            EXPECT_TRUE(router_.On(
                message,
                [this, message](const WindowMessage&) {
                    handled_.push_back(message);
                    return LResult{7};
                },
                when));
        }
    }

    // Each message with its right code; true when it was handled.
    bool Routed(std::uint32_t message) {
        // Looks up the message's code in kCodedMessages; a message with no entry is sent with code
        // 0.
        std::uint64_t code = 0;
        for (const msg::CodedMessage& coded : msg::kCodedMessages) {
            code = coded.message == message ? coded.code : code;
        }
        const std::size_t before = handled_.size();
        const LResult result = router_.Route({message, static_cast<WParam>(code), 0, {}});
        // Counts as handled only if a handler ran and its 7 came back.
        return handled_.size() > before && result == 7;
    }

    MessageRouter router_;
    std::vector<std::uint32_t> handled_;
};

// Handlers that use what exists only after initialisation never run before INIT.
TEST_F(Router, BeforeInitOnlyWhatMayNeverBeLostIsHandled) {
    EXPECT_TRUE(Routed(msg::kInit));
    EXPECT_TRUE(Routed(msg::kFrontEndCall));
    EXPECT_FALSE(Routed(msg::kProf));
    EXPECT_FALSE(Routed(msg::kLed));

    router_.MarkInitialised();
    EXPECT_TRUE(Routed(msg::kProf));
    EXPECT_TRUE(Routed(msg::kLed));
    EXPECT_TRUE(Routed(msg::kFrontEndCall));
}

TEST_F(Router, WrongCodesUnknownMessagesAndAnEndingProgramAreNotHandled) {
    router_.MarkInitialised();
    // kProf sent with kLedCode instead of its own code is not handled and gives 0.
    EXPECT_EQ(router_.Route({msg::kProf, msg::kLedCode, 0, {}}), 0);
    // kOpen has a code but no handler registered here.
    EXPECT_FALSE(Routed(msg::kOpen));
    EXPECT_FALSE(Routed(0x1234));
    EXPECT_TRUE(handled_.empty());

    router_.Stop();
    EXPECT_FALSE(Routed(msg::kInit));
    EXPECT_FALSE(Routed(msg::kProf));
}

TEST_F(Router, AMessageOrCommandHasOneHandler) {
    // The second registration for kProf is refused, and the fixture's handler, which returns 7,
    // still answers.
    EXPECT_FALSE(router_.On(msg::kProf, [](const WindowMessage&) { return LResult{1}; }));
    router_.MarkInitialised();
    EXPECT_TRUE(Routed(msg::kProf));

    std::vector<std::string> ran;
    EXPECT_TRUE(router_.OnCommand(1, [&] { ran.push_back("first"); }));
    EXPECT_FALSE(router_.OnCommand(1, [&] { ran.push_back("second"); }));
    EXPECT_TRUE(router_.RunCommand(1));
    // An id with no command registered is not run.
    EXPECT_FALSE(router_.RunCommand(2));
    EXPECT_EQ(ran, std::vector<std::string>{"first"});

    router_.Stop();
    // After Stop a registered command no longer runs.
    EXPECT_FALSE(router_.RunCommand(1));
    EXPECT_EQ(ran.size(), 1u);
}

}  // namespace
}  // namespace orvantix::ui
