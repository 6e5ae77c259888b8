/*
 * Runs a simulated keyboard. Plug opens a port and starts a serving thread. That thread polls a
 * stop eventfd, the port's listener and every connection, and takes one packet per ready endpoint
 * on each pass. Control reports pass through injectable faults and an optional answer delay before
 * the firmware answers them. Status reports go to the firmware, and every report is recorded for
 * callers that wait on changed_. mutex_ guards connections, faults, firmware, the record and the
 * error text, while plugMutex_ orders Plug and Unplug. Firmware is saved to the state file
 * whenever its generation moves, and once more on destruction.
 */
#include "vkbd/VirtualKeyboard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/fs/UniqueFd.h"
#include "vkbd/SocketPort.h"

namespace orvantix::vkbd {
namespace {

// A mis-echoed answer names a command no request uses: the request's with the top bit set.
constexpr std::uint8_t kMisEchoBit = 0x80;

std::unique_ptr<Port> MakePort(const std::string& name, const std::filesystem::path& socket,
                               const Attachment& attachment) {
    // The uhid attachment has no use for the socket path; every other kind gives a SocketPort at
    // that path.
    if (attachment.kind == Attachment::Kind::Uhid) {
        return std::make_unique<UhidPort>(name, attachment.layout);
    }
    return std::make_unique<SocketPort>(socket);
}

bool IsKeyOrMacroWrite(std::span<const std::uint8_t> report) {
    // A report too short to hold the command byte is never treated as a write, so forget faults
    // pass it by.
    if (report.size() <= report_byte::kCommand) {
        return false;
    }
    const std::uint8_t command = report[report_byte::kCommand];
    return command == static_cast<std::uint8_t>(Command::WriteKeyTable) ||
           command == static_cast<std::uint8_t>(Command::WriteMacros);
}

// Sleeping this close to an answer's deadline would overshoot it by a scheduler tick; the rest
// is spun.
constexpr std::chrono::microseconds kSpinBeforeDeadline{100};

bool StopSignalled(int stopFd, const timespec* timeout) {
    pollfd stop{stopFd, POLLIN, 0};
    // A ppoll error returns -1 and counts as no stop. A zero timeout only checks the fd without
    // waiting.
    return ::ppoll(&stop, 1, timeout, nullptr) > 0;
}

// Waits until `deadline` for the stop signal; true when it came. Keyboards answer on time to
// within a few microseconds, so that a delay can serve as a measure of the program's own cost.
bool WaitForStop(int stopFd, std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        // The wait sleeps in ppoll until 100 us before the deadline, looping if ppoll returns
        // early. For example, with 2 ms left it sleeps about 1.9 ms, then spins the rest.
        const auto left = deadline - Clock::now() - kSpinBeforeDeadline;
        if (left <= Clock::duration::zero()) {
            break;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                               static_cast<long>(ns % 1'000'000'000)};
        if (StopSignalled(stopFd, &timeout)) {
            return true;
        }
    }
    while (Clock::now() < deadline) {
        // Spin without giving up the processor: another thread's time slice is longer than this.
    }
    // A last check without waiting catches a stop that arrived during the spin.
    const timespec now{};
    return StopSignalled(stopFd, &now);
}

}  // namespace

// listener_ being non-null is what marks the keyboard as plugged to Plug and Unplug; it owns the
// stop eventfd until after the join.
struct VirtualKeyboard::Listener {
    fs::UniqueFd stop;
    std::thread thread;
};

VirtualKeyboard::VirtualKeyboard(std::string name, std::filesystem::path dir,
                                 std::optional<std::filesystem::path> stateFile,
                                 Attachment attachment)
    : name_(std::move(name)),
      dir_(std::move(dir)),
      stateFile_(std::move(stateFile)),
      port_(MakePort(name_, SocketPath(), attachment)) {
    std::error_code error;
    // The error_code overload makes an unreadable path count as absent instead of throwing. An
    // existing file that Load rejects only sets the flag and the error text.
    if (stateFile_ && std::filesystem::exists(*stateFile_, error) && !firmware_.Load(*stateFile_)) {
        stateRejected_ = true;
        lastError_ = "state file " + stateFile_->string() + " rejected, factory memory kept";
    }
    // This is the baseline, so a firmware that never changes is not saved again.
    savedGeneration_ = firmware_.Generation();
}

VirtualKeyboard::~VirtualKeyboard() {
    // Unplug runs first, so the serving thread has stopped before the final save under the lock.
    Unplug();
    std::lock_guard lock(mutex_);
    SaveStateLocked();
}

std::filesystem::path VirtualKeyboard::SocketPath() const {
    return dir_ / (name_ + std::string(tarnvel::vwire::kSocketSuffix));
}

std::string VirtualKeyboard::Place() const {
    return port_->Place();
}

bool VirtualKeyboard::Plug() {
    std::lock_guard plugLock(plugMutex_);
    // Plugging twice is a no-op that reports success. On a failed open, the local listener and its
    // eventfd are dropped, and only lastError_ records why.
    if (listener_) {
        return true;
    }
    const auto fail = [&](std::string why) {
        std::lock_guard lock(mutex_);
        lastError_ = std::move(why);
        return false;
    };
    auto listener = std::make_unique<Listener>();
    listener->stop.Reset(::eventfd(0, EFD_CLOEXEC));
    if (!listener->stop.Valid()) {
        return fail("cannot create an event: " + std::string(std::strerror(errno)));
    }
    std::vector<std::unique_ptr<Endpoint>> endpoints;
    std::string why;
    if (!port_->Open(endpoints, why)) {
        return fail(std::move(why));
    }
    {
        std::lock_guard lock(mutex_);
        // Endpoints from the port, such as the uhid devices, are in place before the thread
        // starts, so its first poll includes them.
        connections_ = std::move(endpoints);
        plugged_ = true;
    }
    listener->thread = std::thread(&VirtualKeyboard::Serve, this, listener->stop.Get());
    listener_ = std::move(listener);
    return true;
}

// The order matters. First signal and join, so the thread no longer touches the connections. Then
// clear them, which closes their fds. Then close the port, and finally wake waiters so that
// connection counts read zero.
void VirtualKeyboard::Unplug() {
    std::lock_guard plugLock(plugMutex_);
    if (!listener_) {
        return;
    }
    // An eventfd write fails only on counter overflow, which one stop signal cannot reach.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(listener_->stop.Get(), &one, sizeof one);
    listener_->thread.join();
    {
        std::lock_guard lock(mutex_);
        connections_.clear();
        plugged_ = false;
    }
    port_->Close();
    changed_.notify_all();
    listener_.reset();
}

bool VirtualKeyboard::IsPlugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

bool VirtualKeyboard::StateFileRejected() const {
    std::lock_guard lock(mutex_);
    return stateRejected_;
}

std::string VirtualKeyboard::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void VirtualKeyboard::Serve(int stopFd) {
    // The default slack of 50 us would make every delayed answer late.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    std::vector<pollfd> fds;
    std::vector<Endpoint*> polled;
    for (;;) {
        // A port without a listener gives -1, which poll passes over.
        fds = {{stopFd, POLLIN, 0}, {port_->ListenFd(), POLLIN, 0}};
        polled.clear();
        {
            std::lock_guard lock(mutex_);
            for (const std::unique_ptr<Endpoint>& connection : connections_) {
                fds.push_back({connection->Fd(), POLLIN, 0});
                polled.push_back(connection.get());
            }
        }
        // Waits with no timeout. EINTR retries, and any other poll error ends serving.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any event on the stop fd, including an error, ends the loop before connections are
        // served.
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents & POLLIN) {
            Accept();
        }
        // Slot i + 2 matches polled[i], since slots 0 and 1 hold the stop fd and the listener. A
        // connection accepted during this pass is first polled on the next one.
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (fds[i + 2].revents == 0) {
                continue;
            }
            const Outcome outcome = ServeEndpoint(*polled[i], stopFd);
            if (outcome == Outcome::Stop) {
                return;
            }
            if (outcome == Outcome::Close) {
                // Erasing destroys the endpoint and closes its fd; polled[i] is not used again.
                CloseConnection(polled[i]);
            }
        }
    }
}

