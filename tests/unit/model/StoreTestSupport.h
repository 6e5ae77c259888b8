/*
 * Helpers for model tests: an AppPaths rooted in a temporary folder, and whole-file byte reads and
 * writes that go through the platform's atomic file routines.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/paths/AppPaths.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::model::test {

using Bytes = std::vector<std::uint8_t>;

// Installation beside a made-up executable, the user's data below the test's folder.
inline paths::AppPaths PathsIn(const orvantix::test::TempDir& dir) {
    paths::AppPaths paths = paths::AppPaths::ForExecutable(dir / "install" / "orvantix");
    paths.SetUserDataRoot(dir / "data");
    return paths;
}

inline Bytes ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be read yields an empty vector, so callers cannot tell it apart from an
    // empty file.
    const std::string text = fs::ReadWholeFile(file).value_or("");
    return Bytes(text.begin(), text.end());
}

inline bool WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    return fs::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end()));
}

}  // namespace orvantix::model::test
