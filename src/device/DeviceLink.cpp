#include "device/DeviceLink.h"

#include <shared_mutex>
#include <thread>

#include "device/HidLibrary.h"
#include "device/Sequence.h"
#include "platform/fs/LockTurn.h"

namespace orvantix::device {

namespace {

// The library's callback carries no context, so it finds the running link here. Dispatch holds
// the lock shared; a link that ends takes it exclusively, so no callback outlives it.
std::shared_mutex gRunningLinkMutex;
DeviceLink* gRunningLink = nullptr;

}  // namespace

DeviceLink::DeviceLink(const HidLibrary& library, DeviceEvents& events, DeviceTimings timings,
                       std::filesystem::path turnFile)
    : library_(library),
      events_(events),
      arrivalRetryPause_(timings.arrivalRetryPause),
      turnWait_(timings.turnWait),
      turnFile_(std::move(turnFile)),
      transport_(library, timings.transport),
      commands_(transport_, timings.commands) {}

DeviceLink::~DeviceLink() {
    Stop();
    notificationWorker_.Stop();
    if (!started_) {
        return;
    }
    {
        std::unique_lock lock(gRunningLinkMutex);
        gRunningLink = nullptr;
    }
    for (std::uint32_t id : requestUnitIds_) {
        library_.DeleteRequest(id);
    }
}

bool DeviceLink::Start() {
    {
        std::unique_lock lock(gRunningLinkMutex);
        if (gRunningLink != nullptr || started_) {
            return false;
        }
        gRunningLink = this;
        started_ = true;
    }
    std::uint32_t& consumerId = requestUnitIds_[kConsumerRead];
    std::uint32_t& controlId = requestUnitIds_[kControlRead];
    library_.DeleteRequest(consumerId);
    if (library_.AsyncRead(RequestTag::Consumer, &OnHidNotification, consumerId) <= 0) {
        return false;
    }
    library_.DeleteRequest(controlId);
    if (library_.AsyncRead(RequestTag::Control, &OnHidNotification, controlId) <= 0) {
        return false;
    }
    const std::int32_t count = library_.DeviceCount(RequestTag::Control);
    const auto present = static_cast<std::uint32_t>(count > 0 ? count : 0);
    // Before the first presence task: a keyboard plugged in right after a start without one
    // must not be announced as the opening one.
    if (present == 0) {
        state_.openingNoticeDone = true;
    }
    deviceThread_.Post([this, present] { HandlePresence(present); });
    return true;
}

void DeviceLink::Post(std::function<void()> job) {
    deviceThread_.Post(std::move(job));
}

void DeviceLink::WithTurn(const std::function<void()>& work) {
    fs::LockTurn turn = fs::LockTurn::Take(turnFile_, turnWait_);
    if (turn.outcome() == fs::LockTurn::Outcome::TimedOut) {
        transport_.RefuseAll(result::kOtherWriter);
    }
    const std::optional<std::uint64_t> writes = turn.Writes();
    othersWrote_ = writes && writesSeen_ && *writes != *writesSeen_;
    commands_.TakeChangesSent();
    work();
    othersWrote_ = false;
    transport_.RefuseAll(result::kOk);
    // Counted even when the write failed: the keyboard may hold part of it.
    if (commands_.TakeChangesSent()) {
        turn.CountWrite();
    }
    if (const std::optional<std::uint64_t> now = turn.Writes()) {
        writesSeen_ = now;
    }
}

void DeviceLink::Stop() {
    stopping_ = true;
    // Before the running job is cut short, or the worker would start the next one.
    deviceThread_.DropJobs();
    state_.WakeWaiters();
    transport_.Cancel();
    deviceThread_.Stop();
}

std::int32_t DeviceLink::OnHidNotification(const TarnvelNotification* notification) {
    std::shared_lock lock(gRunningLinkMutex);
    if (gRunningLink != nullptr && notification != nullptr && notification->info != nullptr) {
        gRunningLink->Dispatch(*notification);
    }
    return 1;
}

void DeviceLink::Dispatch(const TarnvelNotification& notification) {
    const TarnvelRequestInfo& info = *notification.info;
    const auto tag = static_cast<RequestTag>(info.tag);
    if (notification.kind == TARNVEL_KIND_DEVICES_CHANGED) {
        if (tag == RequestTag::Control) {
            const std::uint32_t count = info.length;
            deviceThread_.Post([this, count] { HandlePresence(count); });
        }
        return;
    }
    if (notification.kind != TARNVEL_KIND_REPORT || info.data == nullptr) {
        return;
    }
    const std::span<const std::uint8_t> report(info.data, info.length);
    if (tag == RequestTag::Control) {
        transport_.DeliverAnswer(report);
    } else if (tag == RequestTag::Consumer && report.size() >= 2) {
        OnConsumerCode(static_cast<std::uint16_t>(report[0] | report[1] << 8));
    }
}

void DeviceLink::OnConsumerCode(std::uint16_t code) {
    switch (code) {
        case notification::kBankButton:
            notificationWorker_.Post([this] { SwitchBank(); });
            break;
        case notification::kSettingsChanged:
            events_.StartSettingsTimer();
            break;
        case notification::kIndicatorOff:
        case notification::kIndicatorOn:
            notificationWorker_.Post(
                [this, on = code == notification::kIndicatorOn] { ShowIndicator(on); });
            break;
        default:
            break;  // other codes mean nothing to the program
    }
}

// The keyboard is read at once, but the window hears of the change only once its start-up work is
// done, so no handler runs on a window that is not ready for it.
void DeviceLink::HandlePresence(std::uint32_t count) {
    if (count == state_.deviceCount) {
        return;
    }
    const std::uint64_t change = ++state_.presenceChanges;
    ArrivalRead read = ArrivalRead::Unread;
    if (count != 0) {
        WithTurn([&] { read = ReadArrivingKeyboard(); });
    }
    // What was read stays read: a write to a keyboard that is gone fails for that reason.
    if (count == 0) {
        state_.activeProfile = -1;
    }
    if (!state_.WaitUntilInitialised(stopping_)) {
        return;
    }
    if (count == 0) {
        events_.KeyboardGone();
    } else {
        // A keyboard that left while it was read is no news: its removal follows.
        if (read == ArrivalRead::Unread && library_.DeviceCount(RequestTag::Control) > 0) {
            events_.TellArrivalProblem(ArrivalProblem::KeyboardUnread, change);
        } else if (read == ArrivalRead::TableFromBefore) {
            events_.TellArrivalProblem(ArrivalProblem::DefaultKeyTableFromBefore, change);
        }
        events_.KeyboardArrived();
    }
    // The count first: a user who sees the keyboard in the tray and opens the window at once
    // must find it present.
    state_.deviceCount = count;
    events_.SetTrayPicture(TrayPictureMode::Presence,
                           count != 0 ? tray::kKeyboard : tray::kNoKeyboard);
    if (!state_.openingNoticeDone.exchange(true) && count != 0) {
        events_.OpenRequested();
    }
}

DeviceLink::ArrivalRead DeviceLink::ReadArrivingKeyboard() {
    // A keyboard that has only just been plugged in may miss its first requests.
    constexpr int kRounds = 3;
    ArrivalRead read = ReadArrivingKeyboardOnce();
    for (int round = 1; round < kRounds && read == ArrivalRead::Unread && !stopping_; ++round) {
        if (library_.DeviceCount(RequestTag::Control) <= 0) {
            break;  // gone again: the next presence change says so
        }
        std::this_thread::sleep_for(arrivalRetryPause_);
        read = ReadArrivingKeyboardOnce();
    }
    return read;
}

DeviceLink::ArrivalRead DeviceLink::ReadArrivingKeyboardOnce() {
    KeyboardFacts facts = state_.Facts();
    facts.read = false;
    Sequence reads;
    const bool tableRead = reads.Then([&] {
        return commands_.ReadDefaultKeyTable(facts.defaultKeyTable);
    }) == result::kOk;
    if (!tableRead) {
        facts.defaultKeyTable = state_.DefaultKeyTable();
    }
    DeviceInfoBlock info;
    const bool infoRead = reads.Then([&] { return commands_.ReadDeviceInfo(info); }) == result::kOk;
    if (infoRead) {
        facts.Take(info);
    }
    const bool tableKnown = tableRead || state_.defaultKeyTableKnown;
    facts.read = tableKnown && infoRead;
    state_.arrivalRead = facts.read ? result::kOk : reads.First();
    state_.Remember(facts);
    state_.defaultKeyTableKnown = tableKnown;
    if (!facts.read) {
        return ArrivalRead::Unread;
    }
    return tableRead ? ArrivalRead::Read : ArrivalRead::TableFromBefore;
}

void DeviceLink::SwitchBank() {
    const std::uint8_t flags = state_.statusFlags ^= DeviceState::kBankBFlag;
    const std::array<std::uint8_t, 2> status{DeviceState::kStatusReportId, flags};
    std::uint32_t& id = requestUnitIds_[kStatusWrite];
    library_.DeleteRequest(id);
    library_.StatusWrite(RequestTag::Status, &OnHidNotification, status, id);
    events_.BankChanged((flags & DeviceState::kBankBFlag) != 0);
}

void DeviceLink::ShowIndicator(bool on) {
    if (on) {
        events_.SetTrayPicture(TrayPictureMode::Indicator, 0);
    } else {
        events_.SetTrayPicture(TrayPictureMode::Presence, 0);
    }
}

}  // namespace orvantix::device
