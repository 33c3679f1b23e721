/*
 * Tests render(), which turns a picture of 25 by 80 cells into the bytes that bring a terminal up
 * to date. A TerminalView carries what the terminal is known to show from one call to the next, so
 * the order of calls matters, and forget_terminal_content() drops that knowledge. The first half
 * compares exact byte strings to prove that little is sent. The second half feeds the bytes to an
 * emulated terminal and compares what it shows with the picture.
 */
#include "console/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/cp437.h"
#include "console/terminal/emulated_terminal.h"

namespace formwright {
namespace {

using testing::EmulatedCell;
using testing::EmulatedTerminal;
using testing::xterm_capabilities;

// Turns a position counted from 1 into an index: row 5, column 10 gives 4 * 80 + 9 = 329. The
// range is not checked, so column 81 would be the first cell of the next row.
std::size_t at(int row, int column) {
  return static_cast<std::size_t>((row - 1) * screen_columns + (column - 1));
}

// Stores the characters as code page 437 bytes and marks their cells as written. There is no
// wrapping or clipping; the caller keeps the text within the grid.
void put_text(CellGrid& cells, int row, int column, std::string_view text,
              std::uint8_t attribute = 0x07) {
  for (const char character : text) {
    cells[at(row, column++)] = {static_cast<std::uint8_t>(character), attribute, true};
  }
}

// Every cell counts as written here, so a first render draws all of them. Tests that start from
// CellGrid cells{} instead leave untouched cells unwritten.
CellGrid blank_grid() {
  CellGrid cells;
  cells.fill({' ', 0x07, true});
  return cells;
}

// Widens char by char without decoding UTF-8, so it suits ASCII only.
std::u32string u32(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// A terminal on which `drawn` stands, with the cursor at the top left and
// hidden, and attribute 07h in effect: the start of every change below.
struct Drawn {
  CellGrid cells = blank_grid();
  TerminalView view;
  TerminalCapabilities capabilities = xterm_capabilities(false);

  // The bytes are thrown away; the call is made for its effect on the view. The empty third
  // argument is the place of the terminal size, and with it the tests below expect the full
  // picture to be drawn.
  Drawn() { render(view, {cells, 1, 1, CursorShape::hidden}, {}, capabilities); }
  // Each call also updates the view, so the next one is measured against this picture.
  std::string change(int cursor_row, int cursor_column, CursorShape shape = CursorShape::hidden) {
    return render(view, {cells, cursor_row, cursor_column, shape}, {}, capabilities);
  }
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. The cursor position is where the picture wants the cursor after the change.
struct ChangeCase {
  const char* name;
  void (*change)(CellGrid&);
  int cursor_row;
  int cursor_column;
  std::string bytes;
};

class RendererChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RendererChanges, SendsOnlyWhatChanged) {
  Drawn drawn;
  GetParam().change(drawn.cells);
  EXPECT_EQ(drawn.change(GetParam().cursor_row, GetParam().cursor_column), GetParam().bytes);
}

// A closing cursor move is expected only where drawing did not already end at the wanted place.
// XYZ from column 10 leaves the cursor at 13, so asking for 13 costs nothing, while one_cell has
// to go back to 1;1. A character in column 80 leaves the cursor waiting at the margin, so
// bottom_right_then_cursor expects a move even to that same cell.
INSTANTIATE_TEST_SUITE_P(
    Table, RendererChanges,
    ::testing::Values(
        ChangeCase{"nothing", [](CellGrid&) {}, 1, 1, ""},
        ChangeCase{"cursor_only", [](CellGrid&) {}, 7, 3, "\x1b[7;3H"},
        ChangeCase{"one_cell", [](CellGrid& c) { put_text(c, 5, 10, "X"); }, 1, 1,
                   "\x1b[5;10HX\x1b[1;1H"},
        ChangeCase{"neighbours_share_one_move", [](CellGrid& c) { put_text(c, 5, 10, "XYZ"); }, 5,
                   13, "\x1b[5;10HXYZ"},
        ChangeCase{"gap_needs_a_move",
                   [](CellGrid& c) {
                     // Column 11 between the two is unchanged, and the renderer jumps over it
                     // instead of sending its blank again.
                     put_text(c, 5, 10, "X");
                     put_text(c, 5, 12, "Y");
                   },
                   5, 13, "\x1b[5;10HX\x1b[5;12HY"},
        ChangeCase{"same_character_is_not_sent", [](CellGrid& c) { put_text(c, 5, 10, " A "); }, 5,
                   13, "\x1b[5;11HA\x1b[5;13H"},
        ChangeCase{"attribute_alone_is_a_change", [](CellGrid& c) { put_text(c, 2, 1, " ", 0x04); },
                   2, 2, "\x1b[2;1H\x1b[31m "},
        ChangeCase{"colours_changed_parts_only",
                   [](CellGrid& c) {
                     // 1Eh is colour 14 on 1, sent as 93 and 44. 17h then changes only the
                     // foreground, to 37, and 07h only the background, to 40. No move comes first,
                     // as the cursor already stands at 1;1.
                     put_text(c, 1, 1, "A", 0x1E);
                     put_text(c, 1, 2, "B", 0x17);
                     put_text(c, 1, 3, "C", 0x07);
                   },
                   1, 4, "\x1b[93;44mA\x1b[37mB\x1b[40mC"},
        ChangeCase{"blink_on_and_off",
                   [](CellGrid& c) {
                     // Bit 7 is blink and the rest equals the 07h in effect, so no colour is sent.
                     put_text(c, 1, 1, "A", 0x87);
                     put_text(c, 1, 2, "B", 0x07);
                   },
                   1, 3, "\x1b[5mA\x1b[25mB"},
        ChangeCase{"last_column_then_next_row",
                   [](CellGrid& c) {
                     // The next row gets its own move; the renderer does not lean on the terminal
                     // wrapping after column 80.
                     put_text(c, 3, 80, "A");
                     put_text(c, 4, 1, "B");
                   },
                   4, 2, "\x1b[3;80HA\x1b[4;1HB"},
        ChangeCase{"bottom_right_then_cursor", [](CellGrid& c) { put_text(c, 25, 80, "Z"); }, 25,
                   80, "\x1b[25;80HZ\x1b[25;80H"},
        ChangeCase{"unwritten_cells_are_never_drawn",
                   [](CellGrid& c) {
                     // Character and attribute both differ from the drawn ones, but the cleared
                     // written flag alone keeps the cell out.
                     c[at(5, 5)] = {'Q', 0x4F, false};
                   },
                   1, 1, ""},
        ChangeCase{"glyphs_in_utf8",
                   [](CellGrid& c) {
                     c[at(1, 1)] = {0xC9, 0x07, true};
                     // Byte 0 looks like the blank already there, yet it is sent, which keeps the
                     // run going without a move.
                     c[at(1, 2)] = {0x00, 0x07, true};
                     c[at(1, 3)] = {0x01, 0x07, true};
                   },
                   1, 4, "\u2554 \u263A"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Renderer, TypedCharacterCostsOnlyItsGlyph) {
  Drawn drawn;
  put_text(drawn.cells, 19, 1, "Name? ");
  // Sets the starting point: prompt drawn, cursor shown behind it at column 7.
  drawn.change(19, 7, CursorShape::underline);
  put_text(drawn.cells, 19, 7, "a");
  const std::string typed = drawn.change(19, 8, CursorShape::underline);
  EXPECT_EQ(typed, "a");
  // Inserting before the end moves the rest of the line along.
  put_text(drawn.cells, 19, 7, "ba");
  // The cursor stands at 8 from the last call. It goes back to 7, "ba" carries it to 9, and a
  // second move returns it to 8.
  const std::string inserted = drawn.change(19, 8, CursorShape::underline);
  EXPECT_EQ(inserted, "\x1b[19;7Hba\x1b[19;8H");
  // The bytes come to 7 + 2 + 7 = 16.
  EXPECT_LT(inserted.size(), 32u);
}

struct ShapeCase {
  CursorShape from;
  CursorShape to;
  std::string bytes;
};

class CursorShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CursorShapes, ChangeSendsTheLeastSequence) {
  Drawn drawn;
  // Brings the view to the first shape; only the step from there to the second is compared.
  drawn.change(1, 1, GetParam().from);
  EXPECT_EQ(drawn.change(1, 1, GetParam().to), GetParam().bytes);
}

// Showing a hidden cursor needs both the visibility and the style sequence, in that order. Between
// two visible shapes the style is enough, and hiding needs no style. Styles 4 and 2 are the steady
// underline and the steady block.
INSTANTIATE_TEST_SUITE_P(
    Table, CursorShapes,
    ::testing::Values(
        ShapeCase{CursorShape::hidden, CursorShape::underline, "\x1b[?12l\x1b[?25h\x1b[4 q"},
        ShapeCase{CursorShape::hidden, CursorShape::lower_half, "\x1b[?12l\x1b[?25h\x1b[2 q"},
        ShapeCase{CursorShape::underline, CursorShape::lower_half, "\x1b[2 q"},
        ShapeCase{CursorShape::lower_half, CursorShape::hidden, "\x1b[?25l"},
        ShapeCase{CursorShape::underline, CursorShape::underline, ""}));

// A fresh view knows nothing of the terminal, so the cursor is hidden explicitly and the
// attributes start with 0, a full reset, followed by both colours. The A ends at column 2, where
// the cursor is wanted.
TEST(Renderer, FirstDrawingSetsTheWholeState) {
  CellGrid cells{};
  put_text(cells, 6, 1, "A");
  TerminalView view;
  EXPECT_EQ(render(view, {cells, 6, 2, CursorShape::hidden}, {}, xterm_capabilities(false)),
            "\x1b[?25l\x1b[6;1H\x1b[0;37;40mA");
}

TEST(Renderer, TerminalWithoutBlinkGetsNoBlinkSequence) {
  Drawn drawn;
  drawn.capabilities.blink = false;
  // 87h differs from the 07h in effect only by blink, so nothing is left to send but the
  // character.
  put_text(drawn.cells, 1, 1, "A", 0x87);
  EXPECT_EQ(drawn.change(1, 2), "A");
}

TEST(Renderer, TerminalWithoutCursorStylesStillShowsTheCursor) {
  Drawn drawn;
  // Without a style sequence the renderer must skip that step and still send the one that shows
  // the cursor.
  drawn.capabilities.set_cursor_style = nullptr;
  EXPECT_EQ(drawn.change(1, 1, CursorShape::underline), "\x1b[?12l\x1b[?25h");
}

struct ColourCase {
  int colour;
  std::string foreground;
  std::string background;
};

class SixteenColours : public ::testing::TestWithParam<ColourCase> {};

// The adapter has blue in bit 0 and red in bit 2, SGR the other way round: colour 1 becomes 34, 4
// becomes 31, and 6 (red and green) becomes 33. Colours from 8 up use the range from 90, so 12
// gives 91.
TEST_P(SixteenColours, SwapRedAndBlueAndUseBrightCodes) {
  EXPECT_EQ(foreground_parameters(GetParam().colour, false), GetParam().foreground);
  // The background has only three bits in an attribute, as bit 7 means blink, so colours from 8 up
  // have no background to test.
  if (GetParam().colour < 8) {
    EXPECT_EQ(background_parameters(GetParam().colour, false), GetParam().background);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SixteenColours,
                         ::testing::Values(ColourCase{0, "30", "40"}, ColourCase{1, "34", "44"},
                                           ColourCase{2, "32", "42"}, ColourCase{3, "36", "46"},
                                           ColourCase{4, "31", "41"}, ColourCase{5, "35", "45"},
                                           ColourCase{6, "33", "43"}, ColourCase{7, "37", "47"},
                                           ColourCase{8, "90", ""}, ColourCase{9, "94", ""},
                                           ColourCase{12, "91", ""}, ColourCase{14, "93", ""},
                                           ColourCase{15, "97", ""}));

TEST(DirectColours, AreTheAdapterColoursExactly) {
  // Colour 6 is brown: its green is 85, not the 170 that the pattern of the other dark colours
  // would give.
  EXPECT_EQ(foreground_parameters(6, true), "38;2;170;85;0");
  EXPECT_EQ(foreground_parameters(9, true), "38;2;85;85;255");
  EXPECT_EQ(background_parameters(1, true), "48;2;0;0;170");
  EXPECT_EQ(background_parameters(7, true), "48;2;170;170;170");
}

// What a terminal emulator shows after the bytes.

// The SGR parameters that would give the colour the emulator shows.
std::string shown_parameters(const VTermColor& colour, bool foreground) {
  if (VTERM_COLOR_IS_RGB(&colour)) {
    return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(colour.rgb.red) + ";" +
           std::to_string(colour.rgb.green) + ";" + std::to_string(colour.rgb.blue);
  }
  // Indexes are already in SGR order, so no swap is needed here. Index 12 as foreground gives 30 +
  // 12 - 8 + 60 = 94. Only indexes 0 to 15 are meaningful.
  const int index = colour.indexed.idx;
  return std::to_string((foreground ? 30 : 40) + (index < 8 ? index : index - 8 + 60));
}

// Every written cell shows its glyph, colours and blink.
void expect_shows(const EmulatedTerminal& terminal, const CellGrid& cells, bool direct_colour) {
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = cells[at(row, column)];
      if (!cell.written) continue;
      const EmulatedCell shown = terminal.cell(row - 1, column - 1);
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
      // The raw character is compared, so a written blank must really have been sent: a cell never
      // drawn would give 0, not 20h.
      ASSERT_EQ(shown.character, cp437_code_point(cell.character));
      ASSERT_EQ(shown_parameters(shown.foreground, true),
                foreground_parameters(cell.attribute & 0x0F, direct_colour));
      ASSERT_EQ(shown_parameters(shown.background, false),
                background_parameters((cell.attribute >> 4) & 0x07, direct_colour));
      ASSERT_EQ(shown.blink, (cell.attribute & 0x80) != 0);
    }
  }
}

TEST(RendererOnEmulator, KeepsWhatTheTerminalShowedWhereNothingWasWritten) {
  EmulatedTerminal terminal(25, 80);
  terminal.feed("$ formwright\r\n");
  // No cell is written yet, so everything outside Hello has to keep what the shell line left
  // there.
  CellGrid cells{};
  put_text(cells, 6, 20, "Hello");
  TerminalView view;
  terminal.feed(render(view, {cells, 7, 1, CursorShape::hidden}, {}, xterm_capabilities(false)));
  EXPECT_EQ(terminal.row_text(0), U"$ formwright");
  EXPECT_EQ(terminal.row_text(5), U"                   Hello");
  EXPECT_EQ(terminal.cursor().row, 6);
  EXPECT_EQ(terminal.cursor().col, 0);
  EXPECT_FALSE(terminal.cursor_visible());
}

TEST(RendererOnEmulator, EveryByteShowsItsGlyphInOneCell) {
  EmulatedTerminal terminal(25, 80);
  CellGrid cells{};
  // The bytes fill three rows and 16 cells of the fourth. A control code sent raw, or a glyph
  // wider than one cell, would shift what follows and show up as a mismatch.
  for (int byte = 0; byte < 256; ++byte) {
    cells[static_cast<std::size_t>(byte)] = {static_cast<std::uint8_t>(byte), 0x07, true};
  }
  TerminalView view;
  terminal.feed(render(view, {cells, 1, 1, CursorShape::hidden}, {}, xterm_capabilities(false)));
  expect_shows(terminal, cells, false);
}

TEST(RendererOnEmulator, ShowsEveryAttribute) {
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "direct colour" : "16 colours");
    EmulatedTerminal terminal(25, 80);
    CellGrid cells{};
    // One cell for each attribute covers every pairing of 16 foregrounds, 8 backgrounds and blink.
    for (int attribute = 0; attribute < 256; ++attribute) {
      cells[static_cast<std::size_t>(attribute)] = {'x', static_cast<std::uint8_t>(attribute),
                                                    true};
    }
    TerminalView view;
    terminal.feed(render(view, {cells, 1, 1, CursorShape::hidden}, {}, xterm_capabilities(direct)));
    expect_shows(terminal, cells, direct);
  }
}

TEST(RendererOnEmulator, CursorStandsAtThePictureCursorInItsShape) {
  EmulatedTerminal terminal(25, 80);
  Drawn drawn;
  terminal.feed(drawn.change(19, 80, CursorShape::underline));
  EXPECT_EQ(terminal.cursor().row, 18);
  EXPECT_EQ(terminal.cursor().col, 79);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  // The emulator starts with a blinking cursor, so this shows that the bytes turned blinking off.
  EXPECT_FALSE(terminal.cursor_blinks());
  terminal.feed(drawn.change(19, 80, CursorShape::lower_half));
  // The lower half is shown as a full block, through style 2.
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_TRUE(terminal.cursor_visible());
  terminal.feed(drawn.change(19, 80, CursorShape::hidden));
  EXPECT_FALSE(terminal.cursor_visible());
}

// Pictures of random changes, each drawn on the last: the terminal always
// shows the latest picture, whatever the state the changes left it in.
TEST(RendererOnEmulator, SuccessiveChangesKeepTheTerminalEqualToThePicture) {
  // The fixed seed gives the same pictures on every run, so a failing picture number can be
  // reproduced.
  std::mt19937 random(2024);
  EmulatedTerminal terminal(25, 80);
  CellGrid cells{};
  TerminalView view;
  const auto capabilities = xterm_capabilities(true);
  const CursorShape shapes[] = {CursorShape::hidden, CursorShape::underline,
                                CursorShape::lower_half};
  for (int picture = 0; picture < 100; ++picture) {
    const int changes = static_cast<int>(random() % 40);
    for (int change = 0; change < changes; ++change) {
      const int row = static_cast<int>(random() % 25) + 1;
      const int column = static_cast<int>(random() % 80) + 1;
      const int length = static_cast<int>(random() % 6) + 1;
      // About a quarter of the runs get a random attribute and the others 07h, so the pictures mix
      // changes of colour with returns to the usual one.
      const auto attribute = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x07);
      // Cuts the run at column 80, as at() would carry it into the next row.
      for (int k = 0; k < length && column + k <= 80; ++k) {
        cells[at(row, column + k)] = {static_cast<std::uint8_t>(random()), attribute, true};
      }
    }
    const int cursor_row = static_cast<int>(random() % 25) + 1;
    const int cursor_column = static_cast<int>(random() % 80) + 1;
    const CursorShape shape = shapes[random() % 3];
    terminal.feed(render(view, {cells, cursor_row, cursor_column, shape}, {}, capabilities));
    SCOPED_TRACE("picture " + std::to_string(picture));
    // Stops at the first wrong picture, because later ones build on the same terminal and view.
    ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, cells, true));
    ASSERT_EQ(terminal.cursor().row, cursor_row - 1);
    ASSERT_EQ(terminal.cursor().col, cursor_column - 1);
    ASSERT_EQ(terminal.cursor_visible(), shape != CursorShape::hidden);
  }
}

