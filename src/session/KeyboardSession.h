#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/DeviceInfoBlock.h"
#include "device/DeviceState.h"
#include "device/DeviceTimings.h"
#include "device/KeyboardFacts.h"
#include "model/ProfileStore.h"
#include "platform/paths/AppPaths.h"
#include "session/Lighting.h"
#include "session/Result.h"
#include "session/SessionEvents.h"

// One keyboard session: the HID service library, the device link with its one device thread, the
// profile store and the lighting model, built and torn down in one order. It offers the program's
// use cases; the window and the command-line tool call them and never assemble these pieces or
// talk to the keyboard themselves.
namespace orvantix::session {

struct DeviceWork;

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

// An import's or a restore's outcome beyond success.
struct Imported {
    // The profile became the editing copy (also when the keyboard then did not take all of it,
    // which leaves it an unapplied change).
    bool installed = false;
    // The keyboard's active profile afterwards; -1 when it could not tell.
    std::int32_t activeProfile = -1;
    // Keys the keyboard could not be given as the profile says: each does nothing or keeps its
    // factory meaning.
    std::vector<model::UnheldKey> unheldKeys{};
    // The keyboard already held all of it: nothing was sent.
    bool alreadyHeld = false;
};

// One key of one onboard profile given another function on the keyboard itself.
struct KeyChange {
    int profile = 0;  // 0..2
    std::uint16_t slot = 0;
    // Its type and value; for a macro, the value is its id unless `macroName` names it.
    model::KeyAssignment assignment;
    std::u16string macroName;
};

struct KeyAssigned {
    // What the keyboard's key did before, and does now.
    model::KeyAssignment before;
    model::KeyAssignment after;
    // The keyboard already held it: nothing was sent.
    bool alreadyHeld = false;
    // The key as the keyboard holds it when it cannot hold what was asked.
    std::vector<model::UnheldKey> unheldKeys{};
};

struct ProfileSwitch {
    int profile = 0;  // 0..2
    // The lighting of the profile is loaded first, and its panel stored closed when asked.
    bool closePanel = false;
    // Afterwards the keyboard is read back into the editing copy (the profile manager).
    bool reloadKeys = false;
    // The tool switches without loading any lighting.
    bool loadLighting = true;
};

struct Switched {
    int profile = 0;
    // The keyboard's active profile is `profile` now (also when it already was).
    bool switched = false;
    // The profile's lighting as loaded before the switch.
    std::optional<LightingView> lighting;
};

struct LightingLoad {
    // The profile the lighting model works on now, the keyboard's active one (only once the
    // keyboard was read), or one of 0..2.
    static constexpr int kCurrentProfile = -1;
    static constexpr int kActiveProfile = -2;
    int profile = kCurrentProfile;
    // After an arrival: the record as it was last stored, without the scheme's page index.
    bool onArrival = false;
};

// Default: the active profile's keys and the G keys of the bank cleared, with `lightingToo` its
// lighting's defaults, then written to the keyboard after a backup.
struct DefaultsRestored {
    std::optional<LightingView> lighting;
};

class KeyboardSession final {
public:
    // Loads the library; null with the reason in `why` when it cannot be loaded. `events` must
    // outlive the session and take calls from its threads. `prefix` gives the language text
    // that macros read back without a name are called by.
    static std::unique_ptr<KeyboardSession> Open(SessionOptions options,
                                                 const device::DeviceTimings& timings,
                                                 SessionEvents& events,
                                                 model::ProfileStore::MacroNamePrefix prefix,
                                                 std::string* why = nullptr);
    // Cuts a running use case short, drops the others, then takes everything down in order.
    ~KeyboardSession();
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // Starts following the keyboards. False when the library refuses the standing reads.
    bool Start();
    // The front end's start-up work is done: presence news may reach it from now on.
    void SetInitialised();

    // Every use case below runs as one job on the device thread, after everything asked for
    // before it, and whole, so its command groups never interleave with another's. Each returns
    // at once; its reply gets the result on the device thread.

