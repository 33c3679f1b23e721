/*
 * Draws by sending the bytes that render() makes from the wanted picture and view_, which stands
 * for what the terminal shows. present() keeps a copy of the picture, so that redraw_all() can
 * repeat it after a resize or a continue. Both forget view_ when a full drawing is needed.
 */
#include "console/linux/terminal_screen.h"

#include <utility>

namespace formwright {

TerminalScreen::TerminalScreen(TerminalSession& session, TerminalCapabilities capabilities)
    : session_(session), capabilities_(std::move(capabilities)) {
  session_.size(size_.rows, size_.columns);
  session_.set_restore_sequence(capabilities_.exit_attributes + capabilities_.cursor_normal +
                                capabilities_.reset_cursor_style + capabilities_.keypad_local);
  session_.set_raw_mode_sequence(capabilities_.keypad_transmit);
}

void TerminalScreen::present(const ScreenPicture& picture) {
  if (session_.headless()) return;
  cells_ = picture.cells;
  cursor_row_ = picture.cursor_row;
  cursor_column_ = picture.cursor_column;
  cursor_shape_ = picture.cursor_shape;
  presented_ = true;
  if (session_.take_redraw_request()) forget_terminal_state();
  draw(picture);
}

void TerminalScreen::handle_events(unsigned events) {
  constexpr auto redraw_events = static_cast<unsigned>(TerminalSession::Event::resized) |
                                 static_cast<unsigned>(TerminalSession::Event::continued);
  if ((events & redraw_events) != 0) redraw_all();
}

void TerminalScreen::redraw_all() {
  if (session_.headless()) return;
  // Taken before the size is read: a resize arriving later sets the request again, and the next
  // present() draws in full.
  session_.take_redraw_request();
  forget_terminal_state();
  // Before the first present() the stored cells are no picture, and drawing them would overwrite
  // what the terminal shows.
  if (presented_) draw({cells_, cursor_row_, cursor_column_, cursor_shape_});
}

void TerminalScreen::beep() { session_.write_all(capabilities_.bell); }

void TerminalScreen::draw(const ScreenPicture& picture) {
  session_.write_all(render(view_, picture, size_, capabilities_));
}

void TerminalScreen::forget_terminal_state() {
  session_.size(size_.rows, size_.columns);
  forget_terminal_content(view_);
}

}  // namespace formwright
