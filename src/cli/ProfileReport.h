#pragma once

#include <string>

#include "model/KeyCatalogue.h"
#include "model/KeyImage.h"
#include "model/ProfileImage.h"

// A profile as readable text, or as JSON for scripts: per onboard profile every assigned key
// with its function, and every macro with its steps.
namespace orvantix::cli {

std::string ProfileAsText(const model::ProfileImage& image, const model::TextLookup& text);
std::string ProfileAsJson(const model::ProfileImage& image, const model::TextLookup& text);

// "profile 1 key F13: launch program, which the keyboard cannot hold; it keeps its default".
std::string DescribeUnheldKey(const model::UnheldKey& key, const model::TextLookup& text);

// A JSON string literal of UTF-8 text.
std::string JsonString(std::string_view value);

}  // namespace orvantix::cli
