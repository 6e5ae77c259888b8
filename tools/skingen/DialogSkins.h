#pragma once

#include "SkinOutput.h"

// The key assignment dialog and the profile manager.
namespace orvantix::skingen {

// Composite.ini with its background, mask and the key, macro, second macro, multimedia and
// function picture sets.
void WriteCompositeDialog(SkinFolder& folder);
// Profile.ini with its background, mask and three state pictures.
void WriteProfileDialog(SkinFolder& folder);

}  // namespace orvantix::skingen