void VirtualKeyboard::Accept() {
    std::unique_ptr<Endpoint> connection = port_->Accept();
    if (!connection) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        connections_.push_back(std::move(connection));
    }
    changed_.notify_all();
}

void VirtualKeyboard::CloseConnection(const Endpoint* endpoint) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(connections_, [endpoint](const std::unique_ptr<Endpoint>& connection) {
            return connection.get() == endpoint;
        });
    }
    changed_.notify_all();
}

VirtualKeyboard::Outcome VirtualKeyboard::ServeEndpoint(Endpoint& endpoint, int stopFd) {
    Packet packet{};
    const Endpoint::Taken taken = endpoint.Take(packet);
    // The timestamp is taken right after Take, so the answer delay is measured from receipt.
    const auto received = std::chrono::steady_clock::now();
    if (taken == Endpoint::Taken::Closed) {
        return Outcome::Close;
    }
    if (taken == Endpoint::Taken::Nothing) {
        // Take returns Nothing after uhid open and close events, which change what ConnectedLocked
        // counts.
        changed_.notify_all();  // an interface may have been opened or closed
        return Outcome::Keep;
    }
    if (packet.collection == Collection::Control) {
        return ServeControl(endpoint, packet.report, stopFd, received);
    }
    {
        std::lock_guard lock(mutex_);
        if (packet.collection == Collection::Status) {
            firmware_.HandleStatus(packet.report);
        }
        RecordLocked(packet.collection, packet.report);
    }
    changed_.notify_all();
    return Outcome::Keep;
}

