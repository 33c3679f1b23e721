#pragma once
// Turns the cell grid into the bytes that bring a terminal up to it: only
// what changed since the last drawing is sent, in one string.

#include <cstdint>
#include <optional>
#include <string>

#include "console/linux/terminfo.h"
#include "console/screen_device.h"

namespace formwright {

struct TerminalPosition {
  int row = 0;  // from 0, as the terminal counts
  int column = 0;
  friend bool operator==(const TerminalPosition&, const TerminalPosition&) = default;
};

struct TerminalSize {
  int rows = screen_rows;
  int columns = screen_columns;
  bool fits_screen() const { return rows >= screen_rows && columns >= screen_columns; }
};

// What the terminal shows and what state it is in, as far as this program
// knows; unknown parts are empty and get sent again.
struct TerminalView {
  // A cell with `written` set stands on the terminal as this program drew it.
  CellGrid cells{};
  std::optional<TerminalPosition> cursor;
  std::optional<std::uint8_t> attribute;  // the colours and blink in effect
  std::optional<CursorShape> cursor_shape;
  // The terminal row that says the terminal is too small, while it does.
  std::optional<int> size_notice_row;
};

// The terminal's content and state are no longer known (it was resized, or
// others used it while the program was stopped): the next rendering draws
// every written cell and sets the whole state again.
void forget_terminal_content(TerminalView& view);

// The bytes that bring the terminal from `view` to `picture`, on a terminal
// of `size`; `view` becomes what the terminal shows afterwards.
std::string render(TerminalView& view, const ScreenPicture& picture, TerminalSize size,
                   const TerminalCapabilities& capabilities);

// The SGR parameters of one colour of the attribute byte (0 to 15 for a
// foreground, 0 to 7 for a background).
std::string foreground_parameters(int colour, bool direct_colour);
std::string background_parameters(int colour, bool direct_colour);

inline constexpr std::string_view size_notice =
    "Formwright needs a terminal of 80 columns by 25 rows.";

}  // namespace formwright