    // Keys and macros.
    // Saves the working file and writes the active profile's key table and the macros, read back
    // and compared unless that is turned off. `backUpFirst` keeps what the keyboard holds as a
    // backup before the write. Refused with ChangedElsewhere, nothing sent, while another
    // program's write has not been read back.
    void Apply(bool backUpFirst, Reply<> reply);
    // Apply once the user chose to write over what another program wrote: all three profiles and
    // the macros from the editing copy, so the keyboard holds what the window shows, after a
    // backup of what it holds now.
    void ApplyOverChangesElsewhere(Reply<> reply);
    // Reads and checks a profile file whole (import, and restore of a backup), then writes all
    // three profiles from it as ImportImage does.
    void Import(std::filesystem::path file, Reply<Imported> reply);
    // A checked profile becomes the editing copy and the working file, and all three profiles go
    // to the keyboard, after a backup of what it held; `source` (the file it came from) is never
    // pruned from the backups. Nothing is taken while the keyboard is unread.
    void ImportImage(model::ProfileImage image, std::filesystem::path source,
                     Reply<Imported> reply);
    // Gives one key of one profile another function in the keyboard's own key table, after a
    // backup, writing that key table alone. The editing copy is not touched.
    void AssignKey(KeyChange change, Reply<KeyAssigned> reply);
    // Reads the keyboard's key tables and macros into a profile file.
    void ExportKeyboard(std::filesystem::path file, Reply<> reply);
    // Reads the keyboard back into the working file and the editing copy, as an arrival does
    // (also after another program's write).
    void ReloadKeys(Reply<> reply);
    // Writes the editing copy to a profile file the user chose.
    void ExportEditingCopy(std::filesystem::path file, Reply<> reply);
    // Every backup, newest first, with what restoring it would change on the keyboard (read first
    // when what it holds is not known), and why the backups folder could not be listed. Without a
    // keyboard, or when it cannot be read, the rows come without changes and with the failure.
    void ListBackups(Reply<model::BackupList> reply);
    void RestoreDefaults(bool lightingToo, Reply<DefaultsRestored> reply);

    // The keyboard and its profiles.
    void ReadInformation(Reply<device::DeviceInfoBlock> reply);
    // Loads the profile's lighting, then makes it the keyboard's active profile unless it is
    // already.
    void SwitchProfile(ProfileSwitch request, Reply<Switched> reply);

    // Lighting.
    void LoadLighting(LightingLoad load, Reply<LightingView> reply);
    // One change of the current profile's lighting, written at once; the view afterwards.
    void ChangeLighting(LightingChange change, Reply<LightingView> reply);
    // Paints a key with the per-key brush.
    void PaintKey(int controlId, Reply<KeyPainted> reply);

    // Replies once every use case asked for before it has ended; talks to nobody.
    void Settle(Reply<> reply);
    // Takes the keyboard's turn once, so that a write of another program since the last one is
    // noticed (KeyboardChangedElsewhere) without waiting for the next use case; not counted as
    // one.
    void CheckForChangesElsewhere();
    // The lock programs take in turn; its count of writes changes with every write.
    const std::filesystem::path& TurnFile() const;

    // Use cases asked for so far: a caller that finds the count unchanged since its own last call
    // knows that nothing was queued behind that one.
    std::uint64_t RequestCount() const { return requests_.load(); }

    // Keyboards the library sees now, before the link has taken them in.
    std::int32_t KeyboardsPresent() const;
    // Presence, the active profile as last read, the G-key bank.
    const device::DeviceState& State() const;
    // The editing copy is shared with the front end under its lock; what talks to the keyboard
    // runs in the use cases.
    model::ProfileStore& Store();

    struct Parts;
    class OpenKey {
        friend class KeyboardSession;
        OpenKey() = default;
    };
    KeyboardSession(OpenKey, std::unique_ptr<Parts> parts);

private:
    class LinkEvents;
    // What is left to do once a job has ended and its facts are kept: the reply.
    using Answer = std::function<void()>;
    using Job = std::function<Answer(DeviceWork&)>;
    // Runs `useCase` (DeviceWork& -> Result<T>) as a job; `reply` gets its result only once what
    // the job learned about the keyboard is kept, so a reply that reads State() finds it current.
    template <class T, class UseCase>
    void Run(Reply<T> reply, UseCase useCase);
    // A use case refused for a keyboard unread at its arrival says what the keyboard did then.
    static void NameUnreadCause(std::optional<Failure>& failure, const DeviceWork& work);
    // Runs `job` on the device thread after every job and presence change before it.
    void Post(Job job);
    void RunJob(const Job& job);
    void OnKeyboardArrived();
    void ForgetKeyboardContents(device::KeyboardFacts& facts);

    std::unique_ptr<Parts> parts_;
    std::atomic<std::uint64_t> requests_{0};
};

template <class T, class UseCase>
void KeyboardSession::Run(Reply<T> reply, UseCase useCase) {
    Post([reply = std::move(reply), useCase = std::move(useCase)](DeviceWork& work) mutable {
        Result<T> result = useCase(work);
        NameUnreadCause(result.failure, work);
        return Answer([reply, result = std::move(result)] { reply(result); });
    });
}

}  // namespace orvantix::session
