#include "session/KeyboardSession.h"

#include <future>
#include <utility>

#include "device/DeviceLink.h"
#include "device/HidLibrary.h"
#include "model/Lighting.h"

namespace orvantix::session {

// Declared in the order of construction; the destructor takes them down the other way round.
struct KeyboardSession::Parts {
    SessionOptions options;
    device::DeviceEvents& events;
    model::FrontEnd& frontEnd;
    std::unique_ptr<device::HidLibrary> library;
    std::unique_ptr<model::ProfileStore> store;
    std::unique_ptr<device::DeviceLink> link;
    std::unique_ptr<model::LightingModel> lighting;
};

std::unique_ptr<KeyboardSession> KeyboardSession::Open(
    SessionOptions options, const device::DeviceTimings& timings, device::DeviceEvents& events,
    model::FrontEnd& frontEnd, model::ProfileStore::MacroNamePrefix prefix, std::string* why) {
    if (options.libraryFile.empty()) {
        options.libraryFile = device::HidLibrary::BesideExecutable();
    }
    auto library = device::HidLibrary::Load(options.libraryFile, why);
    if (!library) {
        return nullptr;
    }
    auto parts = std::make_unique<Parts>(
        Parts{std::move(options), events, frontEnd, std::move(library), nullptr, nullptr, nullptr});
    parts->store =
        std::make_unique<model::ProfileStore>(parts->options.paths, frontEnd, std::move(prefix));
    auto session = std::make_unique<KeyboardSession>(OpenKey{}, std::move(parts));
    Parts& built = *session->parts_;
    device::DeviceEvents& sessionEvents = *session;
    built.link = std::make_unique<device::DeviceLink>(*built.library, sessionEvents, timings,
                                                      built.options.turnFile);
    built.link->State().openingNoticeDone = built.options.startHidden;
    built.lighting =
        std::make_unique<model::LightingModel>(built.link->Device(), built.options.paths);
    return session;
}

KeyboardSession::KeyboardSession(OpenKey, std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)), store_(parts_->store.get()) {}

KeyboardSession::~KeyboardSession() {
    // The device thread first: no job may outlive the lighting model or the store it uses.
    parts_->link->Stop();
    parts_->lighting.reset();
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

void KeyboardSession::Post(Job job) {
    ++posts_;
    parts_->link->Post([this, job = std::move(job)] { RunJob(job); });
}

bool KeyboardSession::Run(Job job) {
    // Owned by the posted job, so a job dropped unrun breaks the promise instead of leaving the
    // caller waiting.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    ++posts_;
    parts_->link->Post([this, job = std::move(job), done = std::move(done)] {
        RunJob(job);
        done->set_value();
    });
    try {
        finished.get();
        return true;
    } catch (const std::future_error&) {
        return false;
    }
}

// Every job holds the keyboard for this program, so a write group of another program (the window
// and the tool, or two runs of the tool) never interleaves with it.
void KeyboardSession::RunJob(const Job& job) {
    device::DeviceLink& link = *parts_->link;
    link.WithTurn([&] {
        device::KeyboardFacts facts = link.Facts();
        DeviceWork work{link.Device(), facts, *parts_->store, *parts_->lighting};
        job(work);
        link.Remember(facts);
    });
}

std::int32_t KeyboardSession::KeyboardsPresent() const {
    return parts_->library->DeviceCount(device::RequestTag::Control);
}

const device::DeviceState& KeyboardSession::State() const {
    return parts_->link->State();
}

void KeyboardSession::KeyboardGone() {
    parts_->store->ForgetKeyboardContents();
    parts_->events.KeyboardGone();
}

void KeyboardSession::KeyboardArrived() {
    if (parts_->options.reloadOnArrival) {
        RunJob([](DeviceWork& work) {
            work.store.ReloadFromKeyboard(work.device, work.facts, false);
        });
    }
    parts_->events.KeyboardArrived();
}

void KeyboardSession::OpenRequested() {
    parts_->events.OpenRequested();
}

void KeyboardSession::BankChanged(bool bankB) {
    parts_->events.BankChanged(bankB);
}

void KeyboardSession::StartSettingsTimer() {
    parts_->events.StartSettingsTimer();
}

void KeyboardSession::SetTrayPicture(device::TrayPictureMode mode, int id) {
    parts_->events.SetTrayPicture(mode, id);
}

void KeyboardSession::ShowPrompt(std::string_view languageKey, std::uint64_t presenceChange) {
    parts_->events.ShowPrompt(languageKey, presenceChange);
}

}  // namespace orvantix::session
