/*
 * Implements the hidraw backend. Start creates an eventfd for waking and optionally a udev
 * monitor, scans sysfs once under the lock, and starts a reader thread. Run polls the wake
 * descriptor, the monitor and every open node, passes reports to the sink, and schedules a rescan
 * after plug events have settled. Rescans compare each keyboard's identity, the list of its sysfs
 * node folders, with the known ones. mutex_ guards the known keyboards and the sink, serializing
 * sink calls from Start, Rescan and the reader thread; Stop wakes and joins the thread before
 * closing everything.
 */
#include "HidrawBackend.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "HidrawKeyboard.h"
#include "SysfsScan.h"
#include "UdevMonitor.h"
#include "platform/fs/UniqueFd.h"

namespace tarnvel {

using orvantix::fs::UniqueFd;

using hidraw::HidrawKeyboard;
using hidraw::KeyboardInfo;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSubsystem = "hidraw";
// The kernel's largest report buffer (HID_MAX_BUFFER_SIZE); a read never returns more.
constexpr std::size_t kMaxReportBytes = 16384;
using Clock = std::chrono::steady_clock;
// The interfaces of one keyboard appear (and go) within a few milliseconds of each other; one
// rescan after the events have settled reports the keyboard whole instead of growing.
constexpr auto kPlugSettle = std::chrono::milliseconds(250);
// The collections the program uses; a node without any of them is never opened.
constexpr std::array<Usage, 3> kUsedCollections{vwire::kControlUsage, vwire::kConsumerUsage,
                                                vwire::kStatusUsage};

int OpenDeviceNode(const fs::path& node) {
    // Non-blocking, so a read in the poll loop does not stall the thread; close-on-exec keeps the
    // descriptor out of child processes.
    return ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

// A keyboard is the same one for as long as sysfs shows the same node folders; a plug-in
// gives new folders even when the node names come back.
std::vector<fs::path> Identity(const KeyboardInfo& info) {
    std::vector<fs::path> folders;
    for (const hidraw::NodeInfo& node : info.nodes) {
        folders.push_back(node.sysfsNode);
    }
    return folders;
}

}  // namespace

class HidrawBackend::Impl {
public:
    explicit Impl(HidrawConfig config) : config_(std::move(config)) {
        if (!config_.openNode) {
            config_.openNode = OpenDeviceNode;
        }
    }

    bool Start(BackendSink& sink) {
        std::lock_guard lifecycle(lifecycle_);
        // A running reader means Start was already called; a second Start fails rather than
        // replacing the sink.
        if (reader_.joinable()) {
            return false;
        }
        wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake_.Valid()) {
            return false;
        }
        if (config_.followUdev) {
            OpenUdevMonitor();
        }
        {
            std::lock_guard lock(mutex_);
            sink_ = &sink;
            // This first scan reports keyboards already present to the sink before the reader
            // thread exists, so those calls are made from the caller's thread.
            RescanLocked();
        }
        // Reset before the thread starts, so a previous Stop does not end the new loop at once.
        stopping_ = false;
        try {
            reader_ = std::thread(&Impl::Run, this);
        } catch (const std::system_error&) {
            // Thread creation failed: close the keyboards found by the scan and drop the sink, the
            // monitor and the wake descriptor.
            Shutdown();
            return false;
        }
        return true;
    }

    void Stop() {
        std::lock_guard lifecycle(lifecycle_);
        if (!reader_.joinable()) {
            return;
        }
        // stopping_ is set before Wake so the loop, woken from poll, sees it and returns; join
        // comes before Shutdown so the thread no longer uses the descriptors being closed.
        stopping_ = true;
        Wake();
        reader_.join();
        Shutdown();
    }

    void Rescan() {
        std::lock_guard lock(mutex_);
        // A Rescan before Start or after Stop does nothing, since there is no sink to report to.
        if (sink_ != nullptr) {
            RescanLocked();
        }
    }

private:
    struct Known {
        std::vector<fs::path> identity;
        std::shared_ptr<HidrawKeyboard> keyboard;
    };
    // One polled node. Holding the keyboard keeps its address from passing to a newer keyboard
    // while the poll waits, so a stale watch never matches a known keyboard.
    struct Watch {
        std::shared_ptr<HidrawKeyboard> keyboard;
        std::size_t node;
    };

    void OpenUdevMonitor() {
        udev_ = hidraw::UdevMonitor::Open(kSubsystem);
        if (!udev_) {
            std::fprintf(stderr,
                         "tarnvel: no udev monitor, keyboards plugged in later go unseen\n");
        }
    }

    void Shutdown() {
        std::lock_guard lock(mutex_);
        for (Known& known : known_) {
            known.keyboard->Close();
        }
        known_.clear();
        sink_ = nullptr;
        udev_.reset();
        wake_.Reset();
    }

