#pragma once

#include "platform/manual/Manual.h"

// orvantix-vkbd's manual: --help prints it, "--man" writes it as a man page.
namespace orvantix::vkbd {

manual::Page VkbdManual();

}  // namespace orvantix::vkbd
