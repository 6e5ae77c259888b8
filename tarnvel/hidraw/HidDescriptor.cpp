/*
 * Parses a HID report descriptor item by item and keeps only what report routing needs. ReadItem
 * decodes one short or long item with bounds checks, and ParseReportDescriptor feeds each short
 * item to DescriptorParser. The parser tracks the global usage page and report id (with push and
 * pop), the first local usage before each main item, and the collection nesting depth. Each
 * application collection opened while no recorded one is open becomes a HidCollection. It holds
 * the resolved usage and the distinct input, output and feature report ids declared inside it.
 */
#include "HidDescriptor.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tarnvel::hidraw {
namespace {

enum class ItemType : std::uint8_t { Main = 0, Global = 1, Local = 2, Reserved = 3 };

namespace main_tag {
constexpr std::uint8_t kInput = 0x8;
constexpr std::uint8_t kOutput = 0x9;
constexpr std::uint8_t kCollection = 0xA;
constexpr std::uint8_t kFeature = 0xB;
constexpr std::uint8_t kEndCollection = 0xC;
}  // namespace main_tag

namespace global_tag {
constexpr std::uint8_t kUsagePage = 0x0;
constexpr std::uint8_t kReportId = 0x8;
constexpr std::uint8_t kPush = 0xA;
constexpr std::uint8_t kPop = 0xB;
}  // namespace global_tag

namespace local_tag {
constexpr std::uint8_t kUsage = 0x0;
}

constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::size_t kLongItemHeader = 3;  // prefix, data size, tag
constexpr std::array<std::size_t, 4> kShortItemSizes{0, 1, 2, 4};
constexpr std::uint32_t kApplicationCollection = 0x01;
// A usage item of four bytes names its page in the high half.
constexpr std::size_t kExtendedUsageSize = 4;

struct Item {
    ItemType type = ItemType::Reserved;
    std::uint8_t tag = 0;
    std::uint32_t data = 0;
    std::size_t dataSize = 0;
    bool isLong = false;
    std::size_t end = 0;  // offset of the next item
};

// The caller keeps offset below bytes.size(), so reading the prefix is in range, and bytes.size()
// - offset is at least 1, so the subtractions below cannot underflow.
std::optional<Item> ReadItem(std::span<const std::uint8_t> bytes, std::size_t offset) {
    const std::uint8_t prefix = bytes[offset];
    Item item;
    // Long items are only sized so they can be skipped; their type, tag and data stay at the
    // defaults.
    if (prefix == kLongItemPrefix) {
        if (bytes.size() - offset < kLongItemHeader) {
            return std::nullopt;
        }
        item.isLong = true;
        item.dataSize = bytes[offset + 1];
        item.end = offset + kLongItemHeader + item.dataSize;
        if (item.end > bytes.size()) {
            return std::nullopt;
        }
        return item;
    }
    // In a short item prefix, bits 0-1 give the size code (3 means four bytes), bits 2-3 the type
    // and bits 4-7 the tag; e.g. 0x85 gives size code 1 (one byte), type 1 (Global) and tag 8
    // (Report ID).
    item.dataSize = kShortItemSizes[prefix & 0x03];
    item.type = static_cast<ItemType>((prefix >> 2) & 0x03);
    item.tag = prefix >> 4;
    if (bytes.size() - offset - 1 < item.dataSize) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < item.dataSize; ++i) {
        // Data is little-endian: the bytes 0x34 0x12 give 0x1234.
        item.data |= static_cast<std::uint32_t>(bytes[offset + 1 + i]) << (8 * i);
    }
    item.end = offset + 1 + item.dataSize;
    return item;
}

void AddUnique(std::vector<std::uint8_t>& ids, std::uint8_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    }
}

class DescriptorParser {
public:
    void Take(const Item& item) {
        switch (item.type) {
            case ItemType::Main:
                TakeMain(item);
                break;
            case ItemType::Global:
                TakeGlobal(item);
                break;
            case ItemType::Local:
                TakeLocal(item);
                break;
            case ItemType::Reserved:
                break;
        }
    }

    // Rvalue-qualified, so the collections are moved out once the parser is finished.
    std::vector<HidCollection> Result() && { return std::move(collections_); }

private:
    struct GlobalState {
        std::uint16_t usagePage = 0;
        std::uint8_t reportId = 0;  // 0: reports carry no id
    };
    struct PendingUsage {
        std::uint32_t value = 0;
        bool extended = false;
    };

