#pragma once

#include <string>
#include <string_view>

// Conversions between the UTF-8 used inside the program and the UTF-16 that the keyboard's
// macro names and the profile files carry. Malformed input never fails: each bad byte or lone
// surrogate becomes U+FFFD.
namespace orvantix::text {

std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

}  // namespace orvantix::text