    void RescanLocked() {
        const std::vector<KeyboardInfo> present =
            hidraw::ScanKeyboards(config_.sysfsRoot, config_.devRoot, vwire::kVendorId,
                                  vwire::kProductId, kUsedCollections);
        std::vector<std::vector<fs::path>> identities;
        for (const KeyboardInfo& info : present) {
            identities.push_back(Identity(info));
        }
        // Departures go first, so a keyboard replugged under the same node names is reported as
        // leaving before its new identity arrives.
        ReportDepartures(identities);
        for (std::size_t i = 0; i < present.size(); ++i) {
            if (FindKnown(identities[i]) == known_.end()) {
                ReportArrival(present[i], std::move(identities[i]));
            }
        }
        // Wakes the reader so its next poll set includes the new nodes and drops the closed ones.
        Wake();
    }

    void ReportDepartures(const std::vector<std::vector<fs::path>>& present) {
        for (auto it = known_.begin(); it != known_.end();) {
            if (std::find(present.begin(), present.end(), it->identity) != present.end()) {
                ++it;
                continue;
            }
            // Copying the shared pointer keeps the keyboard alive past the erase, so KeyboardLeft
            // still gets a valid address.
            const std::shared_ptr<HidrawKeyboard> keyboard = it->keyboard;
            keyboard->Close();
            it = known_.erase(it);
            sink_->KeyboardLeft(keyboard.get());
        }
    }

    void ReportArrival(const KeyboardInfo& info, std::vector<fs::path> identity) {
        std::vector<hidraw::HidrawNode> nodes;
        for (const hidraw::NodeInfo& node : info.nodes) {
            // errno is cleared so that an opener failing without setting it is logged as refused
            // rather than with a stale error.
            errno = 0;
            auto fd = std::make_shared<const UniqueFd>(config_.openNode(node.devNode));
            if (fd->Valid()) {
                nodes.push_back({node, std::move(fd)});
            } else {
                NoteUnopenable(node.devNode, errno);
            }
        }
        // A keyboard none of whose nodes opens is neither reported nor remembered, so the next
        // rescan tries it again.
        if (nodes.empty()) {
            return;
        }
        auto keyboard = std::make_shared<HidrawKeyboard>(info.id, std::move(nodes));
        known_.push_back({std::move(identity), keyboard});
        sink_->KeyboardArrived(keyboard);
    }

    void NoteUnopenable(const fs::path& node, int error) {
        // Each node path is logged once for the life of the backend, however many rescans fail to
        // open it.
        if (!noted_.insert(node).second) {
            return;
        }
        std::fprintf(stderr, "tarnvel: cannot open %s: %s\n", node.c_str(),
                     error != 0 ? std::strerror(error) : "refused");
    }

    std::vector<Known>::iterator FindKnown(const std::vector<fs::path>& identity) {
        return std::find_if(known_.begin(), known_.end(),
                            [&](const Known& known) { return known.identity == identity; });
    }

    std::vector<Known>::iterator FindKnown(const HidrawKeyboard* keyboard) {
        return std::find_if(known_.begin(), known_.end(),
                            [&](const Known& known) { return known.keyboard.get() == keyboard; });
    }

    void Wake() {
        const std::uint64_t one = 1;
        // Any nonzero count makes the descriptor readable, so several Wakes before the loop runs
        // collapse into one wakeup.
        if (wake_.Valid()) {
            [[maybe_unused]] const ssize_t ignored = ::write(wake_.Get(), &one, sizeof one);
        }
    }

    void TakeWake() {
        std::uint64_t count = 0;
        // Reading an eventfd returns and resets the whole count, so one read clears every pending
        // Wake.
        [[maybe_unused]] const ssize_t ignored = ::read(wake_.Get(), &count, sizeof count);
    }

    // The wake descriptor first, then the udev monitor when there is one, then every open node;
    // returns where the nodes start.
    std::size_t BuildPollSet(std::vector<pollfd>& fds, std::vector<Watch>& watches) {
        std::lock_guard lock(mutex_);
        // The wake descriptor is always at index 0 and the monitor at index 1, which Run relies
        // on; e.g. with a monitor and three open nodes, fds has 5 entries and the nodes start at
        // 2.
        fds.assign(1, pollfd{wake_.Get(), POLLIN, 0});
        if (udev_) {
            fds.push_back({udev_->Fd(), POLLIN, 0});
        }
        watches.clear();
        for (const Known& known : known_) {
            for (std::size_t node = 0; node < known.keyboard->NodeCount(); ++node) {
                const int fd = known.keyboard->NodeFd(node);
                if (fd >= 0) {
                    fds.push_back({fd, POLLIN, 0});
                    watches.push_back({known.keyboard, node});
                }
            }
        }
        return fds.size() - watches.size();
    }

