/*
 * Turns the bytes of a descriptor into keys, one entry a call. fetch() serves them from a block in
 * memory and goes back to poll and read only when that block is used up. The CR flag outlives the
 * block, so a CR LF pair split over two reads still gives one Enter.
 */
#include "console/linux/stdin_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>

#include "console/key_decoder.h"
#include "errors/failure.h"

namespace formwright {

StandardInputKeyboard::StandardInputKeyboard(int fd) : fd_(fd) {}

KeyboardDevice::Fetch StandardInputKeyboard::fetch(
    KeyQueue& queue, std::optional<std::chrono::milliseconds> timeout) {
  while (true) {
    if (block_used_ == block_size_) {
      if (ended_) return Fetch::end_of_input;
      if (!wait_until_readable(timeout)) return Fetch::timeout;
      read_block();
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(block_[block_used_++]);
    // The flag is replaced at each byte, so only an LF directly after a CR is dropped: CR LF LF
    // gives two Enter keys.
    const bool follows_carriage_return = std::exchange(after_carriage_return_, byte == '\r');
    if (byte == '\n' && follows_carriage_return) continue;
    queue.push_back(byte == '\n' || byte == '\r' ? enter_key : byte_key_entry(byte));
    return Fetch::keys;
  }
}

bool StandardInputKeyboard::wait_until_readable(
    std::optional<std::chrono::milliseconds> timeout) const {
  const int milliseconds =
      timeout
          ? static_cast<int>(std::min<std::chrono::milliseconds::rep>(timeout->count(), INT_MAX))
          : -1;
  pollfd watched{fd_, POLLIN, 0};
  while (true) {
    const int ready = poll(&watched, 1, milliseconds);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) raise_failure(error::device_io_error);
  }
}

void StandardInputKeyboard::read_block() {
  while (true) {
    const ssize_t count = read(fd_, block_.data(), block_.size());
    if (count >= 0) {
      block_used_ = 0;
      block_size_ = static_cast<std::size_t>(count);
      // A read of zero bytes is the end; the block is then empty, so fetch() returns end_of_input
      // without polling again.
      ended_ = count == 0;
      return;
    }
    if (errno == EAGAIN) return;  // a non-blocking input that has nothing yet
    if (errno != EINTR) raise_failure(error::device_io_error);
  }
}

}  // namespace formwright
