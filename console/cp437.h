#pragma once
// The IBM PC character set: every byte has a glyph, the control codes
// included, and a terminal shows it as the matching Unicode character.

#include <cstdint>
#include <string_view>

namespace formwright {

// The Unicode character that shows the byte's glyph (00h shows as a blank).
char32_t cp437_code_point(std::uint8_t byte);

// The same character encoded in UTF-8.
std::string_view cp437_glyph(std::uint8_t byte);

}  // namespace formwright
