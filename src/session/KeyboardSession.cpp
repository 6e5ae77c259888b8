/*
 * Builds and tears down the keyboard session and runs every use case as a job on the device link's
 * thread. Open loads the HID library, then builds the store, link events, link, command port and
 * lighting model in that order inside Parts; the destructor stops the link before releasing them.
 * RunJob takes the keyboard's turn and gives the job a DeviceWork over a copy of the link's facts,
 * the store, the lighting model and copyOutOfDate. It then stores the facts back and calls the
 * job's answer outside the turn. LinkEvents passes the link's callbacks on to the front end's
 * SessionEvents.
 */
#include "session/KeyboardSession.h"

#include <utility>

#include "device/DeviceLink.h"
#include "device/HidLibrary.h"
#include "model/Lighting.h"
#include "session/CommandsPort.h"
#include "session/DeviceWork.h"
#include "session/Outcomes.h"

namespace orvantix::session {

// The device link's events, on its threads: the arrival's read-back first, then the front end.
class KeyboardSession::LinkEvents final : public device::DeviceEvents {
public:
    explicit LinkEvents(KeyboardSession& session) : session_(session) {}

    void KeyboardGone() override;
    void KeyboardArrived() override { session_.OnKeyboardArrived(); }
    void OpenRequested() override;
    void BankChanged(bool bankB) override;
    void StartSettingsTimer() override;
    void SetTrayPicture(device::TrayPictureMode mode, int id) override;
    void TellArrivalProblem(device::ArrivalProblem problem, std::uint64_t change) override;

private:
    KeyboardSession& session_;
};

// Declared in the order of construction; the destructor takes them down the other way round.
struct KeyboardSession::Parts {
    SessionOptions options;
    SessionEvents& events;
    std::unique_ptr<device::HidLibrary> library;
    std::unique_ptr<model::ProfileStore> store;
    std::unique_ptr<LinkEvents> linkEvents;
    std::unique_ptr<device::DeviceLink> link;
    std::unique_ptr<CommandsPort> port;
    std::unique_ptr<model::LightingModel> lighting;
    // Device thread only.
    bool copyOutOfDate = false;
};

std::unique_ptr<KeyboardSession> KeyboardSession::Open(SessionOptions options,
                                                       const device::DeviceTimings& timings,
                                                       SessionEvents& events,
                                                       model::ProfileStore::MacroNamePrefix prefix,
                                                       std::string* why) {
    // An empty library path means the file beside the executable.
    if (options.libraryFile.empty()) {
        options.libraryFile = device::HidLibrary::BesideExecutable();
    }
    auto library = device::HidLibrary::Load(options.libraryFile, why);
    // Without the library there is no session; `why` is left to Load.
    if (!library) {
        return nullptr;
    }
    // The later members start null and are filled in construction order. LinkEvents needs a
    // reference to the session, so the session must exist first.
    auto parts = std::make_unique<Parts>(Parts{std::move(options), events, std::move(library),
                                               nullptr, nullptr, nullptr, nullptr, nullptr});
    parts->store = std::make_unique<model::ProfileStore>(parts->options.paths, std::move(prefix));
    auto session = std::make_unique<KeyboardSession>(OpenKey{}, std::move(parts));
    Parts& built = *session->parts_;
    built.linkEvents = std::make_unique<LinkEvents>(*session);
    built.link = std::make_unique<device::DeviceLink>(*built.library, *built.linkEvents, timings,
                                                      built.options.turnFile);
    // A session started hidden marks the link's opening notice as done.
    built.link->State().openingNoticeDone = built.options.startHidden;
    // The port wraps the link's command set, so it is built after the link and released before it.
    built.port = std::make_unique<CommandsPort>(built.link->Device());
    built.lighting = std::make_unique<model::LightingModel>(*built.port, built.options.paths);
    return session;
}

KeyboardSession::KeyboardSession(OpenKey, std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)) {}

KeyboardSession::~KeyboardSession() {
    // The device thread first: no job may outlive the lighting model or the store it uses.
    parts_->link->Stop();
    // Released in reverse of construction: the lighting model uses the port, and the port uses the
    // link's command set.
    parts_->lighting.reset();
    parts_->port.reset();
    parts_->link.reset();
    parts_->store.reset();
    // The library's own threads last, so none of them runs on while the process ends.
    parts_->library->End();
}

bool KeyboardSession::Start() {
    return parts_->link->Start();
}

void KeyboardSession::SetInitialised() {
    parts_->link->SetInitialised();
}

