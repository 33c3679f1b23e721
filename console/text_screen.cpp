/*
 * Keeps the 25 by 80 grid, the cursor and the colours in memory and applies shown text to them.
 * The show methods meet in show_text, which decides on a first line end, passes each byte to
 * act_on_character and then hands the printer echo what was shown. Changes to the grid, the cursor
 * or its shape set changed_, and the device sees them when present is called. A refused request
 * leaves the screen as it was, since the checks come before the first change.
 */
#include "console/text_screen.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "errors/failure.h"

namespace formwright {

namespace {

// Writing column 80 leaves the cursor at 81; the line end waits for the next character, so a full
// bottom row does not scroll at once.
constexpr int wrap_pending_column = screen_columns + 1;
constexpr int tab_width = 8;
// The count of a run is a 16-bit signed number.
constexpr int longest_run = 32767;

// The line end as the printer echo receives it.
constexpr std::string_view echoed_line_end = "\r\n";

namespace control {
constexpr std::uint8_t bell = 7;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t home = 11;
constexpr std::uint8_t form_feed = 12;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t right = 28;
constexpr std::uint8_t left = 29;
constexpr std::uint8_t up = 30;
constexpr std::uint8_t down = 31;
}  // namespace control

std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * screen_columns + (column - 1));
}

}  // namespace

TextScreen::TextScreen(ScreenDevice& device) : device_(device) {}

Cell& TextScreen::cell_at(int row, int column) { return cells_.at(cell_index(row, column)); }

const Cell& TextScreen::cell(int row, int column) const {
  return cells_.at(cell_index(row, column));
}

std::string TextScreen::row_text(int row) const {
  std::string text;
  text.reserve(screen_columns);
  for (int column = 1; column <= screen_columns; ++column) {
    text += static_cast<char>(cell(row, column).character);
  }
  return text;
}

void TextScreen::blank_row(int row, std::uint8_t attribute) {
  for (int column = 1; column <= screen_columns; ++column) {
    cell_at(row, column) = Cell{' ', attribute, true};
  }
}

void TextScreen::draw_last_row() {
  if (!function_key_row_) {
    blank_row(screen_rows, fill_attribute_);
    return;
  }
  blank_row(screen_rows, text_attribute_);
  // Labels 1 to 10 start at columns 1, 9 and so on up to 73. Only the character is set, as
  // blank_row has already given the attribute and written.
  for (int field = 1; field <= screen_columns / tab_width; ++field) {
    const std::string label = std::to_string(field);
    const int first_column = (field - 1) * tab_width + 1;
    for (std::size_t i = 0; i < label.size(); ++i) {
      cell_at(screen_rows, first_column + static_cast<int>(i)).character =
          static_cast<std::uint8_t>(label[i]);
    }
  }
}

void TextScreen::scroll_text_area() {
  // Top row first, so that each row is copied before it is overwritten. An area of one row copies
  // nothing and is just blanked.
  for (int row = top_; row < bottom_; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      cell_at(row, column) = cell_at(row + 1, column);
    }
  }
  blank_row(bottom_, fill_attribute_);
}

void TextScreen::line_end() {
  changed_ = true;
  cursor_column_ = 1;
  // Row 25 scrolls the area even when it lies below it: with the area 1 to 24, a line end on row
  // 25 moves the cursor to 24. Other rows outside the area simply step down.
  if (cursor_row_ == bottom_ || cursor_row_ == screen_rows) {
    scroll_text_area();
    cursor_row_ = bottom_;
  } else {
    ++cursor_row_;
  }
}

void TextScreen::write_character(std::uint8_t character) {
  changed_ = true;
  if (cursor_column_ == wrap_pending_column) line_end();
  cell_at(cursor_row_, cursor_column_) = Cell{character, text_attribute_, true};
  ++cursor_column_;
}

void TextScreen::tab() {
  // At least one blank is written, over what stood there: column 1 leads to 9, and so does column
  // 8. From 81 the first blank wraps, and the run ends at column 9 of the new row.
  do {
    write_character(' ');
  } while ((cursor_column_ - 1) % tab_width != 0);
}

// The wrap pending column counts as column 80 for the cursor keys.
void TextScreen::cursor_right() {
  if (cursor_column_ < screen_columns) {
    // At the right edge of the area's bottom row, or of a row outside the area, the cursor stays:
    // this key does not scroll.
    ++cursor_column_;
  } else if (cursor_row_ >= top_ && cursor_row_ < bottom_) {
    ++cursor_row_;
    cursor_column_ = 1;
  }
}

void TextScreen::cursor_left() {
  if (cursor_column_ > 1) {
    // From 81 this gives 79, not 80.
    cursor_column_ = std::min(cursor_column_, screen_columns) - 1;
  } else if (cursor_row_ > top_ && cursor_row_ <= bottom_) {
    --cursor_row_;
    cursor_column_ = screen_columns;
  }
}

