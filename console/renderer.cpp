/*
 * Works out the bytes that turn what the terminal shows now into the wanted picture. render
 * compares the two grids cell by cell and hands each difference to a Painter, which collects
 * cursor moves, colours and glyphs in one string and updates the shared TerminalView as it goes.
 * Later calls leave out what the view already holds, so each returned string must reach the
 * terminal whole and in order.
 */
#include "console/renderer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/cp437.h"

namespace formwright {
namespace {

struct Rgb {
  int red;
  int green;
  int blue;
};

// The sixteen colours of the colour graphics adapter, brown included.
constexpr std::array<Rgb, 16> cga_colours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::uint8_t notice_attribute = 0x70;  // black on light grey
constexpr std::uint8_t blank_attribute = 0x07;
constexpr std::uint8_t blink_bit = 0x80;

// The adapter counts blue, green, red from bit 0; SGR counts red, green, blue.
int ansi_colour(int cga_colour) {
  // Green keeps bit 1 while bits 0 and 2 change places: blue 1 becomes 4, and brown 6 (binary 110)
  // becomes 3.
  return (cga_colour & 2) | ((cga_colour & 1) << 2) | ((cga_colour & 4) >> 2);
}

// The index is not checked, so the colour must be 0 to 15. Selector 38;2 with colour 4 gives
// 38;2;170;0;0.
std::string rgb_parameters(std::string_view selector, int colour) {
  const Rgb& rgb = cga_colours[static_cast<std::size_t>(colour)];
  std::string parameters(selector);
  for (const int part : {rgb.red, rgb.green, rgb.blue}) {
    parameters += ';';
    parameters += std::to_string(part);
  }
  return parameters;
}

std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>(row * screen_columns + column);
}

// Appends to one output string and keeps the view in step with it.
class Painter {
 public:
  Painter(TerminalView& view, TerminalSize size, const TerminalCapabilities& capabilities)
      : view_(view), size_(size), capabilities_(capabilities) {}

  void move_to(TerminalPosition position) {
    // An unknown cursor equals no position, so it gets a sequence; neighbouring cells in a row
    // need none, as put has already moved the view's cursor on.
    if (view_.cursor == position) return;
    out_ += capabilities_.cursor_address(position.row, position.column);
    view_.cursor = position;
  }

  void use_attribute(std::uint8_t attribute) {
    // Dropped before the comparison, so that cells differing only in blink cost no sequence on a
    // terminal without it.
    if (!capabilities_.blink) attribute &= static_cast<std::uint8_t>(~blink_bit);
    if (view_.attribute == attribute) return;
    std::string parameters;
    const auto add = [&parameters](std::string_view parameter) {
      if (!parameters.empty()) parameters += ';';
      parameters += parameter;
    };
    const bool known = view_.attribute.has_value();
    const std::uint8_t before = view_.attribute.value_or(0);
    // With nothing known, 0 resets the terminal first and both colours follow: without direct
    // colour, 0x70 gives 0;30;47. Going from a known 0x07 to 0x17 sends 44 alone.
    if (!known) add("0");
    if (!known || (before & 0x0F) != (attribute & 0x0F)) {
      add(foreground_parameters(attribute & 0x0F, capabilities_.direct_colour));
    }
    if (!known || (before & 0x70) != (attribute & 0x70)) {
      add(background_parameters((attribute >> 4) & 0x07, capabilities_.direct_colour));
    }
    const bool blink = (attribute & blink_bit) != 0;
    if (known ? blink != ((before & blink_bit) != 0) : blink) add(blink ? "5" : "25");
    out_ += "\x1b[";
    out_ += parameters;
    out_ += 'm';
    view_.attribute = attribute;
  }

  // One glyph at the cursor; in the last column the terminal's cursor waits
  // to wrap, and where it then stands is left unknown.
  void put(std::string_view glyph) {
    out_ += glyph;
    if (view_.cursor && view_.cursor->column + 1 < size_.columns) {
      ++view_.cursor->column;
    } else {
      view_.cursor.reset();
    }
  }

  // A whole terminal row in one attribute: the text, then blanks.
  void fill_row(int row, std::string_view text, std::uint8_t attribute) {
    move_to({row, 0});
    use_attribute(attribute);
    for (int column = 0; column < size_.columns; ++column) {
      const auto index = static_cast<std::size_t>(column);
      put(index < text.size() ? text.substr(index, 1) : std::string_view(" "));
    }
    // The model's cells on that row no longer show as drawn.
    if (row < screen_rows) {
      // Clearing written makes these cells differ from any written cell of a picture, so render
      // draws them again once the row is free.
      for (int column = 0; column < screen_columns; ++column) {
        view_.cells[cell_index(row, column)].written = false;
      }
    }
  }

