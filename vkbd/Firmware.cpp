/*
 * Answers the keyboard's control reports against an in-memory FirmwareMemory. A report is checked
 * for size, id and checksum. Its command byte is then looked up in a rule table that names a
 * memory area and says whether the command reads, writes or only gets a status, and its offset and
 * length become a span of that area. Reads copy bytes into the answer; writes copy the payload in.
 * Every change to memory bumps the generation through Changed(), which holders compare to decide
 * when to Save, and Load replaces the memory only after the file decodes.
 */
#include "vkbd/Firmware.h"

#include <algorithm>
#include <optional>

#include "platform/fs/AtomicFile.h"
#include "vkbd/MemoryImage.h"

namespace orvantix::vkbd {
namespace {

// Brightness is byte 1 of each profile's parameter record and cycles through 0..4.
constexpr std::size_t kBrightnessByte = 1;
constexpr std::uint8_t kBrightnessSteps = 5;

enum class Area : std::uint8_t {
    None,
    Info,
    Parameters,
    KeyTables,
    DefaultKeyTable,
    Macros,
    ColourPages
};
enum class Access : std::uint8_t { StatusOnly, Read, Write };

struct CommandRule {
    Command command;
    Area area;
    Access access;
};

// Any command byte not listed, including those between the listed values, gets
// kStatusUnknownCommand. The default key table has only a read rule, so no report can change it.
constexpr std::array<CommandRule, 12> kCommandRules{{
    {Command::BeginUpdate, Area::None, Access::StatusOnly},
    {Command::EndUpdate, Area::None, Access::StatusOnly},
    {Command::ReadInfo, Area::Info, Access::Read},
    {Command::WriteInfo, Area::Info, Access::Write},
    {Command::ReadParameters, Area::Parameters, Access::Read},
    {Command::WriteParameters, Area::Parameters, Access::Write},
    {Command::ReadKeyTable, Area::KeyTables, Access::Read},
    {Command::WriteKeyTable, Area::KeyTables, Access::Write},
    {Command::ReadMacros, Area::Macros, Access::Read},
    {Command::WriteMacros, Area::Macros, Access::Write},
    {Command::ReadDefaultKeyTable, Area::DefaultKeyTable, Access::Read},
    {Command::WriteKeyColours, Area::ColourPages, Access::Write},
}};

const CommandRule* FindRule(std::uint8_t command) {
    const auto* rule = std::find_if(
        kCommandRules.begin(), kCommandRules.end(),
        [&](const CommandRule& r) { return static_cast<std::uint8_t>(r.command) == command; });
    return rule == kCommandRules.end() ? nullptr : rule;
}

// Key tables and colour pages hold several banks, and the offset picks the bank; every other area
// is one flat bank 0.
bool IsBanked(Area area) {
    return area == Area::KeyTables || area == Area::ColourPages;
}

// Bank `bank` of an area; flat areas have only bank 0. Nullopt past the last bank.
template <class Banks>
std::optional<std::span<std::uint8_t>> BankOf(Banks& banks, std::size_t bank) {
    // With three key tables, bank 3 gives nullopt and the request is answered kStatusBadRequest.
    if (bank >= banks.size()) {
        return std::nullopt;
    }
    return std::span<std::uint8_t>(banks[bank]);
}

std::optional<std::span<std::uint8_t>> AreaBank(FirmwareMemory& memory, Area area,
                                                std::size_t bank) {
    if (area == Area::KeyTables) {
        return BankOf(memory.keyTables, bank);
    }
    if (area == Area::ColourPages) {
        return BankOf(memory.colourPages, bank);
    }
    if (bank != 0) {
        return std::nullopt;
    }
    switch (area) {
        case Area::Info:
            return std::span<std::uint8_t>(memory.info);
        case Area::Parameters:
            return std::span<std::uint8_t>(memory.parameters);
        case Area::DefaultKeyTable:
            return std::span<std::uint8_t>(memory.defaultKeyTable);
        case Area::Macros:
            return std::span<std::uint8_t>(memory.macros);
        // Area::None maps to an empty span, so status-only commands pass Locate only with offset 0
        // and length 0.
        default:
            return std::span<std::uint8_t>();
    }
}

// The bytes a request addresses, or nullopt when they do not lie inside the area. The
// information block moves only whole.
std::optional<std::span<std::uint8_t>> Locate(FirmwareMemory& memory, Area area, std::size_t offset,
                                              std::size_t length) {
    // For banked areas, offset 2 * kBankStride + 10 addresses byte 10 of bank 2. Flat areas use
    // the offset as is.
    const std::size_t bank = IsBanked(area) ? offset / kBankStride : 0;
    const std::size_t position = IsBanked(area) ? offset % kBankStride : offset;
    const auto bytes = AreaBank(memory, area, bank);
    // Refuses any range that runs past the end of the bank; a zero length ending exactly at the
    // end is still allowed.
    if (!bytes || position + length > bytes->size()) {
        return std::nullopt;
    }
    // The information block must be addressed exactly from byte 0 with kInfoSize bytes.
    if (area == Area::Info && (position != 0 || length != kInfoSize)) {
        return std::nullopt;
    }
    return bytes->subspan(position, length);
}

bool SumMatches(std::span<const std::uint8_t> report) {
    // The stated sum is stored little-endian in two report bytes and must equal ReportSum of the
    // same report.
    const std::uint16_t stated = static_cast<std::uint16_t>(report[report_byte::kSumLow] |
                                                            (report[report_byte::kSumHigh] << 8));
    return stated == ReportSum(report);
}

}  // namespace

Firmware::Firmware() : memory_(FactoryMemory()) {}

Report Firmware::HandleControl(std::span<const std::uint8_t> report) {
    // A wrong size, id or checksum answers kStatusBadRequest before the command is even looked up.
    if (report.size() != kReportSize || report[report_byte::kId] != kReportId ||
        !SumMatches(report)) {
        return StatusAnswer(report, kStatusBadRequest);
    }
    return Execute(report);
}

Report Firmware::Execute(std::span<const std::uint8_t> request) {
    const CommandRule* rule = FindRule(request[report_byte::kCommand]);
    if (rule == nullptr) {
        return StatusAnswer(request, kStatusUnknownCommand);
    }
    const std::size_t length = request[report_byte::kLength];
    // The offset is 16-bit little-endian: low byte 0x10 and high byte 0x01 give 0x0110 = 272.
    const std::size_t offset =
        request[report_byte::kOffsetLow] | (request[report_byte::kOffsetHigh] << 8);
    // Lengths above kMaxPayload are refused before Locate, so the payload span never exceeds
    // kMaxPayload bytes.
    const auto area =
        length <= kMaxPayload ? Locate(memory_, rule->area, offset, length) : std::nullopt;
    if (!area) {
        return StatusAnswer(request, kStatusBadRequest);
    }
    const auto payload = request.subspan(report_byte::kPayload, length);
    if (rule->access == Access::Write) {
        return StatusAnswer(request, Write(request[report_byte::kCommand], *area, payload));
    }
    // Status-only commands return this answer as it is. Reads also get the area's bytes, and
    // SealReport is run again on the filled answer.
    Report answer = StatusAnswer(request, kStatusOk);
    if (rule->access == Access::Read) {
        std::copy(area->begin(), area->end(), answer.begin() + report_byte::kPayload);
        SealReport(answer);
    }
    return answer;
}

std::uint8_t Firmware::Write(std::uint8_t command, std::span<std::uint8_t> area,
                             std::span<const std::uint8_t> data) {
    // Every payload byte except the active profile is ignored. A profile at or above kProfiles is
    // answered kStatusBadRequest.
    if (command == static_cast<std::uint8_t>(Command::WriteInfo)) {
        // Version, capacity and effect list belong to the firmware; only the profile is taken.
        return SetActiveProfile(data[info_byte::kActiveProfile]) ? kStatusOk : kStatusBadRequest;
    }
    // Writing bytes identical to what is stored is not a change, so the generation, and with it
    // the need to save, stays the same.
    if (!std::equal(data.begin(), data.end(), area.begin())) {
        std::copy(data.begin(), data.end(), area.begin());
        Changed();
    }
    return kStatusOk;
}

void Firmware::HandleStatus(std::span<const std::uint8_t> bytes) {
    // Only the latest status bytes are kept, replacing the previous ones.
    lastStatus_.assign(bytes.begin(), bytes.end());
}

std::uint16_t Firmware::FirmwareVersion() const {
    return static_cast<std::uint16_t>(memory_.info[info_byte::kVersionLow] |
                                      (memory_.info[info_byte::kVersionHigh] << 8));
}

void Firmware::SetFirmwareVersion(std::uint16_t version) {
    memory_.info[info_byte::kVersionLow] = static_cast<std::uint8_t>(version & 0xFF);
    memory_.info[info_byte::kVersionHigh] = static_cast<std::uint8_t>(version >> 8);
    Changed();
}

bool Firmware::SetKeyTable(std::size_t block, const KeyTable& table) {
    if (block >= memory_.keyTables.size()) {
        return false;
    }
    memory_.keyTables[block] = table;
    Changed();
    return true;
}

// An out-of-range profile changes nothing. Setting the profile that is already active leaves the
// generation alone.
bool Firmware::SetActiveProfile(std::uint8_t profile) {
    if (profile >= kProfiles) {
        return false;
    }
    if (memory_.info[info_byte::kActiveProfile] != profile) {
        memory_.info[info_byte::kActiveProfile] = profile;
        Changed();
    }
    return true;
}

void Firmware::SetMacroCapacity(std::uint8_t units) {
    memory_.info[info_byte::kMacroUnits] = units;
    // resize keeps the first units * kMacroUnit bytes and zero-fills any growth; the info byte
    // records the unit count.
    memory_.macros.resize(std::size_t{units} * kMacroUnit, 0);
    Changed();
}

bool Firmware::SetEffectList(std::span<const std::uint8_t> codes) {
    if (codes.size() > kEffectListSize) {
        return false;
    }
    // The list runs from kEffectList to the end of the info block. It is cleared before the copy
    // so codes from a longer earlier list do not remain. Changed() is called even when the list is
    // the same.
    const auto list = memory_.info.begin() + info_byte::kEffectList;
    std::fill(list, memory_.info.end(), 0);
    std::copy(codes.begin(), codes.end(), list);
    Changed();
    return true;
}

std::uint8_t Firmware::ChangeSettingOnKeyboard() {
    // The byte lies at the active profile times kRecordSize plus kBrightnessByte, the same place
    // the console's setting command reads.
    std::uint8_t& brightness = memory_.parameters[ActiveProfile() * kRecordSize + kBrightnessByte];
    // With five steps, 2 becomes 3 and 4 wraps to 0.
    brightness = static_cast<std::uint8_t>((brightness + 1) % kBrightnessSteps);
    Changed();
    return brightness;
}

bool Firmware::Save(const std::filesystem::path& file) const {
    return fs::WriteFileAtomically(file, EncodeMemory(memory_));
}

bool Firmware::Load(const std::filesystem::path& file) {
    // A missing or unreadable file and a failed decode both return before memory_ is touched.
    const auto bytes = fs::ReadWholeFile(file);
    if (!bytes) {
        return false;
    }
    auto memory = DecodeMemory(*bytes);
    if (!memory) {
        return false;
    }
    // Replacing the memory always counts as a change, even if the contents are the same, so
    // holders see a new generation.
    memory_ = std::move(*memory);
    Changed();
    return true;
}

std::string Firmware::Dump() const {
    return DumpMemory(memory_, lastStatus_);
}

}  // namespace orvantix::vkbd