void KeyboardSession::Settle(Reply<> reply) {
    // A job that does nothing; its reply comes once it has passed through the device thread like
    // any other job.
    Run(std::move(reply), [](DeviceWork&) { return Result<>{}; });
}

void KeyboardSession::CheckForChangesElsewhere() {
    // A no-op job still goes through RunJob, which checks OthersWrote and raises
    // KeyboardChangedElsewhere. Unlike Post, it is not counted in requests_.
    parts_->link->Post([this] { RunJob([](DeviceWork&) { return Answer{}; }); });
}

const std::filesystem::path& KeyboardSession::TurnFile() const {
    return parts_->options.turnFile;
}

void KeyboardSession::NameUnreadCause(std::optional<Failure>& failure, const DeviceWork& work) {
    // Only a KeyboardUnread failure that has no device result yet takes the result of the
    // arrival's read, so the front end can say why the keyboard was unread.
    if (failure && failure->step == Step::KeyboardUnread &&
        failure->result == device::result::kOk) {
        failure->result = work.state.arrivalRead;
    }
}

void KeyboardSession::Post(Job job) {
    // Counted on the caller's thread, before the job is queued.
    ++requests_;
    parts_->link->Post([this, job = std::move(job)] { RunJob(job); });
}

// Every job holds the keyboard for this program, so a write group of another program (the window
// and the tool, or two runs of the tool) never interleaves with it.
void KeyboardSession::RunJob(const Job& job) {
    device::DeviceLink& link = *parts_->link;
    Answer answer;
    bool changedElsewhere = false;
    link.WithTurn([&] {
        // The job works on a copy of the link's facts, which Remember stores back only after the
        // job has finished.
        device::KeyboardFacts facts = link.Facts();
        changedElsewhere = link.OthersWrote();
        if (changedElsewhere) {
            // The contents are forgotten before the job runs, so the job already sees
            // copyOutOfDate set and no known active profile.
            ForgetKeyboardContents(facts);
        }
        DeviceWork work{*parts_->port,        link.Device(),     facts,
                        *parts_->store,       *parts_->lighting, link.State(),
                        parts_->copyOutOfDate};
        answer = job(work);
        link.Remember(facts);
    });
    // The event and the answer run after WithTurn returns, so the front end is told without the
    // keyboard being held.
    if (changedElsewhere) {
        parts_->events.KeyboardChangedElsewhere();
    }
    // An answer may be empty; only one that is set is called.
    if (answer) {
        answer();
    }
}

std::int32_t KeyboardSession::KeyboardsPresent() const {
    return parts_->library->DeviceCount(device::RequestTag::Control);
}

model::ProfileStore& KeyboardSession::Store() {
    return *parts_->store;
}

const device::DeviceState& KeyboardSession::State() const {
    return parts_->link->State();
}

// What another program wrote may be anything: another active profile, other keys and macros.
void KeyboardSession::ForgetKeyboardContents(device::KeyboardFacts& facts) {
    facts.activeProfile = -1;
    parts_->store->ForgetKeyboardContents();
    parts_->copyOutOfDate = true;
}

void KeyboardSession::OnKeyboardArrived() {
    Result<> reload;
    if (parts_->options.reloadOnArrival) {
        // Runs directly on the thread that reported the arrival, before the front end is told, so
        // the event carries the reload's result. When reloading on arrival is off, the result is
        // empty.
        RunJob([&](DeviceWork& work) {
            reload = FromTransfer<Done>(ReloadEditingCopy(work), work.store.BackupFolder());
            return Answer{};
        });
    }
    parts_->events.KeyboardArrived(reload);
}

void KeyboardSession::LinkEvents::KeyboardGone() {
    // The store forgets the keyboard's contents, but copyOutOfDate is left as it is.
    session_.parts_->store->ForgetKeyboardContents();
    session_.parts_->events.KeyboardGone();
}

void KeyboardSession::LinkEvents::OpenRequested() {
    session_.parts_->events.OpenRequested();
}

void KeyboardSession::LinkEvents::BankChanged(bool bankB) {
    session_.parts_->events.BankChanged(bankB);
}

void KeyboardSession::LinkEvents::StartSettingsTimer() {
    session_.parts_->events.SettingsChangedOnKeyboard();
}

void KeyboardSession::LinkEvents::SetTrayPicture(device::TrayPictureMode mode, int id) {
    session_.parts_->events.SetTrayPicture(mode, id);
}

void KeyboardSession::LinkEvents::TellArrivalProblem(device::ArrivalProblem problem,
                                                     std::uint64_t change) {
    session_.parts_->events.TellArrivalProblem(problem, change);
}

}  // namespace orvantix::session
