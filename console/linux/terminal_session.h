#pragma once
// The controlling terminal: opened once, put in raw mode, and given back at
// every end, by a signal or a crash included.

#include <string_view>

namespace formwright {

class TerminalSession {
 public:
  enum class Event : unsigned { none = 0, resized = 1, continued = 2 };

  // Opens /dev/tty; without a controlling terminal the session is headless.
  // Installs the signal handlers that give the terminal back. One session
  // at a time: the handlers act on it.
  TerminalSession();
  // Gives the terminal back and puts the signal handlers as they were.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool headless() const { return fd_ < 0; }
  int fd() const { return fd_; }
  // Whether standard input is this terminal (then keys are read from it).
  bool standard_input_is_terminal() const;

  // No echo, no line discipline, no signals from keys, no flow control, no
  // CR to NL; kept again after a stop and continue.
  void enter_raw_mode();
  // Settings, cursor visibility and shape as they were at start. Does
  // nothing the second time, until the terminal is used again.
  void give_back();
  // Sends all the bytes, or as many as a terminal that went away takes.
  void write_all(std::string_view bytes);

  // Becomes readable when a signal asks for a redraw; poll it beside the keys.
  int wake_fd() const;
  // The events since the last call (bits of Event).
  unsigned take_events();
  // Whether the screen has to be drawn in full since the last call (after a
  // resize or a continue); the screen asks this apart from take_events.
  bool take_redraw_request();
  // The terminal's size in cells (80 by 25 when it cannot tell).
  void size(int& rows, int& columns) const;

  // Bytes to send at every end to show the cursor in its own shape again.
  void set_restore_sequence(std::string_view bytes);
  // Bytes to send each time raw mode is entered, at start and after a
  // continue (the keypad's transmit mode); sent at once when already raw.
  void set_raw_mode_sequence(std::string_view bytes);

 private:
  int fd_ = -1;
};

}  // namespace formwright
