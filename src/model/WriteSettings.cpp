/*
 * Reads the VerifyWrites DWORD below the program's SETTINGS key; only a stored 0 turns the check
 * of writes off.
 */
#include "model/WriteSettings.h"

#include <string>

#include "platform/paths/AppPaths.h"
#include "platform/registry/Registry.h"

namespace orvantix::model {

bool VerifyWritesSetting(const registry::RegistryStore& registry) {
    const auto verify = registry.ReadDword(
        paths::AppProfileKey() + std::string(kWriteSettingsSection), kVerifyWritesValue);
    return !verify.present() || verify.value != 0;
}

}  // namespace orvantix::model
