#pragma once
// The keyboard of the controlling terminal: its bytes decoded into key queue
// entries by the terminal's key sequences.

#include <functional>

#include "console/key_decoder.h"
#include "console/keyboard_device.h"
#include "console/linux/terminal_session.h"
#include "console/linux/terminfo.h"

namespace formwright {

class TerminalKeyboard : public KeyboardDevice {
 public:
  // `on_events` is called with the session's events (bits of
  // TerminalSession::Event) when a resize or a continue after a stop is
  // noticed while waiting for keys, so that the screen can be drawn again.
  TerminalKeyboard(TerminalSession& session, const TerminalCapabilities& capabilities,
                   std::function<void(unsigned events)> on_events);

  Fetch fetch(KeyQueue& queue, std::optional<std::chrono::milliseconds> timeout) override;
  // The terminal's input queue and the bytes the decoder holds.
  void discard_type_ahead() override;
  bool is_console() const override { return true; }

 private:
  enum class Wait { input, nothing, hung_up };
  Wait wait_for_input(std::optional<KeyDecoder::Clock::time_point> until);
  void take_session_events();
  // Reads what the terminal has sent; false when it has hung up.
  bool read_available(KeyQueue& queue);

  TerminalSession& session_;
  KeyDecoder decoder_;
  std::function<void(unsigned events)> on_events_;
};

}  // namespace formwright