  void append(std::string_view bytes) { out_ += bytes; }
  std::string take() { return std::move(out_); }

 private:
  TerminalView& view_;
  TerminalSize size_;
  const TerminalCapabilities& capabilities_;
  std::string out_;
};

int cursor_style(CursorShape shape) {
  constexpr int steady_block = 2;
  constexpr int steady_underline = 4;
  return shape == CursorShape::underline ? steady_underline : steady_block;
}

}  // namespace

std::string foreground_parameters(int colour, bool direct_colour) {
  if (direct_colour) return rgb_parameters("38;2", colour);
  // Colours 0 to 7 use 30 to 37, and 8 to 15 use 90 to 97: colour 12 gives 90 + 1 = 91.
  return std::to_string((colour < 8 ? 30 : 90) + ansi_colour(colour & 7));
}

std::string background_parameters(int colour, bool direct_colour) {
  if (direct_colour) return rgb_parameters("48;2", colour);
  return std::to_string(40 + ansi_colour(colour & 7));
}

void forget_terminal_content(TerminalView& view) {
  // render blanks an old notice only if the view still names its row, so this one field outlives
  // the reset.
  const std::optional<int> notice_row = view.size_notice_row;
  view = TerminalView{};
  view.size_notice_row = notice_row;
}

std::string render(TerminalView& view, const ScreenPicture& picture, TerminalSize size,
                   const TerminalCapabilities& capabilities) {
  // Leaves the view as it is, and keeps the clamps below from getting an upper bound under 0.
  if (size.rows < 1 || size.columns < 1) return {};
  Painter painter(view, size, capabilities);
  const std::optional<int> notice_row =
      size.fits_screen() ? std::nullopt : std::optional<int>(size.rows - 1);

  if (view.size_notice_row != notice_row) {
    // A resized terminal may have moved the notice anywhere (some pull lines
    // back from their scrollback): blank it all, the drawing follows.
    if (view.size_notice_row) {
      for (int row = 0; row < size.rows; ++row) painter.fill_row(row, "", blank_attribute);
    }
    view.size_notice_row.reset();
  }
  // Hidden before drawing, so that it does not run along the changes.
  if (picture.cursor_shape == CursorShape::hidden && view.cursor_shape != CursorShape::hidden) {
    painter.append(capabilities.cursor_invisible);
    view.cursor_shape = CursorShape::hidden;
  }

  // The notice costs picture rows only on a short terminal: 24 rows put it on row 23 and leave
  // rows 0 to 22, while 30 rows by 70 columns keep all 25.
  const int rows = std::min(screen_rows, notice_row.value_or(screen_rows));
  const int columns = std::min(screen_columns, size.columns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = picture.cells[cell_index(row, column)];
      Cell& shown = view.cells[cell_index(row, column)];
      // An unwritten cell is passed over, which leaves on the terminal what stood there. The
      // comparison includes written, so after forget_terminal_content each written cell differs.
      if (!cell.written || shown == cell) continue;
      painter.move_to({row, column});
      painter.use_attribute(cell.attribute);
      painter.put(cp437_glyph(cell.character));
      shown = cell;
    }
  }

  if (notice_row && view.size_notice_row != notice_row) {
    painter.fill_row(*notice_row, size_notice, notice_attribute);
    view.size_notice_row = notice_row;
  }

  // The picture counts from 1 and the terminal from 0. On a terminal of 20 rows by 60 columns, row
  // 25, column 80 ends up at 19, 59.
  painter.move_to({std::clamp(picture.cursor_row - 1, 0, size.rows - 1),
                   std::clamp(picture.cursor_column - 1, 0, size.columns - 1)});
  if (picture.cursor_shape != CursorShape::hidden && view.cursor_shape != picture.cursor_shape) {
    // An unknown shape counts as hidden, so cnorm goes out before the style; a change between two
    // visible shapes sends the style alone.
    if (view.cursor_shape.value_or(CursorShape::hidden) == CursorShape::hidden) {
      painter.append(capabilities.cursor_normal);
    }
    if (capabilities.set_cursor_style) {
      painter.append(capabilities.set_cursor_style(cursor_style(picture.cursor_shape)));
    }
    view.cursor_shape = picture.cursor_shape;
  }
  return painter.take();
}

}  // namespace formwright
