/*
 * Waits on the terminal and the session's wake-up descriptor together, and passes what the
 * terminal sends through the decoder into the key queue. fetch() repeats this until the queue has
 * grown, the time is up or the terminal has hung up. Bytes of an unfinished sequence stay in the
 * decoder between calls, and its deadline can shorten a wait.
 */
#include "console/linux/terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

#include "errors/failure.h"

namespace formwright {
namespace {

using Clock = KeyDecoder::Clock;

void append(KeyQueue& queue, const std::vector<KeyEntry>& entries) {
  queue.insert(queue.end(), entries.begin(), entries.end());
}

// Rounded up: with 0.4 ms left, a 0 would make poll return at once and the loop spin until the
// time came. A time already past gives 0, since poll takes a negative number as no limit.
int poll_timeout(std::optional<Clock::time_point> until) {
  if (!until) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalSession& session,
                                   const TerminalCapabilities& capabilities,
                                   std::function<void(unsigned events)> on_events)
    : session_(session), decoder_(capabilities.key_sequences), on_events_(std::move(on_events)) {}

KeyboardDevice::Fetch TerminalKeyboard::fetch(KeyQueue& queue,
                                              std::optional<std::chrono::milliseconds> timeout) {
  std::optional<Clock::time_point> give_up;
  // A fixed point in time, so wake-ups and signals on the way do not lengthen the wait.
  if (timeout) give_up = Clock::now() + *timeout;
  const std::size_t queued_before = queue.size();
  auto got_keys = [&] { return queue.size() > queued_before; };
  while (true) {
    append(queue, decoder_.flush(Clock::now()));
    if (got_keys()) return Fetch::keys;
    // Wake up for the held bytes' deadline too: a lone Esc becomes the Esc key then.
    std::optional<Clock::time_point> until = give_up;
    // With 500 ms to go and held bytes due in 50 ms, poll waits 50 ms and the flush at the top of
    // the loop then gives their key.
    if (const auto held = decoder_.deadline()) until = until ? std::min(*until, *held) : *held;
    switch (wait_for_input(until)) {
      case Wait::hung_up:
        return Fetch::end_of_input;
      case Wait::input:
        if (!read_available(queue)) return Fetch::end_of_input;
        break;
      case Wait::nothing:
        break;
    }
    if (got_keys()) return Fetch::keys;
    if (give_up && Clock::now() >= *give_up) {
      append(queue, decoder_.flush(Clock::now()));
      return got_keys() ? Fetch::keys : Fetch::timeout;
    }
  }
}

TerminalKeyboard::Wait TerminalKeyboard::wait_for_input(std::optional<Clock::time_point> until) {
  pollfd watched[] = {{session_.fd(), POLLIN, 0}, {session_.wake_fd(), POLLIN, 0}};
  if (poll(watched, 2, poll_timeout(until)) < 0) {
    if (errno != EINTR) raise_failure(error::device_io_error);
    // A signal came between the checks: its event may be waiting.
    take_session_events();
    return Wait::nothing;
  }
  if (watched[1].revents != 0) take_session_events();
  // Input is tested before a hang-up, so bytes sent just before the end are still read.
  if (watched[0].revents & POLLIN) return Wait::input;
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Wait::hung_up;
  return Wait::nothing;
}

void TerminalKeyboard::take_session_events() {
  // Taken even without a callback: this empties the wake-up pipe, which would otherwise end each
  // later poll at once.
  const unsigned events = session_.take_events();
  if (events != 0 && on_events_) on_events_(events);
}

bool TerminalKeyboard::read_available(KeyQueue& queue) {
  char bytes[256];
  const ssize_t count = read(session_.fd(), bytes, sizeof bytes);
  if (count > 0) {
    append(queue,
           decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), Clock::now()));
    return true;
  }
  // Nothing read and no signal or non-blocking retry: the terminal is gone.
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

void TerminalKeyboard::discard_type_ahead() {
  if (session_.fd() >= 0) tcflush(session_.fd(), TCIFLUSH);
  decoder_.discard();
}

}  // namespace formwright