TEST(RendererOnEmulator, AfterTheContentIsForgottenEveryWrittenCellIsDrawnAgain) {
  EmulatedTerminal terminal(25, 80);
  CellGrid cells{};
  put_text(cells, 1, 1, "Title", 0x1F);
  put_text(cells, 25, 75, "Last", 0x07);
  TerminalView view;
  const auto capabilities = xterm_capabilities(false);
  terminal.feed(render(view, {cells, 10, 1, CursorShape::underline}, {}, capabilities));
  // Others used the terminal meanwhile: it was cleared, its state reset.
  terminal.feed("\x1b[0m\x1b[2J\x1b[?25h\x1b[1 q");
  // Without this the view would still match the picture and render() would send nothing to the
  // cleared screen.
  forget_terminal_content(view);
  terminal.feed(render(view, {cells, 10, 1, CursorShape::underline}, {}, capabilities));
  EXPECT_EQ(terminal.row_text(0), U"Title");
  EXPECT_EQ(terminal.row_text(24), u32(std::string(74, ' ') + "Last"));
  // 1Fh is colour 15 on 1. White stays 15, but adapter blue 1 is index 4 in the terminal's order.
  EXPECT_EQ(terminal.cell(0, 0).foreground.indexed.idx, 15);
  EXPECT_EQ(terminal.cell(0, 0).background.indexed.idx, 4);
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(terminal.row_text(5), U"");
}

