/*
 * Tests the text console that drives a VirtualKeyboard. Each test sends one command line through
 * RunConsoleCommand and checks the reply text, the quit flag, and the keyboard's state afterwards.
 * That state is the fault settings, the plug status and counters, or the packets a connected test
 * Client receives. The keyboard's socket lives in a temporary directory that the fixture builds
 * before the keyboard.
 */
#include <gtest/gtest.h>

#include "VkbdTestSupport.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/Console.h"

namespace orvantix::vkbd {
namespace {

using test::Bytes;
using test::Client;
using test::kDeadline;

class ConsoleTest : public ::testing::Test {
protected:
    orvantix::test::TempDir dir_;
    VirtualKeyboard keyboard_{"kb", dir_.path()};

    std::string Run(std::string_view line) { return RunConsoleCommand(keyboard_, line).text; }
};

struct FaultCase {
    const char* line;
    std::string reply;
    FaultSettings after;
};

// Takes the arguments in the order the command table uses, drop first, then places them in
// FaultSettings' own field order, which puts delay first and forget last.
FaultSettings Settings(int drop, int misEcho, std::uint8_t refuseStatus, int refuse,
                       std::chrono::microseconds delay = {}, int forget = 0) {
    return {delay, drop, misEcho, refuseStatus, refuse, forget};
}

TEST_F(ConsoleTest, FaultCommandsSetTheFaultsOrSayWhatIsWrong) {
    using std::chrono::milliseconds;
    const FaultSettings none;
    const std::vector<FaultCase> cases = {
        {"drop 3", "dropping the next 3 answers\n", Settings(3, 0, 0, 0)},
        {"drop -1", "dropping every answer\n", Settings(-1, 0, 0, 0)},
        {"drop -2", "error: usage: drop N (-1 drops every answer, 0 none)\n", none},
        {"drop 1x", "error: usage: drop N (-1 drops every answer, 0 none)\n", none},
        {"drop", "error: usage: drop N\n", none},
        {"misecho 2", "mis-echoing the next 2 answers\n", Settings(0, 2, 0, 0)},
        {"misecho -1", "error: usage: misecho N\n", none},
        {"refuse fe 4", "refusing the next 4 commands with status fe\n", Settings(0, 0, 0xFE, 4)},
        {"refuse 0xFF 1", "refusing the next 1 commands with status 0xFF\n",
         Settings(0, 0, 0xFF, 1)},
        {"refuse 33 1", "error: usage: refuse ff|fe N\n", none},
        {"refuse ff", "error: usage: refuse ff|fe N\n", none},
        {"forget 9", "forgetting the next 9 key-table and macro writes\n",
         Settings(0, 0, 0, 0, {}, 9)},
        {"forget -1", "forgetting every key-table and macro write\n", Settings(0, 0, 0, 0, {}, -1)},
        {"forget -2", "error: usage: forget N (-1 forgets every one, 0 none)\n", none},
        {"delay 7", "answer delay 7 ms\n", Settings(0, 0, 0, 0, milliseconds(7))},
        {"  delay\t12  ", "answer delay 12 ms\n", Settings(0, 0, 0, 0, milliseconds(12))},
        {"delay -1", "error: usage: delay MS (0..3600000)\n", none},
        {"delay 3600001", "error: usage: delay MS (0..3600000)\n", none},
        {"bogus", "error: unknown command 'bogus' (try help)\n", none},
        {"unplug now", "error: usage: unplug\n", none},
        {"indicator maybe", "error: usage: indicator on|off\n", none},
        {"notify 0x10000", "error: usage: notify 0xCODE (16-bit hexadecimal)\n", none},
        {"notify zz", "error: usage: notify 0xCODE (16-bit hexadecimal)\n", none},
        {"", "", none},
    };
    // A fresh keyboard is built for each case so that faults set by earlier lines cannot leak into
    // later ones. Every rejected line must leave the defaults untouched, and no line here may set
    // quit. An empty line produces an empty reply.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.line);
        VirtualKeyboard keyboard("kb", dir_.path());
        const ConsoleReply reply = RunConsoleCommand(keyboard, c.line);
        EXPECT_EQ(reply.text, c.reply);
        EXPECT_FALSE(reply.quit);
        EXPECT_EQ(keyboard.Faults(), c.after);
    }
}

TEST_F(ConsoleTest, PlugUnplugAndStatus) {
    EXPECT_EQ(Run("status"), "plugged no, connections 0, reports received 0\n");
    // The socket is named after the keyboard, "kb", plus ".sock", inside the directory given to
    // the constructor.
    EXPECT_EQ(Run("plug"), "plugged at " + (dir_ / "kb.sock").string() + "\n");
    Client client(keyboard_.SocketPath());
    ASSERT_TRUE(client.Exchange(test::Request(1, 0)).has_value());
    EXPECT_EQ(Run("status"), "plugged yes, connections 1, reports received 1\n");
    EXPECT_EQ(Run("unplug"), "unplugged\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "kb.sock"));
    // Unplugging removes the socket and resets connections to 0, but the count of reports received
    // stays at 1.
    EXPECT_EQ(Run("status"), "plugged no, connections 0, reports received 1\n");
}

TEST_F(ConsoleTest, NotificationCommandsReachTheConnections) {
    ASSERT_TRUE(keyboard_.Plug());
    Client client(keyboard_.SocketPath());
    // Waiting for the keyboard to accept the client keeps the first reply from saying "sent to 0
    // connections".
    ASSERT_TRUE(keyboard_.WaitForConnections(1, kDeadline));
    struct Case {
        const char* line;
        std::string reply;
        Bytes packet;
    };
    // Each packet is 2 followed by the 16-bit code, low byte first: "notify 0x1804" gives {2,
    // 0x04, 0x18}. The other commands send fixed codes: bank 0x02FF, indicator on 0x1811,
    // indicator off 0x1810, setting 0x0401. Setting sends the same packet on each call, while the
    // brightness in its reply goes from 0 to 1.
    const std::vector<Case> cases = {
        {"bank", "bank button pressed, sent to 1 connection\n", {2, 0xFF, 0x02}},
        {"setting", "brightness of profile 0 is now 0, sent to 1 connection\n", {2, 0x01, 0x04}},
        {"setting", "brightness of profile 0 is now 1, sent to 1 connection\n", {2, 0x01, 0x04}},
        {"indicator on", "indicator on, sent to 1 connection\n", {2, 0x11, 0x18}},
        {"indicator off", "indicator off, sent to 1 connection\n", {2, 0x10, 0x18}},
        {"notify 0x1804", "notification 0x1804 sent to 1 connection\n", {2, 0x04, 0x18}},
        {"notify 2ff", "notification 2ff sent to 1 connection\n", {2, 0xFF, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.reply);
        EXPECT_EQ(client.Receive(), c.packet);
    }
}

TEST_F(ConsoleTest, QuitEndsAndHelpListsEveryCommand) {
    const ConsoleReply quit = RunConsoleCommand(keyboard_, "quit");
    EXPECT_TRUE(quit.quit);
    EXPECT_EQ(quit.text, "bye\n");

    const std::string help = Run("help");
    // Putting "\n" in front lets the first help line match the same "\nname " pattern as every
    // other line.
    const std::string lines = "\n" + help;
    EXPECT_EQ(help, ConsoleHelp());
    for (const char* name :
         {"unplug", "plug", "bank", "setting", "indicator on|off", "notify 0xCODE", "delay MS",
          "drop N", "misecho N", "refuse ff|fe N", "forget N", "dump", "status", "help", "quit"}) {
        EXPECT_NE(lines.find(std::string("\n") + name + " "), std::string::npos) << name;
    }
}

TEST_F(ConsoleTest, DumpIsTheKeyboardsDump) {
    EXPECT_EQ(Run("dump"), keyboard_.Dump());
}

}  // namespace
}  // namespace orvantix::vkbd
