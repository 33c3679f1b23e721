#pragma once
// The controlling terminal: opened once, put in raw mode, and given back at
// every end, by a signal or a crash included.

#include <string_view>

namespace formwright {

class TerminalSession {
 public:
  enum class Event : unsigned { none = 0, resized = 1, continued = 2 };

  // Opens /dev/tty; without a controlling terminal the session is headless.
  // Installs the signal handlers that give the terminal back.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool headless() const { return fd_ < 0; }
  int fd() const { return fd_; }
  // Whether standard input is this terminal (then keys are read from it).
  bool standard_input_is_terminal() const;

  void enter_raw_mode();
  // Settings, cursor visibility and shape as they were at start.
  void give_back();
  void write_all(std::string_view bytes);

  // Becomes readable when a signal asks for a redraw; poll it beside the keys.
  int wake_fd() const;
  // The events since the last call (bits of Event).
  unsigned take_events();
  // The terminal's size in cells.
  void size(int& rows, int& columns) const;

  // Bytes to send at every end to show the cursor in its own shape again.
  void set_restore_sequence(std::string_view bytes);

 private:
  int fd_ = -1;
};

}  // namespace formwright
