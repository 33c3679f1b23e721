#pragma once
// The text screen: 25 rows of 80 cells of code page 437 bytes and attributes,
// the text area inside which shown text scrolls, the cursor with its wrap
// pending column, the colours and the function-key row.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_device.h"

namespace formwright {

class TextScreen {
 public:
  // Clear modes; any other value is refused with error 5.
  static constexpr int clear_no_mode = -1;
  static constexpr int clear_mode_1 = 1;
  static constexpr int clear_mode_2 = 2;

  explicit TextScreen(ScreenDevice& device);

  // Show a text at the cursor with the fit rule; show_line adds a line end.
  void show(std::string_view text);
  void show_line(std::string_view text);
  // Shows a text character by character without the fit rule (the prompt of
  // a typed line).
  void show_unfitted(std::string_view text);
  // The line end: column 1 of the next row, scrolling the text area at its bottom.
  void line_end();

  void clear_text_area(int mode);
  void place_cursor(int row, int column);
  void set_colours(int foreground, int background);
  void set_text_area(int top, int bottom);
  static std::string make_run(int count, std::string_view text);
  void beep();

  // Ctrl+T of the line editor: switches the function-key row and redraws
  // the last row at once.
  void toggle_function_key_row();
  bool function_key_row() const { return function_key_row_; }

  // What the line editor needs to echo and redraw its line.
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }  // 1 to 81 (81: wrap pending)
  // Moves the cursor anywhere on the grid, without the checks of place_cursor.
  void move_cursor(int row, int column);
  // Writes one character as shown text does (wrap pending first, then the
  // cell and the column), never acting on control codes.
  void write_character(std::uint8_t character);
  void set_cursor_shape(CursorShape shape);

  int text_top() const { return top_; }
  int text_bottom() const { return bottom_; }
  std::uint8_t text_attribute() const { return text_attribute_; }
  std::uint8_t fill_attribute() const { return fill_attribute_; }
  const CellGrid& cells() const { return cells_; }
  const Cell& cell(int row, int column) const;
  // The characters of one row, 80 bytes.
  std::string row_text(int row) const;

  // Draws the screen on its device if anything changed since the last time.
  void present();

  // The printer echo: while set, every character shown is also passed here.
  void set_echo(std::function<void(std::string_view)> echo);

 private:
  // What the device was last shown, so that present() draws only a change.
  struct Presented {
    CellGrid cells;
    int cursor_row;
    int cursor_column;
    CursorShape cursor_shape;
    friend bool operator==(const Presented&, const Presented&) = default;
  };

  Cell& cell_at(int row, int column);
  void blank_row(int row, std::uint8_t attribute);
  void draw_last_row();
  void scroll_text_area();
  enum class Fit { fitted, unfitted };
  void show_text(std::string_view text, Fit fit, bool with_line_end);
  // Acts on one character of a shown text; adds to what the printer echo receives.
  void act_on_character(std::uint8_t character, std::string& echoed);
  void tab();
  void cursor_right();
  void cursor_left();

  ScreenDevice& device_;
  CellGrid cells_{};
  int top_ = 1;
  int bottom_ = screen_rows - 1;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  std::uint8_t text_attribute_ = 0x07;
  std::uint8_t fill_attribute_ = 0x07;
  bool function_key_row_ = false;
  CursorShape cursor_shape_ = CursorShape::hidden;
  std::optional<Presented> presented_;
  // Set by every change of the cells, the cursor or its shape; present()
  // compares with what was presented only when it is set.
  bool changed_ = true;
  std::function<void(std::string_view)> echo_;
};

}  // namespace formwright
