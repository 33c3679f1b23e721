// Terminal bytes, arriving at fuzzed moments, through the key decoder over
// the key sequences of xterm-256color. Every entry must be one a PC keyboard
// gives, there are never more entries than bytes, nothing stays held after a
// flush at a late time, and bytes that arrive together decode the same
// whether they come in one read or one by one.
//
// Input: pieces one after another, each a control byte and then, for a
// read, a length byte and the bytes. The control byte's low seven bits are
// the milliseconds since the previous piece; its high bit makes the piece a
// flush instead of a read; 0xFF throws away what is held.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/linux/terminfo.h"

namespace {

using formwright::KeyDecoder;
using formwright::KeyEntry;
using Clock = KeyDecoder::Clock;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

// A decoder over the sequences of xterm-256color, copied for each run.
const KeyDecoder& xterm_decoder() {
  static const KeyDecoder decoder = [] {
    const formwright::TerminalCapabilities capabilities =
        formwright::load_terminal_capabilities("xterm-256color");
    check(capabilities.known, "no terminfo entry for xterm-256color");
    return KeyDecoder(capabilities.key_sequences);
  }();
  return decoder;
}

// The scan codes a 101-key keyboard gives with character 0.
constexpr std::array<bool, 256> extended_scans() {
  std::array<bool, 256> scans{};
  auto add = [&scans](int first, int last) {
    for (int scan = first; scan <= last; ++scan) scans[static_cast<std::size_t>(scan)] = true;
  };
  add(0x03, 0x03);  // Ctrl+2
  add(0x0F, 0x0F);  // Shift+Tab
  add(0x10, 0x1B);  // Alt with the top letter row and its brackets
  add(0x1E, 0x29);  // Alt with the middle row, its punctuation and the back quote
  add(0x2B, 0x35);  // Alt with the backslash, the bottom row and its punctuation
  add(0x3B, 0x44);  // F1 to F10
  add(0x47, 0x49);  // Home, Up, PgUp
  add(0x4B, 0x4B);  // Left
  add(0x4D, 0x4D);  // Right
  add(0x4F, 0x53);  // End, Down, PgDn, Ins, Del
  add(0x54, 0x71);  // F1 to F10 with Shift, Ctrl or Alt
  add(0x72, 0x84);  // Ctrl+PrtSc, Ctrl with the cursor keys, Alt with the digit row
  add(0x85, 0x8D);  // F11, F12 and their modified forms, Ctrl+Up
  add(0x91, 0x93);  // Ctrl with Down, Ins, Del
  add(0x97, 0x99);  // Alt with Home, Up, PgUp
  add(0x9B, 0x9B);  // Alt+Left
  add(0x9D, 0x9D);  // Alt+Right
  add(0x9F, 0xA3);  // Alt with End, Down, PgDn, Ins, Del
  return scans;
}

constexpr auto valid_extended_scans = extended_scans();

void check_entry(const KeyEntry& entry) {
  if (entry.character == 0) {
    check(valid_extended_scans[entry.scan], "an extended entry with a scan code no key gives");
  } else {
    const KeyEntry typed = formwright::byte_key_entry(entry.character);
    check(entry == typed, "a character with the scan code of another key");
  }
}

class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return position_ >= bytes_.size(); }
  std::uint8_t byte() { return empty() ? 0 : bytes_[position_++]; }
  std::string_view bytes() {
    const std::size_t length = std::min<std::size_t>(byte(), bytes_.size() - position_);
    const std::string_view result(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return result;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

constexpr std::uint8_t flush_bit = 0x80;
constexpr std::uint8_t discard_piece = 0xFF;

// Decodes the pieces; `one_by_one` feeds each read's bytes singly at its moment.
std::vector<KeyEntry> decode(std::span<const std::uint8_t> data, bool one_by_one) {
  KeyDecoder decoder = xterm_decoder();
  std::vector<KeyEntry> entries;
  std::size_t bytes_fed = 0;
  auto take = [&](const std::vector<KeyEntry>& decoded) {
    for (const KeyEntry& entry : decoded) check_entry(entry);
    entries.insert(entries.end(), decoded.begin(), decoded.end());
    check(entries.size() <= bytes_fed, "more entries than bytes");
  };

  Clock::time_point now{std::chrono::hours(1)};
  Input input(data);
  while (!input.empty()) {
    const std::uint8_t control = input.byte();
    now += std::chrono::milliseconds(control & ~flush_bit);
    if (control == discard_piece) {
      decoder.discard();
      check(!decoder.deadline(), "bytes held after they were thrown away");
    } else if (control & flush_bit) {
      take(decoder.flush(now));
    } else {
      const std::string_view bytes = input.bytes();
      bytes_fed += bytes.size();
      if (one_by_one) {
        for (std::size_t i = 0; i < bytes.size(); ++i) take(decoder.feed(bytes.substr(i, 1), now));
        if (bytes.empty()) take(decoder.feed(bytes, now));
      } else {
        take(decoder.feed(bytes, now));
      }
    }
    if (const auto deadline = decoder.deadline()) {
      check(*deadline > now, "held past a deadline already gone by");
    }
  }

  take(decoder.flush(now + KeyDecoder::hold_time));
  check(!decoder.deadline(), "bytes still held after a flush at a late time");
  check(decoder.flush(now + 2 * KeyDecoder::hold_time).empty(), "a second flush gave entries");
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  check(decode(input, false) == decode(input, true),
        "bytes that arrive together decode differently one by one");
  return 0;
}
