#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/fs/UniqueFd.h"
#include "platform/paths/AppPaths.h"

// One running copy per user: a lock file held with flock stands for the named mutex and records
// its holder's process id, and a Unix socket per running copy stands for its marked main window,
// which a later start asks to show itself (OPEN) or to exit (KILL).
namespace orvantix::app {

inline constexpr std::string_view kInstanceName = "VX380-5_QM447";

std::filesystem::path InstanceLockFile(const std::filesystem::path& runtimeFolder);
// The socket of the copy with process id `pid`.
std::filesystem::path InstanceSocketFile(const std::filesystem::path& runtimeFolder, pid_t pid);

// The named mutex. Held until Release or destruction; not inherited by started programs.
class InstanceLock {
public:
    enum class State {
        Owned,          // this process is the first copy
        HeldElsewhere,  // another process holds it: a copy is running
        Unavailable,    // the lock file cannot be opened or locked: run as the first copy
    };

    static InstanceLock Acquire(const std::filesystem::path& lockFile);

    State state() const { return state_; }
    void Release();

private:
    InstanceLock(fs::UniqueFd fd, State state) : fd_(std::move(fd)), state_(state) {}

    fs::UniqueFd fd_;
    State state_;
};

// The process holding the lock file, as it recorded itself there; 0 when it holds none, or the
// calling process does.
pid_t RunningCopy(const std::filesystem::path& lockFile);

enum class InstanceSignal {
    Open = 0,  // show the window
    Kill = 1,  // exit
};

// Answers later starts while the main window lives. Per connection: writes the marker, reads
// one request (message and code), hands it to `handler` when it is OPEN or KILL with its code
// and writes back the result (0 for any other request, which the handler never sees). The
// handler runs on the listener's own thread and may wait there for the window to handle the
// request; connections are served one after another.
//
// Wire format, little-endian: marker u32 (instance::kMarker); request u32 message, u32 code;
// answer i64 result.
class InstanceListener {
public:
    using Handler = std::function<std::int64_t(InstanceSignal signal)>;

    // Null when the socket cannot be made. Replaces a stale socket file of that name.
    static std::unique_ptr<InstanceListener> Start(const std::filesystem::path& socketFile,
                                                   Handler handler);
    // Waits for a handler call in progress, then removes the socket file.
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    const std::filesystem::path& socketFile() const { return socketFile_; }

    // Only Start makes listeners.
    class Key {
        friend class InstanceListener;
        Key() = default;
    };
    InstanceListener(Key, std::filesystem::path socketFile, fs::UniqueFd listening,
                     fs::UniqueFd stop, Handler handler);

private:
    void Run();
    void Serve(int connection);

    std::filesystem::path socketFile_;
    fs::UniqueFd listening_;
    fs::UniqueFd stop_;
    Handler handler_;
    std::thread thread_;
};

// A later start that gives up waiting for an answer, so a running copy that is stuck (or shows a
// prompt while handling OPEN) never keeps it alive; it ends either way.
inline constexpr std::chrono::milliseconds kInstanceAnswerWait{10000};

// Sends OPEN or KILL to the copy with process id `pid` and waits for its answer. The handler's
// result; nullopt when no marked copy answered.
std::optional<std::int64_t> SignalRunningInstance(pid_t pid, InstanceSignal signal);
// The same, to the socket file itself.
std::optional<std::int64_t> SignalInstanceAt(const std::filesystem::path& socketFile,
                                             InstanceSignal signal);

}  // namespace orvantix::app
