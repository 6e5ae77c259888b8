#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// Folders and sockets only this user may use: whoever can write to a folder can put a socket or
// lock file of their own in place of the program's, and whoever can connect can pose as a
// keyboard or as a copy of the program. Header-only, so the HID service library checks its
// folder of virtual keyboards the same way.
namespace orvantix::fs {

namespace private_folder {

inline std::string OctalMode(mode_t mode) {
    std::string digits;
    for (int shift = 9; shift >= 0; shift -= 3) {
        digits += static_cast<char>('0' + ((mode >> shift) & 07));
    }
    return digits;
}

}  // namespace private_folder

// Makes `folder` (mode 0700, its parents as needed) when it is missing. It may be used only when
// it is a real folder (not a link), owned by this user and writable by nobody else. Empty when it
// may be used, else why not, in one line.
inline std::string MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return "cannot create " + folder.string() + ": " + std::strerror(errno);
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return "cannot use " + folder.string() + ": " + std::strerror(errno);
    }
    const std::string unsafe = folder.string() + " is not safe to use: ";
    if (S_ISLNK(info.st_mode)) {
        return unsafe + "it is a link";
    }
    if (!S_ISDIR(info.st_mode)) {
        return unsafe + "it is not a folder";
    }
    if (info.st_uid != ::geteuid()) {
        return unsafe + "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return unsafe + "other users may write to it (mode " +
               private_folder::OctalMode(info.st_mode & 07777) + ")";
    }
    return {};
}

// Whether the other end of a connected Unix socket runs as this user.
inline bool PeerIsThisUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

}  // namespace orvantix::fs
