#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "model/KeyAssignment.h"
#include "model/Macro.h"

// The in-memory form of one profile file: key assignments of all layers, the macro list and
// the texts of launch-program and text-block slots.
namespace orvantix::model {

struct ProfileImage {
    KeyAssignmentTable keys = FreshKeyAssignmentTable();
    MacroList macros;
    // Slot index 0..2047 → text without terminator; only slots of type 3 and 6 have one.
    std::map<std::uint16_t, std::u16string> texts;

    bool operator==(const ProfileImage&) const = default;
};

// Bytes a text takes in a profile file's text pool: UTF-16 with its terminator.
constexpr std::uint32_t PoolBytes(const std::u16string& text) {
    return static_cast<std::uint32_t>((text.size() + 1) * 2);
}

// A profile image shared between threads, with the re-entrant lock that guards it. The editing
// copy and the apply snapshot are two of these; when both are taken, the editing copy first.
class ProfileCopy {
public:
    using Lock = std::unique_lock<std::recursive_mutex>;

    Lock Take() const { return Lock(mutex_); }

    // The caller holds the lock.
    ProfileImage& Image() { return image_; }
    const ProfileImage& Image() const { return image_; }
    // False after Empty() until a profile is installed or loaded.
    bool HasTable() const { return hasTable_; }

    // Frees texts, macros and the key table.
    void Empty() {
        image_ = ProfileImage{};
        hasTable_ = false;
    }
    // A fresh profile: no macros, no texts, every layer cleared.
    void InstallEmptyProfile() {
        image_ = ProfileImage{};
        hasTable_ = true;
    }
    void Install(ProfileImage image) {
        image_ = std::move(image);
        hasTable_ = true;
    }

private:
    mutable std::recursive_mutex mutex_;
    ProfileImage image_;
    bool hasTable_ = false;
};

}  // namespace orvantix::model
