#pragma once
// Keys from a redirected standard input: one key a byte, no key sequences,
// and every line end of the file (LF, CR or CR LF) one Enter key.

#include <array>
#include <cstddef>

#include "console/keyboard_device.h"

namespace formwright {

class StandardInputKeyboard : public KeyboardDevice {
 public:
  explicit StandardInputKeyboard(int fd = 0);

  // Appends one key at a time, as the bytes are read one by one: keys still
  // in the file are never in the key queue, so emptying it loses none.
  Fetch fetch(KeyQueue& queue, std::optional<std::chrono::milliseconds> timeout) override;
  // The file's bytes are no type-ahead: nothing to throw away.
  void discard_type_ahead() override {}
  bool is_console() const override { return false; }

 private:
  // False when the waiting time ran out first.
  bool wait_until_readable(std::optional<std::chrono::milliseconds> timeout) const;
  void read_block();

  int fd_;
  std::array<char, 4096> block_{};
  std::size_t block_used_ = 0;
  std::size_t block_size_ = 0;
  bool ended_ = false;
  // The last line end was a CR: an LF right after it belongs to it.
  bool after_carriage_return_ = false;
};

}  // namespace formwright