TEST(RendererOnEmulator, SmallTerminalShowsWhatFitsAndSaysWhatItNeeds) {
  const auto capabilities = xterm_capabilities(false);
  CellGrid cells = blank_grid();
  for (int row = 1; row <= 25; ++row) {
    // Rows are filled with the letters A to Y, so a row drawn in the wrong place is seen by its
    // letter.
    put_text(cells, row, 1, std::string(80, static_cast<char>('A' + row - 1)));
  }
  EmulatedTerminal terminal(20, 60);
  TerminalView view;
  // The picture wants its cursor at 22;70, outside the 20 by 60 terminal, so it is held at the
  // last cell, 20;60.
  terminal.feed(render(view, {cells, 22, 70, CursorShape::underline}, {20, 60}, capabilities));
  for (int row = 0; row < 19; ++row) {
    EXPECT_EQ(terminal.row_text(row), u32(std::string(60, static_cast<char>('A' + row))));
  }
  // The notice takes the bottom row in place of picture row 20, and what is shown of it ends after
  // 53 characters.
  EXPECT_EQ(terminal.row_text(19), u32(size_notice.substr(0, 53)));
  EXPECT_EQ(terminal.cursor().row, 19);
  EXPECT_EQ(terminal.cursor().col, 59);

  // Changes later draw only what fits, and leave the notice alone.
  put_text(cells, 19, 1, "xyz");
  put_text(cells, 20, 1, "xyz");
  put_text(cells, 5, 70, "xyz");
  const std::string change =
      render(view, {cells, 22, 70, CursorShape::underline}, {20, 60}, capabilities);
  // Only row 19 is sent: row 20 lies under the notice and column 70 beyond the edge. Both colours
  // are set again because the notice left others in effect.
  EXPECT_EQ(change, "\x1b[19;1H\x1b[37;40mxyz\x1b[20;60H");
  terminal.feed(change);

  // Grown to the full size, after a resize that left the terminal as it was.
  terminal.resize(25, 80);
  // Forces a full redraw, which must also bring out the changes in rows 20 and 5 that could not be
  // shown before.
  forget_terminal_content(view);
  terminal.feed(render(view, {cells, 22, 70, CursorShape::underline}, {25, 80}, capabilities));
  EXPECT_EQ(terminal.row_text(19), u32("xyz" + std::string(77, 'T')));
  EXPECT_EQ(terminal.row_text(4), u32(std::string(69, 'E') + "xyz" + std::string(8, 'E')));
  EXPECT_EQ(terminal.row_text(24), u32(std::string(80, 'Y')));
}

