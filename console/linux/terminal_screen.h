#pragma once
// The text screen drawn on the controlling terminal, in its top-left 80 by
// 25 cells, changes only.

#include "console/linux/terminal_session.h"
#include "console/linux/terminfo.h"
#include "console/renderer.h"
#include "console/screen_device.h"

namespace formwright {

class TerminalScreen : public ScreenDevice {
 public:
  // Draws nothing yet: the terminal keeps what it shows until the program
  // writes over it. Tells the session how to give the cursor back.
  TerminalScreen(TerminalSession& session, TerminalCapabilities capabilities);

  void present(const ScreenPicture& picture) override;
  void beep() override;

  // The session's events (bits of TerminalSession::Event) seen while
  // waiting for keys: after a resize or a continue the last picture is drawn
  // again in full, at once. present() also draws in full after one, whoever
  // took the event.
  void handle_events(unsigned events);

 private:
  void redraw_all();
  void draw(const ScreenPicture& picture);
  void forget_terminal_state();

  TerminalSession& session_;
  TerminalCapabilities capabilities_;
  TerminalView view_;
  TerminalSize size_;
  // The last picture, for a redraw without a new one.
  CellGrid cells_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CursorShape cursor_shape_ = CursorShape::hidden;
  bool presented_ = false;
};

}  // namespace formwright
