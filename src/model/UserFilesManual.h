#pragma once

#include <vector>

#include "platform/manual/Manual.h"

// What the manuals of the window and the tool say about the user's files, and about the
// environment that moves them: FILES and ENVIRONMENT, named as the program names them.
namespace orvantix::model {

std::vector<manual::Section> UserFilesManual();

}  // namespace orvantix::model
