/*
 * A FrontEnd test double with no locking that records each call, in call order, in a public
 * vector. Message arguments are copied into owned strings and numbers. It also records questions
 * asked, apply-enabled states, profiles shown and slots reset. AskYesNo returns the public
 * `answer`, which is false until a test sets it. MessageLines renders the recorded messages as
 * text lines for comparisons.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/FrontEnd.h"

namespace orvantix::test {

// Remembers what model code showed and asked; answers questions with `answer`.
class RecordingFrontEnd final : public model::FrontEnd {
public:
    // Arguments are kept as values: a text argument only lives as long as the call.
    using Arg = std::variant<std::int64_t, std::string>;
    struct Message {
        std::string key;
        std::vector<Arg> args;

        // Defaulted equality lets a test compare whole messages, key and arguments alike.
        bool operator==(const Message&) const = default;
    };

    using FrontEnd::ShowMessage;
    void ShowMessage(std::string_view key, const std::vector<text::FormatArg>& args) override {
        Message message{std::string(key), {}};
        for (const text::FormatArg& arg : args) {
            // Numbers are kept as numbers; anything else is read as a string_view and copied
            // before the caller's text goes away.
            if (const auto* number = std::get_if<std::int64_t>(&arg)) {
                message.args.emplace_back(*number);
            } else {
                message.args.emplace_back(std::string(std::get<std::string_view>(arg)));
            }
        }
        messages.push_back(std::move(message));
    }
    bool AskYesNo(std::string_view key) override {
        // The key is recorded before answering, so a test can check what was asked even when the
        // answer is no.
        questions.emplace_back(key);
        return answer;
    }
    void SetApplyEnabled(bool enabled) override { applyEnabled.push_back(enabled); }
    void ShowAssignments(std::int32_t profile) override { shownProfiles.push_back(profile); }
    void SlotReset(std::uint16_t slot) override { resetSlots.push_back(slot); }

    // Each message as "KEY" or "KEY argument ...".
    std::vector<std::string> MessageLines() const {
        std::vector<std::string> lines;
        for (const Message& message : messages) {
            std::string line = message.key;
            for (const Arg& arg : message.args) {
                line += ' ';
                // For example, a message with key "KEY" and arguments {7, "x"} becomes "KEY 7 x".
                line += std::holds_alternative<std::string>(arg)
                            ? std::get<std::string>(arg)
                            : std::to_string(std::get<std::int64_t>(arg));
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

    // Returned by every AskYesNo until the test changes it.
    bool answer = false;
    std::vector<Message> messages;
    std::vector<std::string> questions;
    std::vector<bool> applyEnabled;
    std::vector<std::int32_t> shownProfiles;
    std::vector<std::uint16_t> resetSlots;
};

}  // namespace orvantix::test
