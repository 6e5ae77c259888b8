#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// The installation in bin/ under a program file name of the caller's own: a later start looks
// for the running copy by that name, so copies that others run on this machine never answer.
// Standard library only, for the benchmarks too.
namespace orvantix::test {

inline std::filesystem::path InstallProgram(const std::filesystem::path& folder,
                                            const std::filesystem::path& bin = ORVANTIX_BIN_DIR) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const fs::path program = folder / ("orvantix-" + folder.parent_path().filename().string());
    // The program finds itself through /proc/self/exe, which names a hard link as it was run.
    std::error_code linkError;
    fs::create_hard_link(bin / "orvantix", program, linkError);
    if (linkError) {
        fs::copy_file(bin / "orvantix", program);
    }
    for (const char* beside : {"libTarnvel.so", "Lang0409.ini", "Skins"}) {
        fs::create_symlink(bin / beside, folder / beside);
    }
    return program;
}

}  // namespace orvantix::test
