/*
 * Tests the single-instance machinery: the lock file that only one holder owns at a time, how the
 * process holding it is found, and the Unix-socket listener that lets a later start send a running
 * copy Open or Kill. RecordingWindow stands in for the window's handler and holds each request
 * until the test releases it, so a test can observe the sender mid-request. RawClient speaks the
 * wire format by hand: the listener sends a 4-byte marker, the client sends 8 bytes of message and
 * code, and the listener answers with 8 bytes.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/InstanceMessages.h"
#include "app/SingleInstance.h"
#include "model/ByteOrder.h"
#include "tests/unit/app/AppTestSupport.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::app {
namespace {

namespace stdfs = std::filesystem;

// --- the lock ---

TEST(InstanceLock, OneHolderAtATimeUntilReleased) {
    test::TempDir dir;
    const stdfs::path file = InstanceLockFile(dir.path());
    InstanceLock first = InstanceLock::Acquire(file);
    EXPECT_EQ(first.state(), InstanceLock::State::Owned);
    // A second Acquire fails even from the same process while the first hold lasts. After Release
    // the file can be owned again.
    EXPECT_EQ(InstanceLock::Acquire(file).state(), InstanceLock::State::HeldElsewhere);
    first.Release();
    EXPECT_EQ(InstanceLock::Acquire(file).state(), InstanceLock::State::Owned);
}

TEST(InstanceLock, GoesWithItsHolder) {
    test::TempDir dir;
    const stdfs::path file = InstanceLockFile(dir.path());
    { const InstanceLock held = InstanceLock::Acquire(file); }
    EXPECT_EQ(InstanceLock::Acquire(file).state(), InstanceLock::State::Owned);
}

// The companion program is started while the lock is held; it must not keep the lock alive.
TEST(InstanceLock, ProgramsStartedMeanwhileDoNotKeepIt) {
    test::TempDir dir;
    const stdfs::path file = InstanceLockFile(dir.path());
    InstanceLock held = InstanceLock::Acquire(file);
    ASSERT_EQ(held.state(), InstanceLock::State::Owned);
    // The probe keeps running through the Release and the next Acquire. If it had inherited a hold
    // on the lock, the Acquire below would report HeldElsewhere.
    const test::ProbeProcess companion(dir / "companion");
    held.Release();
    EXPECT_EQ(InstanceLock::Acquire(file).state(), InstanceLock::State::Owned);
}

TEST(InstanceLock, UnusableFolderLetsTheProgramRunUnlocked) {
    test::TempDir dir;
    // A lock file whose folder does not exist gives Unavailable rather than an error.
    EXPECT_EQ(InstanceLock::Acquire(dir / "missing" / "x.lock").state(),
              InstanceLock::State::Unavailable);
}

TEST(RuntimeFolder, TheSessionsRuntimeFolderWhenSet) {
    test::TempDir dir;
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    EXPECT_EQ(paths::RuntimeFolder(), dir.path());
    // The socket name carries the process id, so 4321 gives "-4321.sock".
    EXPECT_EQ(InstanceLockFile(dir.path()), dir / "VX380-5_QM447.lock");
    EXPECT_EQ(InstanceSocketFile(dir.path(), 4321), dir / "VX380-5_QM447-4321.sock");
}

// --- finding the running copy ---

// The copy that holds the lock is found by the process id it recorded there: never by a name,
// which copies of other users share, and never the searching process itself.
TEST(RunningCopy, IsTheHolderOfTheLock) {
    test::TempDir dir;
    const stdfs::path file = InstanceLockFile(dir.path());
    // With no holder, RunningCopy returns 0.
    EXPECT_EQ(RunningCopy(file), 0);

    // The child takes the lock and pauses until it is killed. The parent polls about every
    // millisecond, up to 10000 times, because the child may not have taken the lock yet.
    const pid_t child = ::fork();
    if (child == 0) {
        const InstanceLock held = InstanceLock::Acquire(file);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    for (int wait = 0; wait < 10000 && RunningCopy(file) == 0; ++wait) {
        ::usleep(1000);
    }
    EXPECT_EQ(RunningCopy(file), child);
    EXPECT_EQ(InstanceLock::Acquire(file).state(), InstanceLock::State::HeldElsewhere);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // A lock this process holds is its own, not a running copy.
    const InstanceLock own = InstanceLock::Acquire(file);
    ASSERT_EQ(own.state(), InstanceLock::State::Owned);
    EXPECT_EQ(RunningCopy(file), 0);
}

// --- the listener and the signal ---

// Waits for each request until the test lets it go, so a test can look at the sender while
// the running copy is still handling.
class RecordingWindow {
public:
    // Records the signal, wakes any waiter, then blocks until Release. The answer is the count of
    // requests so far times 100, plus 1 for Kill: a second request that is Kill gives 201.
    std::int64_t Handle(InstanceSignal signal) {
        std::unique_lock lock(mutex_);
        received_.push_back(signal);
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return static_cast<std::int64_t>(received_.size()) * 100 + (signal == InstanceSignal::Kill);
    }

    // Once set, released_ stays set, so every later request passes straight through.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    void WaitForRequests(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return received_.size() >= count; });
    }

    std::vector<InstanceSignal> Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::vector<InstanceSignal> received_;
};

class Listener : public testing::Test {
protected:
    std::unique_ptr<InstanceListener> StartListener(const stdfs::path& file) {
        return InstanceListener::Start(
            file, [this](InstanceSignal signal) { return window_.Handle(signal); });
    }

    test::TempDir dir_;
    RecordingWindow window_;
};

TEST_F(Listener, OpenAndKillReachTheHandlerWithTheirCodes) {
    const auto listener = StartListener(dir_ / "copy.sock");
    ASSERT_NE(listener, nullptr);
    window_.Release();
    // The first request is Open, answered 100. The second is Kill, answered 2 × 100 + 1 = 201.
    EXPECT_EQ(SignalInstanceAt(dir_ / "copy.sock", InstanceSignal::Open), 100);
    EXPECT_EQ(SignalInstanceAt(dir_ / "copy.sock", InstanceSignal::Kill), 201);
    EXPECT_EQ(window_.Received(),
              (std::vector<InstanceSignal>{InstanceSignal::Open, InstanceSignal::Kill}));
}

TEST_F(Listener, AnswersOnlyOnceTheRequestIsHandled) {
    const auto listener = StartListener(dir_ / "copy.sock");
    ASSERT_NE(listener, nullptr);
    std::optional<std::int64_t> answer;
    // The flag is atomic because the sending thread writes it. It is still false while the handler
    // is blocked, which shows the answer waits for the handler.
    std::atomic<bool> answered = false;
    std::thread later([&] {
        answer = SignalInstanceAt(dir_ / "copy.sock", InstanceSignal::Open);
        answered = true;
    });
    window_.WaitForRequests(1);
    EXPECT_FALSE(answered);
    window_.Release();
    later.join();
    EXPECT_EQ(answer, 100);
}

TEST_F(Listener, SignalByProcessIdUsesTheRuntimeFolder) {
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.path().c_str());
    const auto listener = StartListener(InstanceSocketFile(dir_.path(), ::getpid()));
    ASSERT_NE(listener, nullptr);
    window_.Release();
    EXPECT_EQ(SignalRunningInstance(::getpid(), InstanceSignal::Open), 100);
    // No socket exists under the next process id, so there is no answer.
    EXPECT_EQ(SignalRunningInstance(::getpid() + 1, InstanceSignal::Open), std::nullopt);
}

TEST_F(Listener, StaleSocketFileIsReplacedAndRemovedAtTheEnd) {
    const stdfs::path file = dir_ / "copy.sock";
    // An ordinary file already sits at the socket path. The listener must take its place, and must
    // remove it when the listener is destroyed, so the last signal finds nothing.
    std::ofstream(file) << "left over";
    {
        const auto listener = StartListener(file);
        ASSERT_NE(listener, nullptr);
        window_.Release();
        EXPECT_EQ(SignalInstanceAt(file, InstanceSignal::Open), 100);
    }
    EXPECT_FALSE(stdfs::exists(file));
    EXPECT_EQ(SignalInstanceAt(file, InstanceSignal::Open), std::nullopt);
}

TEST_F(Listener, TooLongSocketNameIsRefused) {
    // A 200-character name is longer than sockaddr_un's sun_path can hold.
    EXPECT_EQ(StartListener(dir_ / std::string(200, 'x')), nullptr);
}

// A raw client speaking the wire format directly.
class RawClient {
public:
    explicit RawClient(const stdfs::path& file) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most sun_path's size minus one is copied, and address{} zeroed the rest, so the path
        // stays terminated and an over-long name is cut short.
        file.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
        connected_ =
            ::connect(fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }

    bool connected() const { return connected_; }

    std::uint32_t ReadMarker() {
        std::array<std::uint8_t, 4> marker{};
        // A short read gives 0, which never equals the expected marker.
        return ReadAll(marker) ? model::LoadU32(marker, 0) : 0;
    }

    void SendRequest(std::uint32_t message, std::uint32_t wParam) {
        std::array<std::uint8_t, 8> request{};
        model::StoreU32(request, 0, message);
        model::StoreU32(request, 4, wParam);
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        ASSERT_EQ(::send(fd_.Get(), request.data(), request.size(), MSG_NOSIGNAL), 8);
    }

    std::optional<std::int64_t> ReadAnswer() {
        std::array<std::uint8_t, 8> answer{};
        if (!ReadAll(answer)) {
            return std::nullopt;
        }
        // The low 32 bits come first, then the high 32 bits.
        return static_cast<std::int64_t>(model::LoadU32(answer, 0) |
                                         (std::uint64_t{model::LoadU32(answer, 4)} << 32));
    }

    void Close() { fd_.Reset(); }

private:
    bool ReadAll(std::span<std::uint8_t> bytes) {
        // MSG_WAITALL waits for the full count, so a shorter result means the peer closed or
        // failed.
        return ::recv(fd_.Get(), bytes.data(), bytes.size(), MSG_WAITALL) ==
               static_cast<ssize_t>(bytes.size());
    }

    fs::UniqueFd fd_;
    bool connected_ = false;
};

TEST_F(Listener, OtherRequestsAreAnsweredZeroWithoutReachingTheWindow) {
    const auto listener = StartListener(dir_ / "copy.sock");
    ASSERT_NE(listener, nullptr);
    window_.Release();
    // Message and code pairs that do not belong together, each sent on a new connection. Every one
    // must be answered 0 without reaching the window.
    const std::pair<std::uint32_t, std::uint32_t> requests[] = {
        {instance::kOpen.message, instance::kKill.code},
        {instance::kOpen.message, 0},
        {instance::kKill.message, instance::kOpen.code},
        // "KILL" with its letters in the usual order is not the code a running copy expects.
        {instance::kKill.message, instance::FourCharCode("KILL")},
        // A message the window once took from inside the program, and INIT with its code.
        {0x5452, instance::FourCharCode("PROF")},
        {0x4D4E, instance::FourCharCode("INIT")},
    };
    for (const auto& [message, wParam] : requests) {
        SCOPED_TRACE(testing::Message() << std::hex << message << " " << wParam);
        RawClient client(dir_ / "copy.sock");
        ASSERT_TRUE(client.connected());
        EXPECT_EQ(client.ReadMarker(), 0x4D41494Eu);
        client.SendRequest(message, wParam);
        EXPECT_EQ(client.ReadAnswer(), 0);
    }
    EXPECT_TRUE(window_.Received().empty());
}

// A later start that gave up waiting must not take the running copy down with it.
TEST_F(Listener, SenderThatLeftBeforeTheAnswerDoesNotStopTheListener) {
    const auto listener = StartListener(dir_ / "copy.sock");
    ASSERT_NE(listener, nullptr);
    {
        RawClient client(dir_ / "copy.sock");
        ASSERT_TRUE(client.connected());
        EXPECT_EQ(client.ReadMarker(), 0x4D41494Eu);
        // The client closes while the handler is still blocked. Once released, the listener's
        // answer goes to a closed socket and must not stop the listener. The next signal is the
        // second request, so it is answered 200.
        client.SendRequest(instance::kOpen.message, instance::kOpen.code);
        window_.WaitForRequests(1);
        client.Close();
    }
    window_.Release();
    EXPECT_EQ(SignalInstanceAt(dir_ / "copy.sock", InstanceSignal::Open), 200);
}

TEST_F(Listener, ASocketWithoutTheMarkerIsNotSignalled) {
    const stdfs::path file = dir_ / "other.sock";
    fs::UniqueFd server(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    file.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(server.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(server.Get(), 1), 0);
    // After the wrong marker, this thread waits for 8 bytes until the sender closes. The refusal
    // therefore comes from the marker check, not from a dropped connection.
    std::thread other([&] {
        const fs::UniqueFd connection(::accept(server.Get(), nullptr, nullptr));
        // "MAIN" in the wrong byte order.
        const std::array<std::uint8_t, 4> notMarker = {'M', 'A', 'I', 'N'};
        ::send(connection.Get(), notMarker.data(), notMarker.size(), MSG_NOSIGNAL);
        std::array<std::uint8_t, 8> ignored{};
        ::recv(connection.Get(), ignored.data(), ignored.size(), MSG_WAITALL);
    });
    EXPECT_EQ(SignalInstanceAt(file, InstanceSignal::Kill), std::nullopt);
    other.join();
}

TEST_F(Listener, NoSocketNoSignal) {
    // A missing socket file gives no answer rather than an error.
    EXPECT_EQ(SignalInstanceAt(dir_ / "nobody.sock", InstanceSignal::Open), std::nullopt);
}

}  // namespace
}  // namespace orvantix::app
