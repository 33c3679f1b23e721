/*
 * Feeds terminal bytes to libvterm and reads back the resulting cells, text and cursor, so that a
 * test can judge output by its effect. A fixed set of xterm-like capabilities stands beside it for
 * producing such bytes. Cells and cursor position are asked of libvterm at each call, while cursor
 * visibility, shape and blinking are kept from its property callback.
 */
#pragma once
// A terminal emulator in memory, to see what the sent bytes show.

#include <vterm.h>

#include <string>
#include <string_view>

#include "console/linux/terminfo.h"

namespace formwright::testing {

// Sequences of an xterm-like terminal, as the terminfo database gives them.
inline TerminalCapabilities xterm_capabilities(bool direct_colour) {
  TerminalCapabilities capabilities;
  capabilities.term_name = direct_colour ? "xterm-direct" : "xterm";
  capabilities.known = true;
  // Terminfo counts rows and columns from 0 but the sequence counts from 1: (4, 9) gives
  // "\x1b[5;10H".
  capabilities.cursor_address = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  capabilities.exit_attributes = "\x1b(B\x1b[m";
  capabilities.cursor_invisible = "\x1b[?25l";
  capabilities.cursor_normal = "\x1b[?12l\x1b[?25h";
  capabilities.bell = "\a";
  capabilities.keypad_transmit = "\x1b[?1h\x1b=";
  capabilities.keypad_local = "\x1b[?1l\x1b>";
  capabilities.set_cursor_style = [](int style) { return "\x1b[" + std::to_string(style) + " q"; };
  capabilities.reset_cursor_style = "\x1b[0 q";
  capabilities.colours = direct_colour ? 0x1000000 : 8;
  capabilities.direct_colour = direct_colour;
  capabilities.blink = true;
  return capabilities;
}

struct EmulatedCell {
  char32_t character = 0;
  VTermColor foreground{};
  VTermColor background{};
  bool blink = false;
};

// Not copyable: libvterm holds pointers to this object and to its callbacks_, and the destructor
// frees the one VTerm.
class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns) : terminal_(vterm_new(rows, columns)) {
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    // libvterm keeps the address of this struct instead of copying it, so it has to be a member
    // that lives as long as the terminal.
    callbacks_.settermprop = &EmulatedTerminal::set_property;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // The screen must be reset before use. Doing it after the callbacks are set lets the cursor
    // properties of the reset reach set_property.
    vterm_screen_reset(screen_, 1);
  }
  // Frees the screen too, which belongs to the VTerm.
  ~EmulatedTerminal() { vterm_free(terminal_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }
  void resize(int rows, int columns) { vterm_set_size(terminal_, rows, columns); }

  // Rows and columns from 0.
  EmulatedCell cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    // Only the first code point of the cell is kept, without combining characters. It is 0 where
    // nothing was ever drawn, which differs from a drawn blank.
    return {cell.chars[0], cell.fg, cell.bg, cell.attrs.blink != 0};
  }
  // The characters of a row as UTF-32, blanks for empty cells, trailing blanks cut.
  std::u32string row_text(int row) const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(terminal_, &rows, &columns);
    std::u32string text;
    for (int column = 0; column < columns; ++column) {
      const char32_t character = cell(row, column).character;
      text += character == 0 ? U' ' : character;
    }
    // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(U' ') + 1);
    return text;
  }
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position;
  }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool cursor_blinks() const { return cursor_blink_; }

 private:
  static int set_property(VTermProp property, VTermValue* value, void* self) {
    auto& terminal = *static_cast<EmulatedTerminal*>(self);
    if (property == VTERM_PROP_CURSORVISIBLE) terminal.cursor_visible_ = value->boolean != 0;
    if (property == VTERM_PROP_CURSORSHAPE) terminal.cursor_shape_ = value->number;
    if (property == VTERM_PROP_CURSORBLINK) terminal.cursor_blink_ = value->boolean != 0;
    // A nonzero result accepts the change; on 0 libvterm would not store the new value.
    return 1;
  }

  VTerm* terminal_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursor_blink_ = true;
};

}  // namespace formwright::testing
