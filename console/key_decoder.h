#pragma once
// Turns the bytes a terminal sends into the entries a PC keyboard puts in the
// key queue. Pure: the bytes and the time they arrived go in, entries come out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard_device.h"

namespace formwright {

// The keys a PC keyboard reports as (0, scan code) that a terminal can send.
enum class ExtendedKey {
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  home,
  up,
  page_up,
  left,
  right,
  end,
  down,
  page_down,
  insert,
  del,
};

// The one modifier a PC keyboard's entry reflects: with several held it
// reports Alt before Ctrl before Shift.
enum class KeyModifier { none, shift, ctrl, alt };

inline constexpr KeyEntry esc_key{27, 0x01};
inline constexpr KeyEntry backspace_key{8, 0x0E};
inline constexpr KeyEntry enter_key{13, 0x1C};
inline constexpr KeyEntry shift_tab_key{0, 0x0F};

// The entry of an extended key with a modifier. Shift with a cursor key gives
// the plain key, as on the PC's separate cursor keys.
KeyEntry extended_key_entry(ExtendedKey key, KeyModifier modifier);
// The modifier of an xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
KeyModifier modifier_of_parameter(int parameter);
// A byte typed on its own, with the scan code of the US keyboard key that
// types it: Enter, Tab, Backspace (8) and Esc have their own keys, control
// bytes the key of their letter, NUL is Ctrl+2 (0, 03h), DEL Ctrl+Backspace;
// bytes from 128 up have no key (scan 0).
KeyEntry byte_key_entry(std::uint8_t byte);
// Alt with the key that types a printable byte (Shift does not change it);
// nothing for other bytes and the blank.
std::optional<KeyEntry> alt_key_entry(std::uint8_t byte);

using KeySequences = std::vector<std::pair<std::string, KeyEntry>>;

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // How long bytes that could still become a longer sequence are held: a lone
  // Esc is the Esc key once nothing follows it within this time.
  static constexpr std::chrono::milliseconds hold_time{50};

  // Where a sequence is listed twice, its first entry counts.
  explicit KeyDecoder(const KeySequences& sequences);

  // Decodes the bytes that arrived at `now`, after those still held.
  std::vector<KeyEntry> feed(std::string_view bytes, Clock::time_point now);
  // Decides the held bytes once hold_time has passed since the last arrived.
  std::vector<KeyEntry> flush(Clock::time_point now);
  // When flush will decide the held bytes; nothing while none are held.
  std::optional<Clock::time_point> deadline() const;
  // Forgets the held bytes (type-ahead thrown away).
  void discard();

 private:
  void decode(bool nothing_follows, std::vector<KeyEntry>& entries);
  // Bytes used from the start of the held ones, 0 while more must come.
  std::size_t decode_one(bool nothing_follows, std::vector<KeyEntry>& entries) const;
  std::size_t decode_escape(bool nothing_follows, std::vector<KeyEntry>& entries) const;
  bool starts_longer_sequence(std::string_view bytes) const;

  std::map<std::string, KeyEntry, std::less<>> sequences_;
  std::size_t longest_sequence_ = 0;
  std::string held_;
  Clock::time_point last_arrival_{};
};

}  // namespace formwright
