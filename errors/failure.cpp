/*
 * Throws errors and fatal conditions as a Failure that carries the place of the raise: a checksum
 * of the source file's name and the line number, 16 bits each. Both raise functions leave by
 * throwing, so nothing after a call runs.
 */
#include "errors/failure.h"

#include <cstdio>
#include <string_view>

namespace formwright {

namespace {
// CRC-16/CCITT of the file's base name: the same file gives the same segment
// whatever folder the program was built in.
std::uint16_t name_checksum(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint16_t crc = 0xFFFF;
  for (const char c : path) {
    crc = static_cast<std::uint16_t>(crc ^ (static_cast<std::uint8_t>(c) << 8));
    for (int bit = 0; bit < 8; ++bit) {
      // The cast drops the bit just tested: 0x8000 becomes 0x1021.
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}
}  // namespace

FailureLocation FailureLocation::of(const std::source_location& where) {
  return {name_checksum(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

std::string FailureLocation::text() const {
  char buffer[10];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", segment, offset);
  return buffer;
}

void raise_failure(int number, const std::source_location& where) {
  throw Failure(number, FailureLocation::of(where));
}

void raise_fatal(FatalCondition condition, const std::source_location& where) {
  throw Failure(condition, FailureLocation::of(where));
}

}  // namespace formwright