    void TakeMain(const Item& item) {
        switch (item.tag) {
            case main_tag::kCollection:
                OpenCollection(item.data);
                break;
            case main_tag::kEndCollection:
                CloseCollection();
                break;
            case main_tag::kInput:
                AddReport(&HidCollection::inputIds);
                break;
            case main_tag::kOutput:
                AddReport(&HidCollection::outputIds);
                break;
            case main_tag::kFeature:
                AddReport(&HidCollection::featureIds);
                break;
            default:
                break;
        }
        // Cleared after every main item, including ones with other tags, so a usage never carries
        // over to a later collection.
        usage_.reset();  // local state lasts until the next main item
    }

    void TakeGlobal(const Item& item) {
        switch (item.tag) {
            case global_tag::kUsagePage:
                global_.usagePage = static_cast<std::uint16_t>(item.data);
                break;
            case global_tag::kReportId:
                // Zero and values beyond one byte are no valid report id: keep the one before.
                if (item.data >= 1 && item.data <= 0xFF) {
                    global_.reportId = static_cast<std::uint8_t>(item.data);
                }
                break;
            case global_tag::kPush:
                // Push saves both the page and the report id; a Pop with nothing pushed is
                // ignored.
                pushed_.push_back(global_);
                break;
            case global_tag::kPop:
                if (!pushed_.empty()) {
                    global_ = pushed_.back();
                    pushed_.pop_back();
                }
                break;
            default:
                break;
        }
    }

    void TakeLocal(const Item& item) {
        // Only the first usage names a collection.
        if (item.tag == local_tag::kUsage && !usage_) {
            // A four-byte usage carries its own page in the upper 16 bits; e.g. 0x000C0001 splits
            // into page 0x000C and usage 0x0001.
            usage_ = PendingUsage{item.data, item.dataSize == kExtendedUsageSize};
        }
    }

    // A short usage takes the page in effect at the main item that uses it.
    Usage ResolveUsage() const {
        if (!usage_) {
            // A collection declared without a usage gets the current page and usage 0.
            return {global_.usagePage, 0};
        }
        if (usage_->extended) {
            return {static_cast<std::uint16_t>(usage_->value >> 16),
                    static_cast<std::uint16_t>(usage_->value & 0xFFFF)};
        }
        return {global_.usagePage, static_cast<std::uint16_t>(usage_->value & 0xFFFF)};
    }

    void OpenCollection(std::uint32_t kind) {
        ++depth_;
        // An application collection is recorded only while no recorded one is open; collections
        // inside it, of any kind, just raise depth_.
        if (kind == kApplicationCollection && applicationDepth_ == 0) {
            collections_.push_back(HidCollection{ResolveUsage(), {}, {}, {}});
            applicationDepth_ = depth_;
        }
    }

    void CloseCollection() {
        // An unmatched End Collection is ignored, so depth_ cannot wrap below zero.
        if (depth_ == 0) {
            return;
        }
        if (depth_ == applicationDepth_) {
            applicationDepth_ = 0;
        }
        --depth_;
    }

    void AddReport(std::vector<std::uint8_t> HidCollection::*ids) {
        // Reports outside a recorded collection, or with no report id declared yet, add nothing,
        // so a collection whose reports carry no id ends with all three lists empty.
        if (applicationDepth_ != 0 && global_.reportId != 0) {
            AddUnique(collections_.back().*ids, global_.reportId);
        }
    }

    GlobalState global_;
    std::vector<GlobalState> pushed_;
    std::optional<PendingUsage> usage_;
    std::size_t depth_ = 0;
    std::size_t applicationDepth_ = 0;  // 0: outside every application collection
    std::vector<HidCollection> collections_;
};

}  // namespace

bool HidCollection::Numbered() const {
    return !inputIds.empty() || !outputIds.empty() || !featureIds.empty();
}

std::vector<HidCollection> ParseReportDescriptor(std::span<const std::uint8_t> descriptor) {
    DescriptorParser parser;
    std::size_t offset = 0;
    while (offset < descriptor.size()) {
        const std::optional<Item> item = ReadItem(descriptor, offset);
        if (!item) {
            break;
        }
        if (!item->isLong) {
            parser.Take(*item);
        }
        offset = item->end;
    }
    return std::move(parser).Result();
}

}  // namespace tarnvel::hidraw
