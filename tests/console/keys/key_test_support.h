#pragma once
// Shared by the key tests: readable key entries and decoding helpers.

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/keyboard_device.h"

namespace formwright {

inline void PrintTo(const KeyEntry& entry, std::ostream* out) {
  char text[16];
  std::snprintf(text, sizeof text, "(%u, %02Xh)", entry.character, entry.scan);
  *out << text;
}

namespace key_test {

using Clock = KeyDecoder::Clock;
inline const Clock::time_point start{std::chrono::hours(1)};
inline constexpr std::chrono::seconds long_after{1};

inline KeyEntry extended(std::uint8_t scan) { return {0, scan}; }
inline KeyEntry typed(char character, std::uint8_t scan) {
  return {static_cast<std::uint8_t>(character), scan};
}

inline void append(std::vector<KeyEntry>& to, const std::vector<KeyEntry>& entries) {
  to.insert(to.end(), entries.begin(), entries.end());
}

// The bytes arrive together; then nothing follows.
inline std::vector<KeyEntry> decode(KeyDecoder& decoder, std::string_view bytes) {
  std::vector<KeyEntry> entries = decoder.feed(bytes, start);
  append(entries, decoder.flush(start + long_after));
  return entries;
}

// The bytes arrive in two reads a moment apart; then nothing follows.
inline std::vector<KeyEntry> decode_split(KeyDecoder& decoder, std::string_view bytes,
                                          std::size_t split) {
  std::vector<KeyEntry> entries = decoder.feed(bytes.substr(0, split), start);
  append(entries, decoder.feed(bytes.substr(split), start + std::chrono::milliseconds(10)));
  append(entries, decoder.flush(start + long_after));
  return entries;
}

}  // namespace key_test
}  // namespace formwright