void TextScreen::act_on_character(std::uint8_t character, std::string& echoed) {
  switch (character) {
    case control::bell:
      beep();
      break;
    case control::tab:
      tab();
      break;
    case control::line_feed:
    case control::carriage_return:
      // Either code ends a line by itself, so a CR LF in a text ends two, and the echo gets a CR
      // LF for each.
      line_end();
      echoed += echoed_line_end;
      return;
    case control::home:
      cursor_row_ = top_;
      cursor_column_ = 1;
      break;
    case control::form_feed:
      clear_text_area(clear_no_mode);
      break;
    case control::right:
      cursor_right();
      break;
    case control::left:
      cursor_left();
      break;
    case control::up:
      if (cursor_row_ > top_ && cursor_row_ <= bottom_) --cursor_row_;
      break;
    case control::down:
      if (cursor_row_ >= top_ && cursor_row_ < bottom_) ++cursor_row_;
      break;
    default:
      write_character(character);
      break;
  }
  echoed += static_cast<char>(character);
}

void TextScreen::show_text(std::string_view text, Fit fit, bool with_line_end) {
  changed_ = true;
  std::string echoed;
  const auto room = static_cast<std::size_t>(wrap_pending_column - cursor_column_);
  // At column 75 the room is 6, so a text of 7 bytes starts on a new line. At column 1 a new line
  // would gain nothing, so a longer text just wraps.
  if (fit == Fit::fitted && cursor_column_ != 1 && text.size() > room) {
    line_end();
    echoed += echoed_line_end;
  }
  for (const char character : text) act_on_character(static_cast<std::uint8_t>(character), echoed);
  if (with_line_end) {
    line_end();
    echoed += echoed_line_end;
  }
  // The screen is complete before the printer echo can fail.
  if (echo_ && !echoed.empty()) echo_(echoed);
}

void TextScreen::show(std::string_view text) { show_text(text, Fit::fitted, false); }

void TextScreen::show_line(std::string_view text) { show_text(text, Fit::fitted, true); }

void TextScreen::show_unfitted(std::string_view text) { show_text(text, Fit::unfitted, false); }

void TextScreen::clear_text_area(int mode) {
  if (mode != clear_no_mode && mode != clear_mode_1 && mode != clear_mode_2) {
    raise_failure(error::illegal_function_call);
  }
  // Mode 1 is for a graphics viewport, which the text screen does not have.
  if (mode == clear_mode_1) return;
  changed_ = true;
  for (int row = top_; row <= bottom_; ++row) blank_row(row, fill_attribute_);
  if (mode == clear_no_mode) draw_last_row();
  cursor_row_ = top_;
  cursor_column_ = 1;
}

void TextScreen::place_cursor(int row, int column) {
  // While the function-key row is off, row 25 is allowed even below the text area.
  const bool row_allowed =
      (row >= top_ && row <= bottom_) || (row == screen_rows && !function_key_row_);
  if (!row_allowed || column < 1 || column > screen_columns) {
    raise_failure(error::illegal_function_call);
  }
  changed_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void TextScreen::set_colours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raise_failure(error::illegal_function_call);
  }
  const int blink = foreground >= 16 ? 0x80 : 0;
  // Foregrounds 16 to 31 mean blink, and backgrounds 8 to 15 fold onto 0 to 7: foreground 20 with
  // background 9 gives 4 + 16 + 0x80 = 0x94. Cells already written keep their attribute.
  const auto attribute = static_cast<std::uint8_t>(foreground % 16 + 16 * (background % 8) + blink);
  text_attribute_ = attribute;
  fill_attribute_ = attribute;
}

void TextScreen::set_text_area(int top, int bottom) {
  if (top < 1 || top > bottom || bottom > screen_rows) {
    raise_failure(error::illegal_function_call);
  }
  changed_ = true;
  top_ = top;
  bottom_ = bottom;
  cursor_row_ = top;
  cursor_column_ = 1;
}

std::string TextScreen::make_run(int count, std::string_view text) {
  // A count of 0 gives an empty string, but an empty text is refused even then, as it has no first
  // byte to repeat.
  if (count < 0 || count > longest_run || text.empty()) {
    raise_failure(error::illegal_function_call);
  }
  return std::string(static_cast<std::size_t>(count), text.front());
}

void TextScreen::beep() { device_.beep(); }

void TextScreen::toggle_function_key_row() {
  changed_ = true;
  function_key_row_ = !function_key_row_;
  draw_last_row();
}

void TextScreen::move_cursor(int row, int column) {
  changed_ = true;
  cursor_row_ = std::clamp(row, 1, screen_rows);
  // 81 is let through, so that a pending wrap can be set again.
  cursor_column_ = std::clamp(column, 1, wrap_pending_column);
}

void TextScreen::set_cursor_shape(CursorShape shape) {
  changed_ = true;
  cursor_shape_ = shape;
}

void TextScreen::present() {
  // Most calls come before a printer byte, with nothing changed since the last.
  if (!changed_) return;
  changed_ = false;
  Presented now{cells_, cursor_row_, std::min(cursor_column_, screen_columns), cursor_shape_};
  // Changes may cancel out, such as a cursor moved away and back; then nothing is drawn.
  if (presented_ == now) return;
  presented_ = std::move(now);
  device_.present(ScreenPicture{cells_, presented_->cursor_row, presented_->cursor_column,
                                presented_->cursor_shape});
}

// An empty function turns the echo off.
void TextScreen::set_echo(std::function<void(std::string_view)> echo) { echo_ = std::move(echo); }

}  // namespace formwright
