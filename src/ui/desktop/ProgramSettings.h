#pragma once

#include <optional>
#include <string>

namespace orvantix::registry {
class RegistryStore;
}

namespace orvantix::ui {

// The program's "PROFILES" settings: "Flip", the record-delay option and what the editors keep.
// Nothing is remembered when the settings could not be opened.
class ProgramSettings {
public:
    ProgramSettings(registry::RegistryStore* store, std::string appKey);

    // Nothing when missing or not stored as text.
    std::optional<std::string> Read(const std::string& name) const;
    void Write(const std::string& name, const std::string& value);

    bool Flip() const;
    void SetFlip(bool flip);

private:
    registry::RegistryStore* store_;
    const std::string section_;
};

}  // namespace orvantix::ui