VirtualKeyboard::Outcome VirtualKeyboard::ServeControl(
    Endpoint& endpoint, std::span<const std::uint8_t> report, int stopFd,
    std::chrono::steady_clock::time_point received) {
    FaultAction fault;
    std::chrono::microseconds delay{};
    {
        std::lock_guard lock(mutex_);
        // The fault and the delay are read under one lock, so each request sees one consistent
        // setting. A dropped request is still recorded but never answered.
        fault = TakeFaultLocked(report);
        delay = faults_.answerDelay;
        if (fault.kind == FaultKind::Drop) {
            RecordLocked(Collection::Control, report);
        }
    }
    if (fault.kind == FaultKind::Drop) {
        changed_.notify_all();
        return Outcome::Keep;
    }
    // The wait runs without the lock, so setters and waiters are not held up. A stop during the
    // wait ends serving without an answer.
    if (delay.count() > 0 && WaitForStop(stopFd, received + delay)) {
        return Outcome::Stop;
    }
    {
        std::lock_guard lock(mutex_);
        // Refuse and Forget answer with a status alone and leave the firmware untouched. Forget's
        // kStatusOk makes a key or macro write look accepted although nothing is stored.
        const bool acts = fault.kind != FaultKind::Refuse && fault.kind != FaultKind::Forget;
        Report answer = acts ? firmware_.HandleControl(report) : StatusAnswer(report, fault.status);
        if (fault.kind == FaultKind::MisEcho) {
            // For example, command 0x12 is answered as 0x92, and the answer is sealed again after
            // the change.
            answer[report_byte::kCommand] |= kMisEchoBit;
            SealReport(answer);
        }
        // The state is saved before the answer goes out, so a client that sees the answer finds
        // the change already on disk.
        SaveStateIfChangedLocked();
        RecordLocked(Collection::Control, report);
        // A failed send is ignored; a peer that has gone away shows up as Closed on its next Take.
        endpoint.Send(Collection::Control, answer);
    }
    changed_.notify_all();
    return Outcome::Keep;
}

VirtualKeyboard::FaultAction VirtualKeyboard::TakeFaultLocked(
    std::span<const std::uint8_t> report) {
    // At most one fault applies per request, checked in this order: drop, refuse, mis-echo,
    // forget. A negative drop or forget count is never decremented, so it applies to every
    // request. For example, DropAnswers(-1) drops until reset, while DropAnswers(2) drops the next
    // two.
    if (faults_.dropAnswers != 0) {
        if (faults_.dropAnswers > 0) {
            --faults_.dropAnswers;
        }
        return {FaultKind::Drop, 0};
    }
    if (faults_.refuseCommands > 0) {
        --faults_.refuseCommands;
        return {FaultKind::Refuse, faults_.refuseStatus};
    }
    if (faults_.misEchoAnswers > 0) {
        --faults_.misEchoAnswers;
        return {FaultKind::MisEcho, 0};
    }
    if (faults_.forgetWrites != 0 && IsKeyOrMacroWrite(report)) {
        if (faults_.forgetWrites > 0) {
            --faults_.forgetWrites;
        }
        return {FaultKind::Forget, kStatusOk};
    }
    return {};
}

void VirtualKeyboard::RecordLocked(Collection collection, std::span<const std::uint8_t> bytes) {
    // The bytes are copied because the span points into the endpoint's buffer, which the next Take
    // overwrites.
    received_.push_back({collection, {bytes.begin(), bytes.end()}});
}

std::size_t VirtualKeyboard::BroadcastLocked(Collection collection,
                                             std::span<const std::uint8_t> report) {
    std::size_t reached = 0;
    for (const std::unique_ptr<Endpoint>& connection : connections_) {
        // Each Send result adds 0 or 1, giving the number of endpoints that took the report.
        reached += connection->Send(collection, report);
    }
    return reached;
}

