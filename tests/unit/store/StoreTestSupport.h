/*
 * Test doubles and helpers for store tests. RecordingFrontEnd keeps three logs under one mutex:
 * messages flattened to text, apply-enabled states and the profiles shown. It answers every yes/no
 * question with no. Its getters return copies taken under the lock, so a test can read them while
 * other threads still report. PathsIn places both the installation and the user data inside a
 * TempDir. ReadBytes and WriteBytes move raw file bytes through the atomic file functions.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/AppPaths.h"
#include "model/FrontEnd.h"
#include "platform/fs/AtomicFile.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::model::test {

using Bytes = std::vector<std::uint8_t>;

// What the store showed the user, as "KEY" or "KEY argument".
class RecordingFrontEnd final : public FrontEnd {
public:
    using FrontEnd::ShowMessage;
    // Any argument that is not a string_view is read as an int64; for example, key "KEY" with
    // arguments {"a", 3} is stored as "KEY a 3".
    void ShowMessage(std::string_view key, const std::vector<text::FormatArg>& args) override {
        std::string line(key);
        for (const text::FormatArg& arg : args) {
            line += ' ';
            line += std::holds_alternative<std::string_view>(arg)
                        ? std::string(std::get<std::string_view>(arg))
                        : std::to_string(std::get<std::int64_t>(arg));
        }
        // Only the append is locked; the line is built before the lock is taken.
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(line));
    }
    // Always no, so any question the store asks takes its declining branch.
    bool AskYesNo(std::string_view) override { return false; }
    void SetApplyEnabled(bool enabled) override {
        std::lock_guard lock(mutex_);
        applyStates_.push_back(enabled);
    }
    void ShowAssignments(std::int32_t profile) override {
        std::lock_guard lock(mutex_);
        shownProfiles_.push_back(profile);
    }
    void SlotReset(std::uint16_t) override {}

    // A copy taken under the lock, so later calls do not change what the caller holds.
    std::vector<std::string> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<bool> ApplyStates() const {
        std::lock_guard lock(mutex_);
        return applyStates_;
    }
    std::vector<std::int32_t> ShownProfiles() const {
        std::lock_guard lock(mutex_);
        return shownProfiles_;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    std::vector<bool> applyStates_;
    std::vector<std::int32_t> shownProfiles_;
};

// Installation beside a made-up executable, the user's data below the test's folder.
inline app::AppPaths PathsIn(const orvantix::test::TempDir& dir) {
    // The executable path is only a name inside the temp folder, and the user data root is set
    // apart from it afterwards.
    app::AppPaths paths = app::AppPaths::ForExecutable(dir / "install" / "orvantix");
    paths.SetUserDataRoot(dir / "data");
    return paths;
}

inline Bytes ReadBytes(const std::filesystem::path& file) {
    // A missing or unreadable file reads as no bytes, the same as an empty file.
    const std::string text = fs::ReadWholeFile(file).value_or("");
    return Bytes(text.begin(), text.end());
}

inline bool WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    return fs::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end()));
}

}  // namespace orvantix::model::test
