#pragma once
// The keyboard: the key queue, poll a key, wait for any key, pause, and read
// a typed line with its line editor and the one-text-item rule.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/keyboard_device.h"
#include "console/text_screen.h"

namespace formwright {

class Keyboard {
 public:
  Keyboard(KeyboardDevice& device, TextScreen& screen);

  // The key value: empty, one character, or 0 and the scan code. Never waits.
  std::string poll_key();
  // Returns once a key has been taken. At the end of a redirected standard
  // input the program ends normally (throws ProgramEnd).
  void wait_for_any_key();
  // Returns after the seconds or at the first new key press; that key stays queued.
  void pause(std::uint32_t seconds);
  // Shows the prompt and "? ", edits one line and returns the accepted text
  // item. Raises 62 at the end of a redirected standard input; Ctrl+C or the
  // break key ends the program with "*Break*" (throws ProgramEnd).
  std::string read_typed_line(std::string_view prompt);

  // Where the printer echo (Ctrl+PrtSc) sends what is shown on the screen.
  void set_printer_echo_target(std::function<void(std::string_view)> target);
  // The console keys, noted when pressed and acted on by the line editor.
  void note_pause_request();
  void note_printer_echo_request();

  KeyQueue& queue() { return queue_; }
  // Empties the queue and the device's type-ahead.
  void discard_type_ahead();

 private:
  KeyboardDevice& device_;
  TextScreen& screen_;
  KeyQueue queue_;
  std::function<void(std::string_view)> printer_echo_target_;
  bool printer_echo_ = false;
  bool pause_request_ = false;
  bool printer_echo_request_ = false;
};

// Bytes a to z become A to Z; every other byte stays.
std::string upper_case(std::string_view text);
// Same length and the same bytes in the same order.
bool texts_equal(std::string_view a, std::string_view b);

}  // namespace formwright
