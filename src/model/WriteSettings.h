#pragma once

#include <string_view>

namespace orvantix::registry {
class RegistryStore;
}

// The user's choices about writes to the keyboard, kept in the program's registry area.
namespace orvantix::model {

// Below paths::AppProfileKey(): "SETTINGS", DWORD "VerifyWrites"; 0 turns the check of writes
// off, any other value or none leaves it on.
inline constexpr std::string_view kWriteSettingsSection = "\\SETTINGS";
inline constexpr std::string_view kVerifyWritesValue = "VerifyWrites";

bool VerifyWritesSetting(const registry::RegistryStore& registry);

}  // namespace orvantix::model
