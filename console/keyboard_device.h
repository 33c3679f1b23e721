#pragma once
// The device side of the keyboard: what fills the key queue.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace formwright {

// One entry of the key queue, as a PC keyboard gives it: (character, scan
// code), or (0, scan code) for an extended key; (0, 0) is the break key.
struct KeyEntry {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

using KeyQueue = std::deque<KeyEntry>;

class KeyboardDevice {
 public:
  enum class Fetch { keys, timeout, end_of_input };

  virtual ~KeyboardDevice() = default;
  // Waits up to `timeout` (no timeout: as long as it takes) until at least
  // one key entry can be appended to the queue, and appends what it has.
  // end_of_input: a redirected standard input is used up.
  virtual Fetch fetch(KeyQueue& queue, std::optional<std::chrono::milliseconds> timeout) = 0;
  // Empties the type-ahead the device itself holds.
  virtual void discard_type_ahead() = 0;
  // False when the keys are the bytes of a redirected standard input.
  virtual bool is_console() const = 0;
};

}  // namespace formwright
