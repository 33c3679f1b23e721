#include "console/key_decoder.h"

#include <algorithm>
#include <array>

namespace formwright {
namespace {

constexpr char escape = '\x1B';
// An introducer and its parameters longer than this is no key: it is dropped
// rather than held without end.
constexpr std::size_t longest_control_sequence = 32;

// The scan code of the US keyboard key that types each ASCII character.
constexpr std::array<std::uint8_t, 128> key_scan_codes() {
  std::array<std::uint8_t, 128> scans{};
  auto row = [&scans](std::string_view plain, std::string_view shifted, std::uint8_t first) {
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const auto scan = static_cast<std::uint8_t>(first + i);
      scans[static_cast<std::uint8_t>(plain[i])] = scan;
      scans[static_cast<std::uint8_t>(shifted[i])] = scan;
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 0x02);
  row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
  row("asdfghjkl;'", "ASDFGHJKL:\"", 0x1E);
  row("zxcvbnm,./", "ZXCVBNM<>?", 0x2C);
  scans['`'] = scans['~'] = 0x29;
  scans['\\'] = scans['|'] = 0x2B;
  scans[' '] = 0x39;
  return scans;
}

constexpr auto key_scans = key_scan_codes();

struct ExtendedScans {
  std::uint8_t plain, shift, ctrl, alt;
};

// Indexed by ExtendedKey. The cursor keys' Alt forms and Ctrl with Up, Down,
// Ins and Del are those of a 101-key keyboard.
constexpr std::array<ExtendedScans, 22> extended_scans{{
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
}};

bool is_parameter_or_intermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

KeyEntry extended_key_entry(ExtendedKey key, KeyModifier modifier) {
  const ExtendedScans& scans = extended_scans[static_cast<std::size_t>(key)];
  switch (modifier) {
    case KeyModifier::shift:
      return {0, scans.shift};
    case KeyModifier::ctrl:
      return {0, scans.ctrl};
    case KeyModifier::alt:
      return {0, scans.alt};
    case KeyModifier::none:
      break;
  }
  return {0, scans.plain};
}

KeyModifier modifier_of_parameter(int parameter) {
  const int held = parameter - 1;
  if (held & 2) return KeyModifier::alt;
  if (held & 4) return KeyModifier::ctrl;
  if (held & 1) return KeyModifier::shift;
  return KeyModifier::none;
}

KeyEntry byte_key_entry(std::uint8_t byte) {
  switch (byte) {
    case 8:
      return backspace_key;
    case 9:
      return {9, 0x0F};
    case 13:
      return enter_key;
    case 27:
      return esc_key;
    case 127:
      return {127, 0x0E};
    default:
      break;
  }
  if (byte < 0x20) return {byte, key_scans[byte | 0x40]};
  if (byte < 0x80) return {byte, key_scans[byte]};
  return {byte, 0};
}

std::optional<KeyEntry> alt_key_entry(std::uint8_t byte) {
  if (byte <= 0x20 || byte >= 0x7F) return std::nullopt;
  const std::uint8_t scan = key_scans[byte];
  // The digit row (1 to 9, 0, minus, equals) has Alt codes of its own.
  if (scan >= 0x02 && scan <= 0x0D) return KeyEntry{0, static_cast<std::uint8_t>(scan + 0x76)};
  return KeyEntry{0, scan};
}

KeyDecoder::KeyDecoder(const KeySequences& sequences) {
  for (const auto& [bytes, entry] : sequences) {
    if (bytes.empty()) continue;
    sequences_.emplace(bytes, entry);
    longest_sequence_ = std::max(longest_sequence_, bytes.size());
  }
}

std::vector<KeyEntry> KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  std::vector<KeyEntry> entries;
  // Held bytes whose time ran out before these arrived had nothing following them.
  if (!held_.empty() && now - last_arrival_ >= hold_time) decode(true, entries);
  if (!bytes.empty()) {
    held_.append(bytes);
    last_arrival_ = now;
  }
  decode(false, entries);
  return entries;
}

std::vector<KeyEntry> KeyDecoder::flush(Clock::time_point now) {
  std::vector<KeyEntry> entries;
  if (!held_.empty() && now - last_arrival_ >= hold_time) decode(true, entries);
  return entries;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (held_.empty()) return std::nullopt;
  return last_arrival_ + hold_time;
}

void KeyDecoder::discard() { held_.clear(); }

void KeyDecoder::decode(bool nothing_follows, std::vector<KeyEntry>& entries) {
  while (!held_.empty()) {
    const std::size_t used = decode_one(nothing_follows, entries);
    if (used == 0) return;
    held_.erase(0, used);
  }
}

std::size_t KeyDecoder::decode_one(bool nothing_follows, std::vector<KeyEntry>& entries) const {
  const std::string_view bytes = held_;
  if (!nothing_follows && starts_longer_sequence(bytes)) return 0;
  for (std::size_t length = std::min(bytes.size(), longest_sequence_); length > 0; --length) {
    const auto found = sequences_.find(bytes.substr(0, length));
    if (found != sequences_.end()) {
      entries.push_back(found->second);
      return length;
    }
  }
  if (bytes.front() == escape) return decode_escape(nothing_follows, entries);
  entries.push_back(byte_key_entry(static_cast<std::uint8_t>(bytes.front())));
  return 1;
}

// Esc that starts no known sequence: the Esc key alone, Alt with the key that
// follows it, or a control sequence of a key this program does not know,
// which is dropped whole.
std::size_t KeyDecoder::decode_escape(bool nothing_follows, std::vector<KeyEntry>& entries) const {
  const std::string_view bytes = held_;
  if (bytes.size() == 1) {
    if (!nothing_follows) return 0;
    entries.push_back(esc_key);
    return 1;
  }
  const auto next = static_cast<std::uint8_t>(bytes[1]);
  if (next == '[' || next == 'O') {
    std::size_t end = 2;
    while (end < bytes.size() && end < longest_control_sequence &&
           is_parameter_or_intermediate(static_cast<std::uint8_t>(bytes[end]))) {
      ++end;
    }
    if (end == longest_control_sequence) return end;
    if (end == bytes.size()) {
      if (!nothing_follows) return 0;
      if (end > 2) return end;  // a sequence cut short
    } else if (is_final(static_cast<std::uint8_t>(bytes[end]))) {
      return end + 1;
    } else if (end > 2) {
      return end;  // broken off by a byte that belongs to no sequence
    }
    entries.push_back(*alt_key_entry(next));
    return 2;
  }
  if (next != escape) {
    if (const auto alt = alt_key_entry(next)) {
      entries.push_back(*alt);
      return 2;
    }
  }
  entries.push_back(esc_key);
  return 1;
}

bool KeyDecoder::starts_longer_sequence(std::string_view bytes) const {
  auto candidate = sequences_.lower_bound(bytes);
  if (candidate != sequences_.end() && candidate->first == bytes) ++candidate;
  return candidate != sequences_.end() && candidate->first.starts_with(bytes);
}

}  // namespace formwright