TEST(RendererOnEmulator, NoticeLeavesWhenTheTerminalGrowsAroundUnwrittenCells) {
  const auto capabilities = xterm_capabilities(false);
  CellGrid cells{};
  put_text(cells, 1, 1, "top");
  EmulatedTerminal terminal(24, 80);
  TerminalView view;
  terminal.feed(render(view, {cells, 1, 4, CursorShape::hidden}, {24, 80}, capabilities));
  // With 80 columns the notice fits whole.
  EXPECT_EQ(terminal.row_text(23), u32(size_notice));
  // Grown, with the lines moved down as some terminals do.
  terminal.resize(25, 80);
  // Reverse index in the top row scrolls everything down by one, so the notice moves to row 25 and
  // "top" to row 2.
  terminal.feed("\x1b[1;1H\x1bM");
  forget_terminal_content(view);
  terminal.feed(render(view, {cells, 1, 4, CursorShape::hidden}, {25, 80}, capabilities));
  // Both leftovers stand on cells the picture never wrote. Once a notice has been shown, the
  // redraw at full size has to clear such cells instead of leaving them alone.
  for (int row = 1; row < 25; ++row) EXPECT_EQ(terminal.row_text(row), U"") << row;
  EXPECT_EQ(terminal.row_text(0), U"top");
}

}  // namespace
}  // namespace formwright
