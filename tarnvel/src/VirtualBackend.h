#pragma once
// Virtual keyboards: listening SOCK_SEQPACKET sockets named "*.sock" in one folder (see
// VirtualWire.h), one connection per keyboard.

#include <filesystem>
#include <memory>

#include "Backend.h"

namespace tarnvel {

// Creates `folder` at Start when it is missing; when it cannot be watched, serves the keyboards
// found at Start until their connections end.
std::unique_ptr<Backend> MakeVirtualBackend(std::filesystem::path folder);

}  // namespace tarnvel