    void Run() {
        std::vector<pollfd> fds;
        std::vector<Watch> watches;
        std::vector<std::uint8_t> buffer(kMaxReportBytes);
        // No rescan pending; a plain time point keeps optimised GCC 12 free of a false
        // maybe-uninitialized warning that std::optional draws here.
        constexpr auto kNoRescan = Clock::time_point::max();
        Clock::time_point rescanAt = kNoRescan;
        while (!stopping_) {
            const std::size_t firstNode = BuildPollSet(fds, watches);
            // Without a pending rescan poll waits indefinitely; otherwise it returns by the rescan
            // time at the latest.
            if (::poll(fds.data(), fds.size(), PollTimeoutMs(rescanAt, kNoRescan)) < 0) {
                // A signal interrupting poll just rebuilds the set and polls again; any other
                // error ends the reader thread, and the known keyboards stay open until Stop.
                if (errno == EINTR) {
                    continue;
                }
                std::fprintf(stderr, "tarnvel: poll failed: %s\n", std::strerror(errno));
                return;
            }
            if (fds[0].revents != 0) {
                TakeWake();
            }
            if (stopping_) {
                return;
            }
            if (udev_ && fds[1].revents != 0 && TakeUdevEvents(fds[1].revents)) {
                // Each new plug event pushes the rescan back, so a burst of events yields one
                // rescan 250 ms after the last of them.
                rescanAt = Clock::now() + kPlugSettle;
            }
            for (std::size_t i = 0; i < watches.size(); ++i) {
                if (fds[firstNode + i].revents != 0) {
                    Service(watches[i], fds[firstNode + i].revents, buffer);
                }
            }
            if (rescanAt != kNoRescan && Clock::now() >= rescanAt) {
                rescanAt = kNoRescan;
                Rescan();
            }
        }
    }

    // True when a device came or went, or when events were lost (the socket then reports an
    // error) and anything may have changed.
    bool TakeUdevEvents(short revents) {
        const bool lost = (revents & POLLERR) != 0;
        return udev_->TakePlugEvents() || lost;
    }

    static int PollTimeoutMs(Clock::time_point rescanAt, Clock::time_point none) {
        if (rescanAt == none) {
            return -1;
        }
        // Rounded up so that poll does not return just before the rescan time and spin; e.g. 0.3
        // ms left becomes 1 ms, and a time already passed gives 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(rescanAt - Clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

    void Service(const Watch& watch, short revents, std::span<std::uint8_t> buffer) {
        std::lock_guard lock(mutex_);
        HidrawKeyboard& keyboard = *watch.keyboard;
        // The keyboard may have been removed by a rescan, or by another node's hangup, after the
        // set was built; its shared pointer is still held, so the check is by address against
        // known_.
        if (FindKnown(&keyboard) == known_.end()) {
            return;  // left while the poll was waiting
        }
        bool gone = false;
        if ((revents & POLLIN) != 0) {
            const HidrawKeyboard::ReadResult read = keyboard.ReadNode(watch.node, buffer);
            if (read.routed) {
                sink_->ReportArrived(keyboard, read.routed->collection, read.routed->report);
            }
            gone = read.status == HidrawKeyboard::ReadStatus::Gone;
        } else if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // Hangup or error without data: only this node is closed, and the keyboard is dropped
            // only once none of its nodes is open.
            keyboard.CloseNode(watch.node);
            gone = true;
        }
        // KeyboardLeft is told only when the last node goes; a keyboard with some nodes still open
        // stays known.
        if (gone && !keyboard.AnyNodeOpen()) {
            known_.erase(FindKnown(&keyboard));
            sink_->KeyboardLeft(&keyboard);
        }
    }

    HidrawConfig config_;
    std::mutex lifecycle_;  // Start and Stop
    std::mutex mutex_;      // everything below; held for every sink call, so they never overlap
    BackendSink* sink_ = nullptr;
    std::vector<Known> known_;
    std::set<fs::path> noted_;  // nodes already reported as unopenable
    UniqueFd wake_;
    std::unique_ptr<hidraw::UdevMonitor> udev_;
    std::atomic<bool> stopping_ = false;
    std::thread reader_;
};

HidrawBackend::HidrawBackend(HidrawConfig config)
    : impl_(std::make_unique<Impl>(std::move(config))) {}

HidrawBackend::~HidrawBackend() {
    Stop();
}

bool HidrawBackend::Start(BackendSink& sink) {
    return impl_->Start(sink);
}

void HidrawBackend::Stop() {
    impl_->Stop();
}

void HidrawBackend::Rescan() {
    impl_->Rescan();
}

std::unique_ptr<Backend> MakeHidrawBackend(HidrawConfig config) {
    return std::make_unique<HidrawBackend>(std::move(config));
}

}  // namespace tarnvel
