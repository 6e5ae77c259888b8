#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "device/DeviceEvents.h"
#include "device/DeviceState.h"
#include "model/ProfileStore.h"
#include "platform/paths/AppPaths.h"

namespace orvantix::device {
class Commands;
class DeviceLink;
class HidLibrary;
struct DeviceTimings;
}  // namespace orvantix::device
namespace orvantix::model {
class LightingModel;
}

// One keyboard session: the HID service library, the device link with its one device thread, the
// profile store and the lighting model, built and torn down in one order. The window and the
// command-line tool both work through it; neither assembles these pieces itself.
namespace orvantix::session {

// What a job works with, on the device thread only.
struct DeviceWork {
    device::Commands& device;
    // The link's facts as the job started; what the job learns (a profile read, a switch) is
    // kept when it ends.
    device::KeyboardFacts& facts;
    model::ProfileStore& store;
    model::LightingModel& lighting;
};

struct SessionOptions {
    // Empty: the library beside the running executable.
    std::filesystem::path libraryFile;
    paths::AppPaths paths;
    // An arrival reads the keyboard back into the working profile file and the editing copy
    // before the front end hears of it (the window); otherwise nothing is read until asked (the
    // command-line tool, which must not touch the working file).
    bool reloadOnArrival = true;
    // The first keyboard found is not announced with OpenRequested ("/Start").
    bool startHidden = false;
    // The lock all programs take in turn to talk to the keyboard; paths::KeyboardTurnFile()
    // unless a test gives its own.
    std::filesystem::path turnFile = paths::KeyboardTurnFile();
};

class KeyboardSession final : private device::DeviceEvents {
public:
    using Job = std::function<void(DeviceWork&)>;

    // Loads the library; null with the reason in `why` when it cannot be loaded. `events` and
    // `frontEnd` must outlive the session and take calls from the device thread.
    static std::unique_ptr<KeyboardSession> Open(SessionOptions options,
                                                 const device::DeviceTimings& timings,
                                                 device::DeviceEvents& events,
                                                 model::FrontEnd& frontEnd,
                                                 model::ProfileStore::MacroNamePrefix prefix,
                                                 std::string* why = nullptr);
    // Cuts a running job short, drops the others, then takes everything down in order.
    ~KeyboardSession();
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // Starts following the keyboards. False when the library refuses the standing reads.
    bool Start();
    // The front end's start-up work is done: presence news may reach it from now on.
    void SetInitialised();

    // Runs `job` on the device thread after every job and presence change before it; it runs
    // whole, so its command groups never interleave with another's. Returns at once. Jobs not
    // started when the session ends are dropped.
    void Post(Job job);
    // Posts `job` and waits for it: for callers without a window (the command-line tool, tests),
    // never from a job, which would wait for itself. False when the session ended before the job
    // ran.
    bool Run(Job job);
    // Jobs posted so far: a caller that finds the count unchanged since its own last post knows
    // that nothing was queued behind that job.
    std::uint64_t PostCount() const { return posts_.load(); }

    // Keyboards the library sees now, before the link has taken them in.
    std::int32_t KeyboardsPresent() const;
    // Presence, the active profile as last read, the G-key bank.
    const device::DeviceState& State() const;
    // The editing copy is shared with the front end under its lock; operations that talk to
    // the keyboard run in jobs.
    model::ProfileStore& Store() { return *store_; }

    struct Parts;
    class OpenKey {
        friend class KeyboardSession;
        OpenKey() = default;
    };
    KeyboardSession(OpenKey, std::unique_ptr<Parts> parts);

private:
    // device::DeviceEvents, on the device thread: the arrival's read-back, then the front end.
    void KeyboardGone() override;
    void KeyboardArrived() override;
    void OpenRequested() override;
    void BankChanged(bool bankB) override;
    void StartSettingsTimer() override;
    void SetTrayPicture(device::TrayPictureMode mode, int id) override;
    void ShowPrompt(std::string_view languageKey, std::uint64_t presenceChange) override;

    void RunJob(const Job& job);

    std::unique_ptr<Parts> parts_;
    model::ProfileStore* store_ = nullptr;
    std::atomic<std::uint64_t> posts_{0};
};

}  // namespace orvantix::session
