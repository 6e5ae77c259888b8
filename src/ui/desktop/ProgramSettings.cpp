/*
 * Reads and writes named text values in one registry section: the application key with "\PROFILES"
 * appended. With no store, every read gives nothing and every write is dropped.
 */
#include "ui/desktop/ProgramSettings.h"

#include <string_view>
#include <utility>

#include "platform/registry/Registry.h"

namespace orvantix::ui {
namespace {

constexpr std::string_view kProfilesSection = "\\PROFILES";
constexpr std::string_view kFlipValue = "Flip";

}  // namespace

ProgramSettings::ProgramSettings(registry::RegistryStore* store, std::string appKey)
    : store_(store), section_(std::move(appKey) + std::string(kProfilesSection)) {}

std::optional<std::string> ProgramSettings::Read(const std::string& name) const {
    if (store_ == nullptr) {
        return std::nullopt;
    }
    auto stored = store_->ReadString(section_, name);
    // A value that is missing, or not stored as text, gives nothing.
    return stored.present() ? std::optional<std::string>(std::move(stored.value)) : std::nullopt;
}

void ProgramSettings::Write(const std::string& name, const std::string& value) {
    if (store_ != nullptr) {
        store_->WriteString(section_, name, value);
    }
}

bool ProgramSettings::Flip() const {
    // Only the exact text "1" turns Flip on. A missing value, "0" or any other text reads as off.
    return Read(std::string(kFlipValue)) == "1";
}

void ProgramSettings::SetFlip(bool flip) {
    Write(std::string(kFlipValue), flip ? "1" : "0");
}

}  // namespace orvantix::ui
