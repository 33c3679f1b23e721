#pragma once
// The device side of the text screen: whatever draws the cell grid.

#include <array>
#include <cstdint>

namespace formwright {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  // False until this program first writes or blanks the cell: the display
  // keeps showing what was there before the program started.
  bool written = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Row-major, rows and columns from 1: cell (r, c) is at (r - 1) * 80 + (c - 1).
using CellGrid = std::array<Cell, screen_rows * screen_columns>;

enum class CursorShape { hidden, underline, lower_half };

struct ScreenPicture {
  const CellGrid& cells;
  int cursor_row;     // 1 to 25
  int cursor_column;  // 1 to 80: the wrap pending column shows as 80
  CursorShape cursor_shape;
};

class ScreenDevice {
 public:
  virtual ~ScreenDevice() = default;
  // Brings the display up to the picture.
  virtual void present(const ScreenPicture& picture) = 0;
  // Sounds the console bell.
  virtual void beep() = 0;
};

}  // namespace formwright
