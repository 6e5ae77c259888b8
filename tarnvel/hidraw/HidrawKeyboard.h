#pragma once
// One keyboard made of the hidraw nodes of one physical device.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "../src/Backend.h"
#include "SysfsScan.h"
#include "platform/fs/UniqueFd.h"

namespace tarnvel::hidraw {

using orvantix::fs::UniqueFd;

struct HidrawNode {
    NodeInfo info;
    // Shared with writes in progress: a write may block for a whole USB transfer, so it runs
    // outside the lock, and closing the node then takes effect when the write is done.
    std::shared_ptr<const UniqueFd> fd;
};

struct RoutedReport {
    Usage collection;
    std::span<const std::uint8_t> report;  // as the sink receives it
};

// The collection an input report read from a node with these collections belongs to, and its
// bytes without the report id, except for the vendor collection whose 64-byte layout starts
// with it. Nothing when the report id is not declared for input.
std::optional<RoutedReport> RouteInput(std::span<const HidCollection> collections,
                                       std::span<const std::uint8_t> raw);

// The bytes to write() for `report`: unchanged on a node with report ids, otherwise behind the
// zero byte that hidraw expects in place of an id.
std::vector<std::uint8_t> OutputBytes(std::span<const HidCollection> collections,
                                      std::span<const std::uint8_t> report);

class HidrawKeyboard final : public Keyboard {
public:
    HidrawKeyboard(HidId id, std::vector<HidrawNode> nodes);

    std::uint16_t VendorId() const override { return id_.vendor; }
    std::uint16_t ProductId() const override { return id_.product; }
    bool HasCollection(Usage collection) const override;
    WriteResult Write(Usage collection, std::span<const std::uint8_t> report) override;
    bool SetFeature(Usage collection, std::span<const std::uint8_t> report) override;

    // The reader's side. Node indices stay valid for the keyboard's life.
    std::size_t NodeCount() const { return nodes_.size(); }
    int NodeFd(std::size_t node) const;  // -1 once closed
    enum class ReadStatus { Report, Nothing, Gone };
    struct ReadResult {
        ReadStatus status = ReadStatus::Nothing;
        std::optional<RoutedReport> routed;  // with Report: nothing for an undeclared id
    };
    // Reads one report from `node` into `buffer`; closes the node when it is gone.
    ReadResult ReadNode(std::size_t node, std::span<std::uint8_t> buffer);
    void CloseNode(std::size_t node);
    bool AnyNodeOpen() const;
    void Close();

private:
    // The node that declares `collection`, an open one first; nullptr when there is none.
    const HidrawNode* NodeWith(Usage collection) const;
    struct Target {
        std::shared_ptr<const UniqueFd> fd;             // null once the node is closed
        const std::vector<HidCollection>* collections;  // fixed for the keyboard's life
    };
    // What a write to `collection` needs, taken under the lock so the write can run outside it.
    std::optional<Target> TargetFor(Usage collection) const;

    const HidId id_;
    mutable std::mutex mutex_;  // guards the nodes' descriptors; the node list never changes
    std::vector<HidrawNode> nodes_;
};

}  // namespace tarnvel::hidraw
