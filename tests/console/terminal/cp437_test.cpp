/*
 * Checks how the 256 byte values of code page 437 map to Unicode, both as UTF-8 text from
 * cp437_glyph and as a number from cp437_code_point. A table pins chosen bytes to known
 * characters, and one loop rules out repeats and control characters. A last loop decodes the UTF-8
 * and compares it with the number, so the two functions cannot drift apart.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace formwright {
namespace {

struct GlyphCase {
  std::uint8_t byte;
  std::string utf8;
};

class Cp437Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437Glyphs, ShowAsTheirUnicodeCharacter) {
  EXPECT_EQ(cp437_glyph(GetParam().byte), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(SpotChecks, Cp437Glyphs,
                         ::testing::Values(GlyphCase{0x00, " "}, GlyphCase{0x01, "\u263A"},
                                           GlyphCase{0x07, "\u2022"}, GlyphCase{0x0A, "\u25D9"},
                                           GlyphCase{0x0D, "\u266A"}, GlyphCase{0x1B, "\u2190"},
                                           GlyphCase{0x1F, "\u25BC"}, GlyphCase{0x20, " "},
                                           GlyphCase{0x41, "A"}, GlyphCase{0x7E, "~"},
                                           GlyphCase{0x7F, "\u2302"}, GlyphCase{0x80, "\u00C7"},
                                           GlyphCase{0x9E, "\u20A7"}, GlyphCase{0x9F, "\u0192"},
                                           GlyphCase{0xB0, "\u2591"}, GlyphCase{0xB3, "\u2502"},
                                           GlyphCase{0xC4, "\u2500"}, GlyphCase{0xC9, "\u2554"},
                                           GlyphCase{0xDB, "\u2588"}, GlyphCase{0xE1, "\u00DF"},
                                           GlyphCase{0xE6, "\u00B5"}, GlyphCase{0xF9, "\u2219"},
                                           GlyphCase{0xFA, "\u00B7"}, GlyphCase{0xFE, "\u25A0"},
                                           GlyphCase{0xFF, "\u00A0"}));

TEST(Cp437, EveryByteHasItsOwnPrintableCharacter) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows a blank like byte 20h and would count as a repeat. FFh
  // passes beside 20h, since it maps to U+00A0.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t code_point = cp437_code_point(static_cast<std::uint8_t>(byte));
    // Shuts out 00h-1Fh and 7Fh-9Fh, control codes that a terminal may obey instead of showing.
    EXPECT_TRUE(code_point >= 0xA0 || (code_point >= 0x20 && code_point < 0x7F)) << byte;
    EXPECT_TRUE(seen.insert(code_point).second) << "byte " << byte << " repeats a glyph";
  }
}

TEST(Cp437, Utf8EncodesTheCodePoint) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto glyph = cp437_glyph(static_cast<std::uint8_t>(byte));
    // Plain char may be signed, so bytes pass through unsigned char before they are widened.
    const auto lead = static_cast<unsigned char>(glyph[0]);
    char32_t decoded = 0;
    if (glyph.size() == 1) {
      decoded = lead;
    } else if (glyph.size() == 2) {
      decoded = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(glyph[1]) & 0x3Fu);
    } else {
      ASSERT_EQ(glyph.size(), 3u);
      // Byte C9h gives E2 95 94: 2 << 12, 15h << 6 and 14h combine to U+2554.
      decoded = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(glyph[1]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(glyph[2]) & 0x3Fu);
    }
    EXPECT_EQ(decoded, cp437_code_point(static_cast<std::uint8_t>(byte))) << byte;
  }
}

}  // namespace
}  // namespace formwright
