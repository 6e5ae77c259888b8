/*
 * Drives VirtualKeyboard end to end through its SEQPACKET socket: each fixture test plugs a
 * keyboard into a temporary folder, connects test::Client instances, sends hand-sealed control
 * reports, then checks the answers and the firmware state read back through WithFirmware. Further
 * groups cover plugging and unplugging (stale socket files, overlong paths, folder and socket
 * permissions, destruction), the fault switches, the log of received reports and its text trace,
 * and saving memory to a state file. Client::Send returns before the keyboard has taken a packet,
 * so tests call WaitForConnections or WaitForReports before they inspect the keyboard's own state.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "VkbdTestSupport.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/UhidPort.h"
#include "vkbd/VirtualKeyboard.h"

namespace orvantix::vkbd {
namespace {

using test::Bytes;
using test::Client;
using test::kDeadline;
using test::Pattern;
using test::ReadRequest;
using test::Request;

// symlink_status does not follow links, so only a socket at the path itself counts, not a link to
// one.
bool IsSocket(const std::filesystem::path& path) {
    return std::filesystem::is_socket(std::filesystem::symlink_status(path));
}

// dir_ is declared before keyboard_, so the folder exists when the keyboard is built, and the
// keyboard is destroyed before the folder is removed.
class VirtualKeyboardTest : public ::testing::Test {
protected:
    orvantix::test::TempDir dir_;
    VirtualKeyboard keyboard_{"kb", dir_.path()};

    // An ASSERT in SetUp skips the test body when Plug fails and shows the keyboard's reason.
    void SetUp() override { ASSERT_TRUE(keyboard_.Plug()) << keyboard_.LastError(); }

    // The client is returned even when connect failed; EXPECT_TRUE records the failure but lets
    // the test go on.
    Client Connect() {
        Client client(keyboard_.SocketPath());
        EXPECT_TRUE(client.Connected());
        return client;
    }
};

TEST_F(VirtualKeyboardTest, PlugsAtItsSocketAndAnswers) {
    // The socket is named after the keyboard with ".sock" appended, directly in the given folder.
    EXPECT_EQ(keyboard_.SocketPath(), dir_ / "kb.sock");
    EXPECT_TRUE(IsSocket(dir_ / "kb.sock"));
    EXPECT_TRUE(keyboard_.IsPlugged());
    Client client = Connect();
    // Exchange strips the collection byte, so the 64 bytes are the answer report: byte 3 echoes
    // command 3, byte 7 is 0 on success, and the 44 requested bytes start at byte 8, which makes
    // bytes 8..51 the information block.
    const auto answer = client.Exchange(ReadRequest(3, 0, 44));
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->size(), 64u);
    EXPECT_EQ((*answer)[3], 3);
    EXPECT_EQ((*answer)[7], 0);
    // WithFirmware runs the lambda on the keyboard's firmware and hands back its result.
    const InfoBlock info = keyboard_.WithFirmware([](const Firmware& f) { return f.Info(); });
    EXPECT_EQ(Bytes(answer->begin() + 8, answer->begin() + 52), Bytes(info.begin(), info.end()));
}

TEST_F(VirtualKeyboardTest, WritesReachTheFirmware) {
    Client client = Connect();
    const Bytes table = Pattern(56, 9);
    // Offset 512 + 56 = 568 is expected to land 56 bytes into key table 1, so offset 512 is the
    // start of that table.
    const auto answer = client.Exchange(Request(8, 512 + 56, table));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)[7], 0);
    const KeyTable stored =
        keyboard_.WithFirmware([](const Firmware& f) { return f.KeyTableOf(1); });
    EXPECT_EQ(Bytes(stored.begin() + 56, stored.begin() + 112), table);
}

TEST_F(VirtualKeyboardTest, MalformedReportsAreRefused) {
    Client client = Connect();
    // One report of ten bytes, one of 64 zero bytes whose sum is consistent but which has none of
    // the fields Request sets, and one of 65 bytes; each must still get a sealed 64-byte answer
    // with status 0xFE at byte 7.
    const std::vector<Bytes> malformed = {Bytes(10, 4), Bytes(64, 0), Bytes(65, 4)};
    for (const Bytes& report : malformed) {
        const auto answer = client.Exchange(report);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)[7], 0xFE);
        EXPECT_TRUE(test::SumIsRight(*answer));
    }
}

TEST_F(VirtualKeyboardTest, NotificationsReachEveryConnection) {
    std::vector<Client> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(Connect());
    }
    // Without this wait, the triggers could run before the keyboard has accepted all three
    // connections and reach fewer of them.
    ASSERT_TRUE(keyboard_.WaitForConnections(3, kDeadline));
    struct Trigger {
        const char* name;
        std::function<std::size_t(VirtualKeyboard&)> send;
        std::uint16_t code;
    };
    // Each notification arrives as collection 2 followed by the 16-bit code low byte first, so
    // 0x02FF comes as {2, 0xFF, 0x02}.
    const std::vector<Trigger> triggers = {
        {"bank button", [](VirtualKeyboard& k) { return k.PressBankButton(); }, 0x02FF},
        {"setting", [](VirtualKeyboard& k) { return k.ChangeSetting(); }, 0x0401},
        {"indicator on", [](VirtualKeyboard& k) { return k.SetIndicator(true); }, 0x1811},
        {"indicator off", [](VirtualKeyboard& k) { return k.SetIndicator(false); }, 0x1810},
        {"any code", [](VirtualKeyboard& k) { return k.SendNotification(0xA1B2); }, 0xA1B2},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        // Each trigger returns how many connections it reached, here all three.
        EXPECT_EQ(trigger.send(keyboard_), 3u);
        for (Client& client : clients) {
            EXPECT_EQ(client.Receive(), (Bytes{2, static_cast<std::uint8_t>(trigger.code & 0xFF),
                                               static_cast<std::uint8_t>(trigger.code >> 8)}));
        }
    }
}

// Taking the notification first and only then reading the record shows the change was stored
// before the notification went out; the other order could let the read still see the old value.
TEST_F(VirtualKeyboardTest, SettingChangeIsInTheActiveRecordBeforeTheNotification) {
    Client client = Connect();
    ASSERT_TRUE(keyboard_.WaitForConnections(1, kDeadline));
    keyboard_.ChangeSetting();
    ASSERT_TRUE(client.Receive().has_value());
    const auto answer = client.Exchange(ReadRequest(5, 0, 56));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)[8 + 1], 0) << "factory brightness 4 cycles to 0";
}

TEST_F(VirtualKeyboardTest, AnswersGoOnlyToTheAsker) {
    Client asker = Connect();
    Client other = Connect();
    ASSERT_TRUE(asker.Exchange(ReadRequest(5, 0, 56)).has_value());
    // Had the first answer reached `other` too, it would arrive before this one.
    const auto own = other.Exchange(ReadRequest(15, 0, 56));
    ASSERT_TRUE(own.has_value());
    // Byte 3 echoes command 15, so this answer belongs to this client's own request.
    EXPECT_EQ((*own)[3], 15);
}

TEST_F(VirtualKeyboardTest, UnplugRemovesTheSocketAndClosesConnections) {
    Client client = Connect();
    ASSERT_TRUE(keyboard_.WaitForConnections(1, kDeadline));
    // Unplugging removes the socket file, closes every connection and makes later notifications
    // reach nobody.
    keyboard_.Unplug();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "kb.sock"));
    EXPECT_FALSE(keyboard_.IsPlugged());
    EXPECT_EQ(keyboard_.ConnectionCount(), 0u);
    // recv returns 0 once the keyboard closed its end, so Receive gives nullopt and sets the
    // Closed flag.
    EXPECT_FALSE(client.Receive().has_value());
    EXPECT_TRUE(client.Closed());
    EXPECT_FALSE(Client(dir_ / "kb.sock").Connected());
    EXPECT_EQ(keyboard_.PressBankButton(), 0u);

    // The same object can be plugged again after Unplug and serves new connections.
    ASSERT_TRUE(keyboard_.Plug());
    EXPECT_TRUE(IsSocket(dir_ / "kb.sock"));
    Client again = Connect();
    EXPECT_TRUE(again.Exchange(Request(1, 0)).has_value());
}

TEST_F(VirtualKeyboardTest, ClosedClientsAreForgotten) {
    {
        Client client = Connect();
        ASSERT_TRUE(keyboard_.WaitForConnections(1, kDeadline));
    }
    // Leaving the block destroys the client and closes its descriptor; the keyboard must notice
    // and drop the count back to 0.
    EXPECT_TRUE(keyboard_.WaitForConnections(0, kDeadline));
}

TEST(VirtualKeyboardPlugTest, ReplacesAStaleSocketFileAndCreatesTheFolder) {
    const orvantix::test::TempDir dir;
    const auto folder = dir / "run" / "vkbd";
    std::filesystem::create_directories(folder);
    // A regular file already sits where the socket goes; Plug must replace it with a socket.
    std::ofstream(folder / "kb.sock") << "stale";
    VirtualKeyboard keyboard("kb", folder);
    ASSERT_TRUE(keyboard.Plug()) << keyboard.LastError();
    EXPECT_TRUE(IsSocket(folder / "kb.sock"));
    EXPECT_TRUE(Client(folder / "kb.sock").Exchange(Request(2, 0)).has_value());

    // Neither "new" nor "new/folder" exists yet, so Plug has to create the whole chain of folders.
    VirtualKeyboard fresh("other", dir / "new" / "folder");
    EXPECT_TRUE(fresh.Plug()) << fresh.LastError();
}

TEST(VirtualKeyboardPlugTest, ReportsAPathTooLongForASocket) {
    const orvantix::test::TempDir dir;
    // A 120-character name plus ".sock" is more than sockaddr_un's sun_path can hold, so Plug
    // fails before creating anything.
    VirtualKeyboard keyboard(std::string(120, 'k'), dir.path());
    EXPECT_FALSE(keyboard.Plug());
    EXPECT_NE(keyboard.LastError().find("too long"), std::string::npos);
    EXPECT_FALSE(keyboard.IsPlugged());
}

// Where the kernel has no uhid the keyboard stays unplugged and says what is missing.
TEST(VirtualKeyboardPlugTest, UhidWithoutTheKernelDeviceSaysWhatIsMissing) {
    const orvantix::test::TempDir dir;
    // The device path points at a file that does not exist in the temporary folder, so Open fails,
    // adds no endpoint, and its message names that path and the modprobe hint.
    UhidPort port("kb", UhidLayout::Split, dir / "uhid");
    std::vector<std::unique_ptr<Endpoint>> endpoints;
    std::string why;
    EXPECT_FALSE(port.Open(endpoints, why));
    EXPECT_TRUE(endpoints.empty());
    EXPECT_NE(why.find((dir / "uhid").string()), std::string::npos) << why;
    EXPECT_NE(why.find("modprobe uhid"), std::string::npos) << why;
}

TEST(VirtualKeyboardPlugTest, DestructionRemovesTheSocket) {
    const orvantix::test::TempDir dir;
    {
        VirtualKeyboard keyboard("kb", dir.path());
        ASSERT_TRUE(keyboard.Plug());
    }
    // The destructor removes the socket file although Unplug was never called.
    EXPECT_FALSE(std::filesystem::exists(dir / "kb.sock"));
}

TEST_F(VirtualKeyboardTest, StatusBytesAreKept) {
    Client client = Connect();
    // A status report gets no answer, so the test waits for the keyboard to record it instead of
    // using Exchange.
    ASSERT_TRUE(client.Send(test::kStatus, Bytes{0x05, 0x03}));
    ASSERT_TRUE(keyboard_.WaitForReports(1, kDeadline));
    EXPECT_EQ(keyboard_.WithFirmware([](const Firmware& f) { return f.LastStatus(); }),
              (Bytes{0x05, 0x03}));
    // Received logs each report with the collection it arrived on and its bytes exactly as sent.
    EXPECT_EQ(keyboard_.Received(),
              (std::vector<ReceivedReport>{{Collection::Status, Bytes{0x05, 0x03}}}));
}

TEST_F(VirtualKeyboardTest, RecordsEveryReportInOrder) {
    Client client = Connect();
    const Bytes begin = Request(1, 0);
    const Bytes write = Request(6, 3, Bytes{0});
    ASSERT_TRUE(client.Exchange(begin).has_value());
    // A status report between two control exchanges checks that the log keeps arrival order across
    // collections.
    ASSERT_TRUE(client.Send(test::kStatus, Bytes{0x05, 0x02}));
    ASSERT_TRUE(client.Exchange(write).has_value());
    const std::vector<ReceivedReport> expected = {
        {Collection::Control, begin},
        {Collection::Status, Bytes{0x05, 0x02}},
        {Collection::Control, write},
    };
    EXPECT_EQ(keyboard_.Received(), expected);
    EXPECT_EQ(keyboard_.ReceivedCount(), 3u);
    keyboard_.ClearReceived();
    EXPECT_TRUE(keyboard_.Received().empty());
}

// Fault injection: each case sets a fault, sends requests and checks what came back.
TEST_F(VirtualKeyboardTest, DroppedAnswersNeverCome) {
    Client client = Connect();
    // DropAnswers(2) swallows the answers to the next two control requests and counts down to 0 as
    // it does.
    keyboard_.DropAnswers(2);
    ASSERT_TRUE(client.Send(test::kControl, Request(6, 1, Bytes{1})));
    ASSERT_TRUE(client.Send(test::kControl, ReadRequest(3, 0, 44)));
    // The first answer to arrive belongs to the third request.
    const auto answer = client.Exchange(ReadRequest(15, 0, 8));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)[3], 15);
    // All three requests are logged, including the two whose answers were dropped.
    EXPECT_EQ(keyboard_.ReceivedCount(), 3u);
    // Parameter 1 is still at 4, the value the other tests also start from, so the dropped write
    // to offset 1 never reached the firmware.
    EXPECT_EQ(keyboard_.WithFirmware([](const Firmware& f) { return f.Parameters()[1]; }), 4)
        << "a dropped write acted";
    EXPECT_EQ(keyboard_.Faults().dropAnswers, 0);
}

TEST_F(VirtualKeyboardTest, DroppingEveryAnswerLastsUntilReset) {
    Client client = Connect();
    // A count of -1 drops answers with no end; it stays -1 until DropAnswers(0) resets it.
    keyboard_.DropAnswers(-1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.Send(test::kControl, Request(1, 0)));
    }
    // With every answer dropped, waiting for three recorded reports is the only sign that the
    // requests were taken.
    ASSERT_TRUE(keyboard_.WaitForReports(3, kDeadline));
    EXPECT_EQ(keyboard_.Faults().dropAnswers, -1);
    keyboard_.DropAnswers(0);
    const auto answer = client.Exchange(Request(2, 0));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)[3], 2);
}

TEST_F(VirtualKeyboardTest, MisEchoedAnswersNameAnotherCommandButAct) {
    Client client = Connect();
    // MisEchoAnswers(1) alters only the echoed command byte of the next answer; the status, the
    // sum and the write itself stay as normal.
    keyboard_.MisEchoAnswers(1);
    const auto misEchoed = client.Exchange(Request(6, 1, Bytes{1}));
    ASSERT_TRUE(misEchoed.has_value());
    EXPECT_NE((*misEchoed)[3], 6);
    EXPECT_EQ((*misEchoed)[7], 0);
    EXPECT_TRUE(test::SumIsRight(*misEchoed));
    // The write of 1 to parameter 1 acted despite the wrong echo.
    EXPECT_EQ(keyboard_.WithFirmware([](const Firmware& f) { return f.Parameters()[1]; }), 1);
    const auto proper = client.Exchange(Request(6, 1, Bytes{2}));
    ASSERT_TRUE(proper.has_value());
    EXPECT_EQ((*proper)[3], 6);
}

// A keyboard that lost what it acknowledged: key-table and macro writes are answered as taken
// but keep the old bytes, while other writes still act.
TEST_F(VirtualKeyboardTest, ForgottenWritesAreAcknowledgedButKeepTheOldBytes) {
    Client client = Connect();
    // Snapshots key table 1 and the first three macro bytes, the two areas the forgetting fault is
    // checked against.
    const auto memory = [&] {
        return keyboard_.WithFirmware([](const Firmware& f) {
            return std::pair{f.KeyTableOf(1), Bytes(f.Macros().begin(), f.Macros().begin() + 3)};
        });
    };
    const auto before = memory();
    // With -1 every key-table write (command 8 at offset 512) and macro write (command 10) is
    // acknowledged with a correct echo, status 0 and sum, but the stored bytes stay unchanged.
    keyboard_.ForgetWrites(-1);
    for (const Bytes& write : {Request(8, 512, Bytes{7, 7, 7}), Request(10, 0, Bytes{9, 9, 9})}) {
        const auto answer = client.Exchange(write);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)[3], write[3]);
        EXPECT_EQ((*answer)[7], 0);
        EXPECT_TRUE(test::SumIsRight(*answer));
    }
    EXPECT_EQ(memory(), before);
    // A parameter write (command 6) is not forgotten, so parameter 1 becomes 4.
    ASSERT_TRUE(client.Exchange(Request(6, 1, Bytes{4})).has_value());
    EXPECT_EQ(keyboard_.WithFirmware([](const Firmware& f) { return f.Parameters()[1]; }), 4);
    EXPECT_EQ(keyboard_.Faults().forgetWrites, -1);

    // A count of 1 forgets only the first write {7}; the second write {8} is stored, and the count
    // drops to 0.
    keyboard_.ForgetWrites(1);
    ASSERT_TRUE(client.Exchange(Request(8, 512, Bytes{7})).has_value());
    ASSERT_TRUE(client.Exchange(Request(8, 512, Bytes{8})).has_value());
    EXPECT_EQ(memory().first[0], 8);
    EXPECT_EQ(keyboard_.Faults().forgetWrites, 0);
}

TEST_F(VirtualKeyboardTest, RefusedCommandsCarryTheStatusAndDoNotAct) {
    for (const std::uint8_t status : {std::uint8_t{0xFF}, std::uint8_t{0xFE}}) {
        SCOPED_TRACE(static_cast<int>(status));
        // A fresh client for each status; the previous one is destroyed at the end of each pass of
        // the loop.
        Client client = Connect();
        // RefuseCommands(status, 2) answers the next two control requests with that status at byte
        // 7, still echoing command 6, and leaves memory untouched.
        keyboard_.RefuseCommands(status, 2);
        for (int i = 0; i < 2; ++i) {
            const auto refused = client.Exchange(Request(6, 1, Bytes{3}));
            ASSERT_TRUE(refused.has_value());
            EXPECT_EQ((*refused)[3], 6);
            EXPECT_EQ((*refused)[7], status);
            EXPECT_TRUE(test::SumIsRight(*refused));
        }
        EXPECT_EQ(keyboard_.WithFirmware([](const Firmware& f) { return f.Parameters()[1]; }), 4);
        const auto accepted = client.Exchange(Request(6, 1, Bytes{3}));
        ASSERT_TRUE(accepted.has_value());
        EXPECT_EQ((*accepted)[7], 0);
        EXPECT_EQ(keyboard_.WithFirmware([](const Firmware& f) { return f.Parameters()[1]; }), 3);
        // Puts parameter 1 back to 4 directly through the firmware so that the next pass starts
        // from the same value.
        keyboard_.WithFirmware([](Firmware& f) { f.HandleControl(Request(6, 1, Bytes{4})); });
    }
}

TEST_F(VirtualKeyboardTest, DelayedAnswersComeNoSooner) {
    Client client = Connect();
    constexpr auto kDelay = std::chrono::milliseconds(20);
    // Faults() reports the delay exactly as it was set.
    keyboard_.SetAnswerDelay(kDelay);
    EXPECT_EQ(keyboard_.Faults().answerDelay, kDelay);
    const auto start = std::chrono::steady_clock::now();
    const auto answer = client.Exchange(Request(1, 0));
    // The time is taken across the whole exchange, so it must be at least the delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kDelay);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)[7], 0);
}

TEST_F(VirtualKeyboardTest, UnplugCutsALongDelayShort) {
    Client client = Connect();
    // A one-hour delay would outlast any deadline; only an Unplug that breaks into the delay lets
    // the test finish.
    keyboard_.SetAnswerDelay(std::chrono::hours(1));
    ASSERT_TRUE(client.Send(test::kControl, Request(1, 0)));
    ASSERT_TRUE(client.WaitUntilTaken());  // the report now sits in the delay
    keyboard_.Unplug();                    // hangs here if the delay cannot be interrupted
    // The client sees its connection closed, not a late answer.
    EXPECT_FALSE(client.Receive().has_value());
}

TEST_F(VirtualKeyboardTest, DumpShowsPlugStateFaultsAndMemory) {
    keyboard_.DropAnswers(2);
    // No client has connected in this test, hence "connections: 0", and "drop: 2" reflects the
    // fault set just before.
    const std::string dump = keyboard_.Dump();
    for (const char* part : {"plugged: yes", "connections: 0", "drop: 2", "information block"}) {
        EXPECT_NE(dump.find(part), std::string::npos) << part;
    }
}

std::string ReadGolden(const std::string& name) {
    // ORVANTIX_SOURCE_DIR must be defined at build time; a missing golden file yields an empty
    // string, so the comparison fails instead of the test crashing.
    std::ifstream in(std::string(ORVANTIX_SOURCE_DIR) + "/tests/unit/vkbd/data/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(VirtualKeyboardTest, TraceOfAKeyTableWriteMatchesTheGoldenFile) {
    Client client = Connect();
    // Byte i of the table holds i, so 480 bytes run 0..255 and then 0..223 again.
    Bytes table(480);
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<Bytes> requests = {Request(1, 0)};
    // Writes go in chunks of at most 56 bytes at offsets 512, 568, …, 960; the ninth chunk at
    // position 448 holds only min(56, 32) = 32 bytes.
    for (std::size_t position = 0; position < 480; position += 56) {
        const std::size_t chunk = std::min<std::size_t>(56, 480 - position);
        requests.push_back(
            Request(8, static_cast<std::uint16_t>(512 + position),
                    Bytes(table.begin() + static_cast<std::ptrdiff_t>(position),
                          table.begin() + static_cast<std::ptrdiff_t>(position + chunk))));
    }
    requests.push_back(Request(2, 0));
    for (const Bytes& request : requests) {
        ASSERT_TRUE(client.Exchange(request).has_value());
    }
    ASSERT_TRUE(client.Send(test::kStatus, Bytes{0x05, 0x03}));
    // 1 begin + 9 writes + 1 end = 11 requests, plus the unanswered status report, makes 12
    // reports to wait for.
    ASSERT_TRUE(keyboard_.WaitForReports(requests.size() + 1, kDeadline));
    EXPECT_EQ(FormatTrace(keyboard_.Received()), ReadGolden("key_table_write.trace"));
}

TEST(FormatTraceTest, OneLinePerReport) {
    const std::vector<ReceivedReport> reports = {
        {Collection::Control, Request(1, 0)},
        {Collection::Control, Request(6, 0x012A, Bytes{0xAB, 0x01})},
        {Collection::Control, Request(5, 84, {}, 56)},
        {Collection::Control, Bytes{4, 0, 0, 3}},
        {Collection::Status, Bytes{0x05, 0x02}},
        {Collection::Consumer, Bytes{0xFF, 0x02}},
        {static_cast<Collection>(9), Bytes{0x01}},
    };
    // A well-formed control report prints its command, its offset as four hex digits and its
    // length as two, with the payload taken by the length field: 84 shows as 0054, and length 56
    // shows as 38 followed by 56 zero bytes. The short report {4,0,0,3} and the other collections
    // print their raw bytes under their collection name, and the unknown collection 9 prints as
    // "collection 09".
    const std::string expected =
        "cmd 01 off 0000 len 00\n"
        "cmd 06 off 012a len 02 payload ab01\n"
        "cmd 05 off 0054 len 38 payload " +
        std::string(112, '0') +
        "\n"
        "control 04 00 00 03\n"
        "status 05 02\n"
        "consumer ff 02\n"
        "collection 09 01\n";
    EXPECT_EQ(FormatTrace(reports), expected);
}

class VirtualKeyboardStateTest : public ::testing::Test {
protected:
    orvantix::test::TempDir dir_;
    // The state file lives in the temporary folder and does not exist until a keyboard saves it.
    std::filesystem::path state_ = dir_ / "state.bin";
};

TEST_F(VirtualKeyboardStateTest, MemoryIsSavedAfterEachChangeAndLoadedByTheNextKeyboard) {
    VirtualKeyboard keyboard("kb", dir_.path(), state_);
    ASSERT_TRUE(keyboard.Plug());
    Client client(keyboard.SocketPath());
    ASSERT_TRUE(client.Exchange(ReadRequest(3, 0, 44)).has_value());
    // A read changes no memory, so no state file may appear yet.
    EXPECT_FALSE(std::filesystem::exists(state_)) << "a read saved the state";
    ASSERT_TRUE(client.Exchange(Request(10, 0, Bytes{0xAA, 0x55})).has_value());

    Firmware saved;
    ASSERT_TRUE(saved.Load(state_)) << "not saved right after the write";
    EXPECT_EQ(saved.Macros()[0], 0xAA);

    // A change made through the writable WithFirmware is saved too, not only writes that arrive
    // over the socket.
    keyboard.WithFirmware([](Firmware& f) { f.SetActiveProfile(2); });
    ASSERT_TRUE(saved.Load(state_));
    EXPECT_EQ(saved.ActiveProfile(), 2);

    // The second keyboard loads the file when it is constructed; it is never plugged.
    VirtualKeyboard next("kb2", dir_.path(), state_);
    EXPECT_FALSE(next.StateFileRejected());
    EXPECT_EQ(next.WithFirmware([](const Firmware& f) { return f.Memory(); }),
              keyboard.WithFirmware([](const Firmware& f) { return f.Memory(); }));
}

TEST_F(VirtualKeyboardStateTest, CorruptStateFileGivesTheFactoryMemory) {
    std::ofstream(state_) << "not a state file";
    // The corrupt file is rejected at construction, with no Plug, and the keyboard starts from
    // factory memory.
    VirtualKeyboard keyboard("kb", dir_.path(), state_);
    EXPECT_TRUE(keyboard.StateFileRejected());
    EXPECT_NE(keyboard.LastError().find("rejected"), std::string::npos);
    EXPECT_EQ(keyboard.WithFirmware([](const Firmware& f) { return f.Memory(); }), FactoryMemory());
}

TEST_F(VirtualKeyboardStateTest, DestructionSavesTheState) {
    { VirtualKeyboard keyboard("kb", dir_.path(), state_); }
    Firmware saved;
    EXPECT_TRUE(saved.Load(state_));
}

}  // namespace
}  // namespace orvantix::vkbd

namespace orvantix::vkbd {
namespace {

// Whoever reaches the socket is handed the keyboard's memory, macros included.
TEST(VirtualKeyboardSocket, IsThisUsersOnlyWhateverTheUmask) {
    orvantix::test::TempDir dir;
    // With umask 0, the socket and folder would be open to everyone unless Plug sets their modes
    // itself; the old umask is restored before any ASSERT can return early.
    const mode_t before = ::umask(0);
    VirtualKeyboard keyboard{"kb", dir / "vkbd"};
    const bool plugged = keyboard.Plug();
    ::umask(before);
    ASSERT_TRUE(plugged) << keyboard.LastError();
    struct stat info {};
    ASSERT_EQ(::stat(keyboard.SocketPath().c_str(), &info), 0);
    // Only the permission bits are compared: the socket must be 0600 and its folder, created by
    // Plug, 0700.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "vkbd").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(VirtualKeyboardSocket, APlugIntoAFolderOthersMayWriteIsRefused) {
    orvantix::test::TempDir dir;
    std::filesystem::create_directory(dir / "shared");
    ::chmod((dir / "shared").c_str(), 0777);
    VirtualKeyboard keyboard{"kb", dir / "shared"};
    // Plug refuses a folder that others may write to and leaves no socket behind.
    EXPECT_FALSE(keyboard.Plug());
    EXPECT_NE(keyboard.LastError().find("other users may write to it"), std::string::npos)
        << keyboard.LastError();
    EXPECT_FALSE(IsSocket(dir / "shared" / "kb.sock"));
}

// The child's exit code: 0 the keyboard did not answer it, 1 it answered, 2 root could not be
// given up, 3 no connection at all.
int ExchangeAsAnotherUser(const std::filesystem::path& socket) {
    // Only the child runs the block; the parent waits for it and turns an abnormal end into -1.
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is dropped first, since once the user id is no longer root the process may not
        // change its group.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // snprintf bounds the copy of the path to sun_path.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(3);
        }
        const Bytes request = ReadRequest(3, 0, 44);
        // The first byte is the collection, 1 for control, and the 64-byte request follows it.
        std::array<std::uint8_t, 65> packet{1};
        std::copy(request.begin(), request.end(), packet.begin() + 1);
        ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
        pollfd wait{fd, POLLIN, 0};
        std::array<std::uint8_t, 66> answer{};
        // The connection counts as answered only when data arrives within 2000 ms; a keyboard that
        // closes the connection makes recv return 0, which counts as unanswered.
        const bool answered =
            ::poll(&wait, 1, 2000) == 1 && ::recv(fd, answer.data(), answer.size(), 0) > 0;
        ::_exit(answered ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VirtualKeyboardSocket, AnotherUsersConnectionIsClosedUnanswered) {
    // Switching to another user in the child needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's process needs root to start here";
    }
    orvantix::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    VirtualKeyboard keyboard{"kb", dir / "vkbd"};
    ASSERT_TRUE(keyboard.Plug()) << keyboard.LastError();
    ::chmod((dir / "vkbd").c_str(), 0755);
    // The mode alone keeps the other user out.
    EXPECT_EQ(ExchangeAsAnotherUser(keyboard.SocketPath()), 3);
    // Where the mode was loosened, the keyboard still answers only this user.
    ::chmod(keyboard.SocketPath().c_str(), 0666);
    // The other user now reaches the socket, but the keyboard closes that connection without
    // answering, so the child exits with 0.
    EXPECT_EQ(ExchangeAsAnotherUser(keyboard.SocketPath()), 0);
    Client mine(keyboard.SocketPath());
    // The owner's own connection is still answered afterwards.
    EXPECT_TRUE(mine.Exchange(ReadRequest(3, 0, 44)).has_value());
}

}  // namespace
}  // namespace orvantix::vkbd
