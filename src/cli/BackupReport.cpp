/*
 * Renders backup rows as numbered text lines or as a JSON array, numbered from 1 in list order. A
 * text line shows the local time and either what restoring would change or why the row cannot be
 * restored. JSON adds the UTC time, the file path, the difference as structured counts and the
 * problem. TakenText widens a time to milliseconds only when a neighbouring row would read the
 * same.
 */
#include "cli/BackupReport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "cli/ProfileReport.h"

namespace orvantix::cli {
namespace {

// Right-aligned in three columns: a list rarely reaches a hundred.
constexpr std::size_t kNumberWidth = 3;

// A problem takes precedence over a difference. A row with neither gives an empty text, which
// BackupsAsText leaves off the line.
std::string Described(const model::BackupRow& row, const model::TextLookup& text) {
    if (!row.problem.empty()) {
        return "cannot be restored: " + row.problem;
    }
    return row.difference ? model::DescribeDifference(*row.difference, text) : "";
}

std::string UtcText(model::BackupTime taken) {
    // The file's own name is the time in UTC; its stem without the zone letter is not ISO.
    const std::string name = model::BackupFileName(taken);
    // The name is cut after its first 'Z'. Positions 10, 13 and 16 then get the ISO date-time
    // separator and the two time separators, which relies on the fixed layout BackupFileName
    // produces.
    std::string iso = name.substr(0, name.find('Z') + 1);
    iso[10] = 'T';
    iso[13] = ':';
    iso[16] = ':';
    return iso;
}

std::string DifferenceJson(const model::BackupRow& row, const model::TextLookup& text) {
    if (!row.difference) {
        return "null";
    }
    const model::BackupDifference& d = *row.difference;
    std::string keys;
    // keysChanged holds one count per layer, joined with commas into a JSON array.
    for (std::size_t layer = 0; layer < d.keysChanged.size(); ++layer) {
        keys += (layer == 0 ? "" : ",") + std::to_string(d.keysChanged[layer]);
    }
    return "{\"keysChanged\":[" + keys + "],\"macrosAdded\":" + std::to_string(d.macrosAdded) +
           ",\"macrosRemoved\":" + std::to_string(d.macrosRemoved) +
           ",\"text\":" + JsonString(model::DescribeDifference(d, text)) + "}";
}

// The local time to the second, and with its milliseconds where a neighbour in the list has the
// same second, so that no two rows read alike.
std::string TakenText(std::span<const model::BackupRow> rows, std::size_t n) {
    const std::string text = model::BackupLocalTimeText(rows[n].backup.taken);
    const auto sameSecond = [&](std::size_t other) {
        return other < rows.size() && model::BackupLocalTimeText(rows[other].backup.taken) == text;
    };
    // The plain second is kept unless the row directly before or after shows the same text. Only
    // neighbours are compared, so equal seconds further apart in the list are not told apart.
    if (!(n > 0 && sameSecond(n - 1)) && !sameSecond(n + 1)) {
        return text;
    }
    // Only the part below one second is kept. Example: a time 123 ms past its second gives ".123".
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  rows[n].backup.taken.time_since_epoch())
                                  .count() %
                              1000;
    // ".%03d" needs five characters for values 0 to 999, plus the terminator, so eight is enough.
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
    return text + fraction;
}

}  // namespace

std::string BackupsAsText(std::span<const model::BackupRow> rows, const model::TextLookup& text) {
    std::string out;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        std::string number = std::to_string(n + 1);
        // Pads on the left to three columns: 7 becomes "  7". std::min keeps the subtraction from
        // wrapping, so numbers of four or more digits get no padding.
        number.insert(0, kNumberWidth - std::min(number.size(), kNumberWidth), ' ');
        const std::string described = Described(rows[n], text);
        out +=
            number + "  " + TakenText(rows, n) + (described.empty() ? "" : "  " + described) + "\n";
    }
    return out;
}

std::string BackupsAsJson(std::span<const model::BackupRow> rows, const model::TextLookup& text) {
    std::string out = "[";
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const model::BackupRow& row = rows[n];
        // The numbering matches the text listing, which is the numbering restore takes.
        out += std::string(n == 0 ? "" : ",") + "{\"number\":" + std::to_string(n + 1) +
               ",\"taken\":" + JsonString(UtcText(row.backup.taken)) +
               ",\"file\":" + JsonString(row.backup.file.string()) +
               ",\"difference\":" + DifferenceJson(row, text) +
               ",\"problem\":" + (row.problem.empty() ? "null" : JsonString(row.problem)) + "}";
    }
    return out + "]\n";
}

}  // namespace orvantix::cli