std::size_t VirtualKeyboard::SendNotification(std::uint16_t code) {
    // The code is sent low byte first. For example, 0x1234 becomes {0x34, 0x12}.
    const std::array<std::uint8_t, 2> report = {static_cast<std::uint8_t>(code & 0xFF),
                                                static_cast<std::uint8_t>(code >> 8)};
    std::lock_guard lock(mutex_);
    return BroadcastLocked(Collection::Consumer, report);
}

std::size_t VirtualKeyboard::PressBankButton() {
    return SendNotification(notification::kBankButton);
}

std::size_t VirtualKeyboard::ChangeSetting() {
    {
        std::lock_guard lock(mutex_);
        // The firmware change is saved before the notification is broadcast.
        firmware_.ChangeSettingOnKeyboard();
        SaveStateIfChangedLocked();
    }
    return SendNotification(notification::kSettingsChanged);
}

std::size_t VirtualKeyboard::SetIndicator(bool on) {
    return SendNotification(on ? notification::kIndicatorOn : notification::kIndicatorOff);
}

void VirtualKeyboard::SetAnswerDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    // A negative delay is clamped to zero, which turns the wait off.
    faults_.answerDelay = std::max(delay, std::chrono::microseconds::zero());
}

void VirtualKeyboard::DropAnswers(int count) {
    std::lock_guard lock(mutex_);
    faults_.dropAnswers = count;
}

void VirtualKeyboard::MisEchoAnswers(int count) {
    std::lock_guard lock(mutex_);
    faults_.misEchoAnswers = std::max(count, 0);
}

void VirtualKeyboard::RefuseCommands(std::uint8_t status, int count) {
    std::lock_guard lock(mutex_);
    faults_.refuseStatus = status;
    faults_.refuseCommands = std::max(count, 0);
}

void VirtualKeyboard::ForgetWrites(int count) {
    std::lock_guard lock(mutex_);
    faults_.forgetWrites = count;
}

FaultSettings VirtualKeyboard::Faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

std::vector<ReceivedReport> VirtualKeyboard::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t VirtualKeyboard::ReceivedCount() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

void VirtualKeyboard::ClearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool VirtualKeyboard::WaitForReports(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked on entry and after each notify. The result is true only if the
    // count was reached before the timeout.
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

bool VirtualKeyboard::WaitForConnections(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // This compares for equality, so it can also wait for the count to fall, such as to zero after
    // Unplug.
    return changed_.wait_for(lock, timeout, [&] { return ConnectedLocked() == count; });
}

std::size_t VirtualKeyboard::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return ConnectedLocked();
}

std::size_t VirtualKeyboard::ConnectedLocked() const {
    // Counts only endpoints whose Connected is true: every socket connection, and only those uhid
    // devices a reader has open.
    return static_cast<std::size_t>(
        std::count_if(connections_.begin(), connections_.end(),
                      [](const std::unique_ptr<Endpoint>& c) { return c->Connected(); }));
}

std::string VirtualKeyboard::Dump() const {
    std::lock_guard lock(mutex_);
    std::string out = "keyboard " + name_ + " at " + port_->Place() + "\n";
    out += std::string("plugged: ") + (plugged_ ? "yes" : "no") + "\n";
    out += "connections: " + std::to_string(ConnectedLocked()) + "\n";
    out += "reports received: " + std::to_string(received_.size()) + "\n";
    out += "answer delay: " + std::to_string(faults_.answerDelay.count()) + " us\n";
    out += "drop: " + std::to_string(faults_.dropAnswers) +
           ", mis-echo: " + std::to_string(faults_.misEchoAnswers) +
           ", refuse: " + std::to_string(faults_.refuseCommands) +
           ", forget: " + std::to_string(faults_.forgetWrites) + "\n";
    if (!lastError_.empty()) {
        out += "last error: " + lastError_ + "\n";
    }
    return out + firmware_.Dump();
}

void VirtualKeyboard::SaveStateIfChangedLocked() {
    if (firmware_.Generation() != savedGeneration_) {
        SaveStateLocked();
    }
}

void VirtualKeyboard::SaveStateLocked() {
    // The generation is recorded before saving, so a failed save is not retried until the firmware
    // changes again; the failure is kept only in lastError_. Without a state file, this only
    // updates the generation.
    savedGeneration_ = firmware_.Generation();
    if (stateFile_ && !firmware_.Save(*stateFile_)) {
        lastError_ = "cannot save state file " + stateFile_->string();
    }
}

}  // namespace orvantix::vkbd
