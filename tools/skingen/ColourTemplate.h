#pragma once

#include <string>

#include "SkinOutput.h"

// The per-key colour scheme every profile starts from: four pages of key colours with their
// names and brushes.
namespace orvantix::skingen {

std::string ColourTemplateText();
void WriteColourTemplate(SkinFolder& folder);

}  // namespace orvantix::skingen
