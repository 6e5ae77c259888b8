#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/FrontEnd.h"

namespace orvantix::test {

// Remembers what model code showed and asked; answers questions with `answer`.
class RecordingFrontEnd final : public model::FrontEnd {
public:
    struct Message {
        std::string key;
        std::vector<text::FormatArg> args;

        // Defaulted equality lets tests compare recorded messages whole.
        bool operator==(const Message&) const = default;
    };

    using FrontEnd::ShowMessage;
    // Overriding this overload alone would hide the base class's other ShowMessage overloads; the
    // using declaration keeps them callable.
    void ShowMessage(std::string_view key, const std::vector<text::FormatArg>& args) override {
        messages.push_back({std::string(key), args});
    }
    bool AskYesNo(std::string_view key) override {
        questions.emplace_back(key);
        return answer;
    }
    void SetApplyEnabled(bool enabled) override { applyEnabled.push_back(enabled); }
    void ShowAssignments(std::int32_t profile) override { shownProfiles.push_back(profile); }
    void SlotReset(std::uint16_t slot) override { resetSlots.push_back(slot); }

    // Questions are refused unless a test sets this.
    bool answer = false;
    std::vector<Message> messages;
    std::vector<std::string> questions;
    std::vector<bool> applyEnabled;
    std::vector<std::int32_t> shownProfiles;
    std::vector<std::uint16_t> resetSlots;
};

}  // namespace orvantix::test
