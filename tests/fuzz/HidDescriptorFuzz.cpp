// Any bytes parse within bounds, into collections whose report ids are valid and listed once; a
// long item in front changes nothing, and a cut descriptor yields a prefix of the whole one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "HidDescriptor.h"

namespace {

using tarnvel::hidraw::HidCollection;
using tarnvel::hidraw::ParseReportDescriptor;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool ValidIds(const std::vector<std::uint8_t>& ids) {
    const std::set<std::uint8_t> distinct(ids.begin(), ids.end());
    return distinct.size() == ids.size() && distinct.count(0) == 0;
}

bool StartsWith(const std::vector<std::uint8_t>& all, const std::vector<std::uint8_t>& part) {
    return part.size() <= all.size() && std::equal(part.begin(), part.end(), all.begin());
}

bool IsPrefixOf(const std::vector<HidCollection>& part, const std::vector<HidCollection>& all) {
    if (part.size() > all.size()) {
        return false;
    }
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (!(part[i].usage == all[i].usage) || !StartsWith(all[i].inputIds, part[i].inputIds) ||
            !StartsWith(all[i].outputIds, part[i].outputIds) ||
            !StartsWith(all[i].featureIds, part[i].featureIds)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::vector<HidCollection> collections = ParseReportDescriptor(bytes);
    for (const HidCollection& collection : collections) {
        Require(ValidIds(collection.inputIds) && ValidIds(collection.outputIds) &&
                ValidIds(collection.featureIds));
    }

    // A long item whose data would open a collection if it were read as items.
    std::vector<std::uint8_t> withLongItem{0xFE, 0x02, 0x10, 0xA1, 0x01};
    withLongItem.insert(withLongItem.end(), bytes.begin(), bytes.end());
    Require(ParseReportDescriptor(withLongItem) == collections);

    const std::vector<std::uint8_t> half(bytes.begin(), bytes.begin() + size / 2);
    Require(IsPrefixOf(ParseReportDescriptor(half), collections));
    return 0;
}
