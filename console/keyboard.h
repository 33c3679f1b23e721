#pragma once
// The keyboard: the key queue, poll a key, wait for any key, pause, and read
// a typed line with its line editor and the one-text-item rule.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard_device.h"
#include "console/text_screen.h"

namespace formwright {

class Keyboard {
 public:
  Keyboard(KeyboardDevice& device, TextScreen& screen);

  // The key value: empty, one character, or 0 and the scan code. Never
  // waits. At the end of a redirected standard input the program ends
  // normally (throws ProgramEnd).
  std::string poll_key();
  // Returns the key value once a key has been taken (callers may ignore it).
  // At the end of a redirected standard input the program ends normally
  // (throws ProgramEnd).
  std::string wait_for_any_key();
  // Returns after the seconds or at the first new key press; that key stays
  // queued. At the end of a redirected standard input it still takes its
  // time; without a count it returns there, as no key can end it any more.
  void pause(std::uint32_t seconds);
  // Shows the prompt and "? ", edits one line and returns the accepted text
  // item. Raises 62 at the end of a redirected standard input; Ctrl+C or the
  // break key ends the program with "*Break*" (throws ProgramEnd).
  std::string read_typed_line(std::string_view prompt);

  // Where the printer echo (Ctrl+PrtSc) sends what is shown on the screen.
  void set_printer_echo_target(std::function<void(std::string_view)> target);
  // The console keys, noted when pressed and acted on by the line editor
  // when it next waits for a key. A pause request holds the editor until the
  // next key entry, which is dropped; a printer echo request switches the
  // printer echo (as the Ctrl+PrtSc entry does when the editor takes it).
  void note_pause_request();
  void note_printer_echo_request();

  KeyQueue& queue() { return queue_; }
  // Empties the queue and the device's type-ahead.
  void discard_type_ahead();

 private:
  std::string take_queued_key();
  [[noreturn]] static void end_at_end_of_input();
  std::string edit_line();
  std::string take_queued_characters(std::string group);
  void wait_in_line_editor(CursorShape shape);
  void fetch_for_line_editor();
  void toggle_printer_echo();
  // A line end as shown text makes it, so that the printer echo has it too.
  void line_end();

  KeyboardDevice& device_;
  TextScreen& screen_;
  KeyQueue queue_;
  std::function<void(std::string_view)> printer_echo_target_;
  bool printer_echo_ = false;
  bool pause_request_ = false;
  bool printer_echo_request_ = false;
};

// The timer ticks (18.2 a second) a pause of `seconds` waits; none when no
// count is armed (0, or 131072 seconds or more) and only a key ends the pause.
std::optional<std::uint32_t> pause_ticks(std::uint32_t seconds);

// Bytes a to z become A to Z; every other byte stays.
std::string upper_case(std::string_view text);
// Same length and the same bytes in the same order.
bool texts_equal(std::string_view a, std::string_view b);

}  // namespace formwright
