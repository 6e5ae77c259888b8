/*
 * Routes input reports read from hidraw nodes to the collection that declares their report id,
 * frames output reports for write(), and builds one keyboard over a fixed list of nodes. The mutex
 * guards only the nodes' descriptors. Writes and feature requests copy the shared descriptor under
 * the lock in TargetFor and then do the slow system call outside it. The reader thread uses NodeFd
 * and ReadNode by node index, and ReadNode closes a node once the node reports end of file or an
 * error. A closed node stays in the list, so a later write to it answers Gone rather than Refused.
 */
#include "HidrawKeyboard.h"

#include <errno.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace tarnvel::hidraw {
namespace {

// The vendor collection's report layout counts its report id as byte 0.
constexpr std::uint16_t kWholeReportPage = vwire::kControlUsage.page;
// hidraw's stand-in for the id of a report on a device without report ids.
constexpr std::uint8_t kNoReportId = 0;

// A node uses report ids as soon as any one of its collections is Numbered(). Routing input and
// framing output both depend on this.
bool AnyNumbered(std::span<const HidCollection> collections) {
    return std::any_of(collections.begin(), collections.end(),
                       [](const HidCollection& c) { return c.Numbered(); });
}

bool Declares(const HidrawNode& node, Usage collection) {
    const auto& collections = node.info.collections;
    return std::any_of(collections.begin(), collections.end(),
                       [&](const HidCollection& c) { return c.usage == collection; });
}

}  // namespace

std::optional<RoutedReport> RouteInput(std::span<const HidCollection> collections,
                                       std::span<const std::uint8_t> raw) {
    // An empty read has no id byte to look at, and a node with no collections has nothing to route
    // to.
    if (raw.empty() || collections.empty()) {
        return std::nullopt;
    }
    // Without report ids, every report belongs to the first collection and passes through
    // unchanged.
    if (!AnyNumbered(collections)) {
        return RoutedReport{collections.front().usage, raw};
    }
    // The first collection that lists the id wins. Example: raw {3, a, b} with a collection
    // listing id 3 gives {a, b}, or all three bytes when that collection is on kWholeReportPage.
    const std::uint8_t id = raw.front();
    for (const HidCollection& collection : collections) {
        const auto& ids = collection.inputIds;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            const bool whole = collection.usage.page == kWholeReportPage;
            return RoutedReport{collection.usage, whole ? raw : raw.subspan(1)};
        }
    }
    // An undeclared id gives nothing, which ReadNode passes on as a Report with no routed bytes.
    return std::nullopt;
}

std::vector<std::uint8_t> OutputBytes(std::span<const HidCollection> collections,
                                      std::span<const std::uint8_t> report) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(report.size() + 1);
    // Example: the report {r0, r1} on a node without ids becomes {0, r0, r1}. On a node with ids,
    // byte 0 of the report must already be the id.
    if (!AnyNumbered(collections)) {
        bytes.push_back(kNoReportId);
    }
    bytes.insert(bytes.end(), report.begin(), report.end());
    return bytes;
}

HidrawKeyboard::HidrawKeyboard(HidId id, std::vector<HidrawNode> nodes)
    : id_(id), nodes_(std::move(nodes)) {}

const HidrawNode* HidrawKeyboard::NodeWith(Usage collection) const {
    const HidrawNode* closed = nullptr;
    for (const HidrawNode& node : nodes_) {
        if (Declares(node, collection)) {
            if (node.fd) {
                return &node;
            }
            // If no declaring node is open, the first declaring node is kept even though it is
            // closed. Write can then tell "declared but hung up" (Gone) from "not declared"
            // (Refused).
            closed = closed != nullptr ? closed : &node;
        }
    }
    return closed;
}

bool HidrawKeyboard::HasCollection(Usage collection) const {
    std::lock_guard lock(mutex_);
    const HidrawNode* node = NodeWith(collection);
    return node != nullptr && node->fd != nullptr;
}

std::optional<HidrawKeyboard::Target> HidrawKeyboard::TargetFor(Usage collection) const {
    std::lock_guard lock(mutex_);
    const HidrawNode* node = NodeWith(collection);
    if (node == nullptr) {
        return std::nullopt;
    }
    // Copying the shared_ptr keeps the descriptor alive through a Close that runs during the
    // write. The collections pointer stays valid because the node list never changes.
    return Target{node->fd, &node->info.collections};
}

WriteResult HidrawKeyboard::Write(Usage collection, std::span<const std::uint8_t> report) {
    const std::optional<Target> target = TargetFor(collection);
    // An empty report is refused before the node's state is checked.
    if (!target || report.empty()) {
        return WriteResult::Refused;
    }
    if (!target->fd) {
        return WriteResult::Gone;  // its node hung up
    }
    const std::vector<std::uint8_t> bytes = OutputBytes(*target->collections, report);
    ssize_t written = 0;
    // Retried only when a signal interrupted the call. A short write falls through to Refused.
    do {
        written = ::write(target->fd->Get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(bytes.size())) {
        return WriteResult::Taken;
    }
    return written < 0 && GoneError(errno) ? WriteResult::Gone : WriteResult::Refused;
}

// Byte 0 is the report id as given, 0 on a node without ids: feature requests carry it either
// way.
bool HidrawKeyboard::SetFeature(Usage collection, std::span<const std::uint8_t> report) {
    const std::optional<Target> target = TargetFor(collection);
    if (!target || !target->fd || report.empty()) {
        return false;
    }
    // The whole report, id byte included, sets the size encoded in the ioctl request.
    std::vector<std::uint8_t> bytes(report.begin(), report.end());
    return ::ioctl(target->fd->Get(), HIDIOCSFEATURE(bytes.size()), bytes.data()) >= 0;
}

int HidrawKeyboard::NodeFd(std::size_t node) const {
    std::lock_guard lock(mutex_);
    // at() throws std::out_of_range for an index at or past NodeCount().
    const auto& fd = nodes_.at(node).fd;
    return fd ? fd->Get() : -1;
}

HidrawKeyboard::ReadResult HidrawKeyboard::ReadNode(std::size_t node,
                                                    std::span<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    HidrawNode& source = nodes_.at(node);
    if (!source.fd) {
        return {};
    }
    // This read runs while holding the lock, so other callers wait until it returns.
    const ssize_t got = ::read(source.fd->Get(), buffer.data(), buffer.size());
    // Nothing to read right now: the result is Nothing and the node stays open.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return {};
    }
    // End of file (0) or any other error closes the node. A write already holding the descriptor
    // keeps it until that write finishes.
    if (got <= 0) {
        source.fd.reset();
        return {ReadStatus::Gone, std::nullopt};
    }
    // The routed span points into the caller's buffer and is valid only as long as that buffer is.
    const auto raw = std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(got));
    return {ReadStatus::Report, RouteInput(source.info.collections, raw)};
}

void HidrawKeyboard::CloseNode(std::size_t node) {
    std::lock_guard lock(mutex_);
    nodes_.at(node).fd.reset();
}

bool HidrawKeyboard::AnyNodeOpen() const {
    std::lock_guard lock(mutex_);
    return std::any_of(nodes_.begin(), nodes_.end(),
                       [](const HidrawNode& node) { return node.fd != nullptr; });
}

void HidrawKeyboard::Close() {
    std::lock_guard lock(mutex_);
    for (HidrawNode& node : nodes_) {
        node.fd.reset();
    }
}

}  // namespace tarnvel::hidraw
