#pragma once

#include "platform/manual/Manual.h"

// The window program's manual: --help prints it, "--man" writes it as a man page.
namespace orvantix::app {

manual::Page WindowManual();

}  // namespace orvantix::app
