/*
 * Exercises TextScreen, a grid of 25 rows by 80 columns with a cursor, a scrolling text area and
 * colours, drawn on a fake device. Tests change the grid through the public calls and read back
 * cells, cursor and attributes; the device matters only for beeps, cursor shape and presented
 * pictures. Two ideas run through the cases: column 81 means that a row is full and the wrap is
 * still pending, and a cell records whether it was ever written. Rows outside the text area keep
 * their contents when it scrolls.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/failure.h"
#include "support/fakes.h"

namespace formwright {
namespace {

using testing::FakeScreenDevice;

// For a text of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
// erased.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A different text for each row shows after a scroll which row went where.
std::string label_of(int row) { return "row " + std::to_string(row); }

class TextScreenTest : public ::testing::Test {
 protected:
  // Writes "row N" on every row, with the start text area (row 25 is placeable).
  void label_all_rows() {
    for (int row = 1; row <= screen_rows; ++row) {
      screen.place_cursor(row, 1);
      // show() adds no line end, so labelling row 25 does not scroll the rows above it.
      screen.show(label_of(row));
    }
  }
  // Unwritten cells and written blanks look alike here; expect_row_blank tells them apart.
  std::string row(int number) const { return trimmed(screen.row_text(number)); }
  void expect_cursor(int row_number, int column) const {
    EXPECT_EQ(screen.cursor_row(), row_number);
    // Column 81 is a valid expectation: the row is full, and the next character goes to the row
    // below.
    EXPECT_EQ(screen.cursor_column(), column);
  }
  // Each cell must be a written blank with the given attribute, so a row that was never touched
  // does not pass.
  void expect_row_blank(int row_number, std::uint8_t attribute) const {
    for (int column = 1; column <= screen_columns; ++column) {
      EXPECT_EQ(screen.cell(row_number, column), (Cell{' ', attribute, true}))
          << "row " << row_number << " column " << column;
    }
  }
  // Refused with error 5, and neither a cell nor the cursor changed.
  void expect_refused(const std::function<void()>& operation) {
    // A copy of the grid, to be compared after the operation has run.
    const CellGrid cells_before = screen.cells();
    const int row_before = screen.cursor_row();
    const int column_before = screen.cursor_column();
    try {
      operation();
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << "not refused";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), error::illegal_function_call);
    }
    EXPECT_EQ(screen.cells(), cells_before);
    expect_cursor(row_before, column_before);
  }

  FakeScreenDevice device;
  TextScreen screen{device};
};

TEST_F(TextScreenTest, StartsWithUnwrittenCellsAndTheTextAreaAboveTheLastRow) {
  for (const Cell& cell : screen.cells()) EXPECT_EQ(cell, (Cell{' ', 0x07, false}));
  expect_cursor(1, 1);
  EXPECT_EQ(screen.text_top(), 1);
  EXPECT_EQ(screen.text_bottom(), 24);
  EXPECT_EQ(screen.text_attribute(), 0x07);
  EXPECT_EQ(screen.fill_attribute(), 0x07);
  EXPECT_FALSE(screen.function_key_row());
  screen.present();
  // No cursor shape has been set yet, so the first picture hides the cursor.
  EXPECT_EQ(device.last_shape, CursorShape::hidden);
}

TEST_F(TextScreenTest, ShownCharactersTakeTheTextAttributeAndAreWritten) {
  screen.set_colours(4, 0);
  screen.show("Hi");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'H', 0x04, true}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'i', 0x04, true}));
  EXPECT_FALSE(screen.cell(1, 3).written);
}

TEST_F(TextScreenTest, CodesThatAreNotControlCharactersAreStoredAsGlyphs) {
  // The braces build the string from single characters, so the leading zero does not end it.
  const std::string glyphs{'\0', '\x06', '\x08', '\x0e', '\x1b', '\x7f', '\xff'};
  screen.show(glyphs);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(screen.cell(1, static_cast<int>(i) + 1).character,
              static_cast<std::uint8_t>(glyphs[i]));
  }
  expect_cursor(1, static_cast<int>(glyphs.size()) + 1);
}

// The expected row and column are those of the cursor after the text has been shown from (1, 1).
struct LengthCase {
  int length;
  bool line_end;
  int row;
  int column;
};

class ShowFromColumnOne : public TextScreenTest,
                          public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ShowFromColumnOne, TakesTheRowsItNeeds) {
  // A line end in the wrap-pending state uses up the pending wrap: 80 characters end on row 2, not
  // 3. With 81, one character stands on row 2 and the line end goes on to row 3.
  const auto [length, line_end, row_number, column] = GetParam();
  const std::string text(static_cast<std::size_t>(length), 'x');
  if (line_end) {
    screen.show_line(text);
  } else {
    screen.show(text);
  }
  expect_cursor(row_number, column);
  // Row 1 holds at most 80 characters and row 2 the excess, so a length of 81 gives 80 and 1.
  EXPECT_EQ(row(1), std::string(static_cast<std::size_t>(std::min(length, 80)), 'x'));
  EXPECT_EQ(row(2), std::string(static_cast<std::size_t>(std::max(length - 80, 0)), 'x'));
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShowFromColumnOne,
                         ::testing::Values(LengthCase{78, true, 2, 1}, LengthCase{78, false, 1, 79},
                                           LengthCase{80, true, 2, 1},    // no empty row follows
                                           LengthCase{80, false, 1, 81},  // wrap pending
                                           LengthCase{81, true, 3, 1},
                                           LengthCase{81, false, 2, 2}));

struct FitCase {
  int length;
  int row;     // where the text starts
  int column;  // where the text starts
};

class FitRuleAfterFile : public TextScreenTest, public ::testing::WithParamInterface<FitCase> {};

// "File " takes 5 of the 80 columns and leaves 75. A text of 75 still starts at column 6, while 76
// moves to row 2 as a whole.
TEST_P(FitRuleAfterFile, StartsALongerTextOnAFreshRow) {
  const auto [length, row_number, column] = GetParam();
  screen.show("File ");
  screen.show(std::string(static_cast<std::size_t>(length), 'n'));
  EXPECT_EQ(screen.row_text(1).substr(0, 5), "File ");
  EXPECT_EQ(screen.cell(row_number, column).character, 'n');
  // Column 6 of row 1 stays unwritten when the text moves down: the rest of the row is not filled
  // with blanks.
  EXPECT_EQ(screen.cell(1, 6).written, row_number == 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FitRuleAfterFile,
                         ::testing::Values(FitCase{75, 1, 6}, FitCase{76, 2, 1}, FitCase{80, 2, 1},
                                           FitCase{81, 2, 1}));

// After 80 characters there is no room left, so the fit rule and the pending wrap both call for a
// new row. Moving for each of them would put the 'b' on row 3.
TEST_F(TextScreenTest, FitRuleInTheWrapPendingStateMovesOnlyOnce) {
  screen.show(std::string(80, 'a'));
  screen.show("b");
  EXPECT_EQ(screen.cell(2, 1).character, 'b');
  expect_cursor(2, 2);
}

// The cursor remains in the wrap-pending state instead of moving to row 2.
TEST_F(TextScreenTest, EmptyTextAlwaysFits) {
  screen.show(std::string(80, 'a'));
  screen.show("");
  expect_cursor(1, 81);
}

// Without the fit rule the 76 characters fill the 75 free columns, and the last one wraps. show()
// would have moved them all to row 2.
TEST_F(TextScreenTest, UnfittedTextContinuesOnTheSameRow) {
  screen.show_unfitted("File ");
  screen.show_unfitted(std::string(76, 'n'));
  EXPECT_EQ(row(1), "File " + std::string(75, 'n'));
  EXPECT_EQ(row(2), "n");
  expect_cursor(2, 2);
}

// The labels on rows 3 and 4 would show whether a line end blanks the rest of a row or the row it
// enters.
TEST_F(TextScreenTest, EmptyTextWithALineEndOnlyMovesTheCursor) {
  label_all_rows();
  screen.place_cursor(3, 10);
  const CellGrid before = screen.cells();
  screen.show_line("");
  expect_cursor(4, 1);
  EXPECT_EQ(screen.cells(), before);
}

TEST_F(TextScreenTest, LineEndAtTheBottomScrollsTheTextAreaOnly) {
  label_all_rows();
  screen.set_text_area(6, 19);
  screen.place_cursor(19, 1);
  screen.show_line("new");
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(row(r), label_of(r));
  for (int r = 6; r <= 17; ++r) EXPECT_EQ(row(r), label_of(r + 1));
  // "new" covers the first three characters of "row 19", and the scroll then lifts the result to
  // row 18.
  EXPECT_EQ(row(18), "new 19");
  expect_row_blank(19, 0x07);
  for (int r = 20; r <= 25; ++r) EXPECT_EQ(row(r), label_of(r));
  expect_cursor(19, 1);
}

// The text is written on row 19 and scrolled to 18 before the checks. Attribute 0x14 is background
// 1 times 16 plus foreground 4.
TEST_F(TextScreenTest, ScrollingBlanksWithTheFillAttributeAndKeepsUnwrittenCells) {
  screen.set_text_area(6, 19);
  screen.place_cursor(19, 1);
  screen.set_colours(4, 1);
  screen.show_line("x");
  EXPECT_EQ(screen.cell(18, 1), (Cell{'x', 0x14, true}));
  // Scrolling moves the written mark along with the cell, so cells never written stay that way in
  // their new row.
  EXPECT_FALSE(screen.cell(18, 2).written);
  EXPECT_FALSE(screen.cell(17, 1).written);
  expect_row_blank(19, 0x14);
}

// Row 25 lies outside the area and has no row below it. Its line end therefore scrolls rows 6 to
// 19 and brings the cursor to row 19.
TEST_F(TextScreenTest, LineEndOnTheLastRowScrollsTheTextAreaAndGoesToItsBottom) {
  label_all_rows();
  screen.set_text_area(6, 19);
  screen.place_cursor(25, 1);
  screen.show_line("");
  expect_cursor(19, 1);
  EXPECT_EQ(row(6), label_of(7));
  EXPECT_EQ(row(19), "");
  for (int r = 20; r <= 25; ++r) EXPECT_EQ(row(r), label_of(r));
}

TEST_F(TextScreenTest, LineEndOutsideTheTextAreaMovesDownWithoutScrolling) {
  label_all_rows();
  screen.set_text_area(6, 19);
  for (const int start : {3, 5, 20, 22, 24}) {
    // move_cursor reaches rows that place_cursor would refuse with this text area. From row 5 the
    // line end enters the area at 6, and from 24 it reaches 25.
    screen.move_cursor(start, 7);
    const CellGrid before = screen.cells();
    screen.line_end();
    expect_cursor(start + 1, 1);
    EXPECT_EQ(screen.cells(), before) << "from row " << start;
  }
}

// With top and bottom equal there is no row to move up, so the scroll only blanks row 10.
TEST_F(TextScreenTest, LineEndInAOneRowTextAreaBlanksThatRow) {
  label_all_rows();
  screen.set_text_area(10, 10);
  screen.line_end();
  expect_row_blank(10, 0x07);
  EXPECT_EQ(row(9), label_of(9));
  EXPECT_EQ(row(11), label_of(11));
  expect_cursor(10, 1);
}

// The text is shown from the given position; the expected values are those of the cursor
// afterwards.
struct ControlCase {
  const char* name;
  int row;
  int column;
  std::string text;
  int expected_row;
  int expected_column;
};

class ControlCharacter : public TextScreenTest,
                         public ::testing::WithParamInterface<ControlCase> {};

// The text area is 6 to 19 in every case.
TEST_P(ControlCharacter, MovesTheCursor) {
  const ControlCase& test = GetParam();
  screen.set_text_area(6, 19);
  screen.move_cursor(test.row, test.column);
  // The fit rule is left out because at column 81 it would start a new row before the control
  // character had its effect.
  screen.show_unfitted(test.text);
  expect_cursor(test.expected_row, test.expected_column);
}

// Tab stops are 8 columns apart at 1, 9, 17 and so on, and a tab from column 80 stops at 81. With
// a wrap pending, a tab first goes to the next row and then to column 9. Left treats 81 as column
// 80 and lands on 79. The arrow codes cross from row to row only within the text area: Left from
// column 1 goes to the row above at column 80, but stays put on the top row or outside the area.
INSTANTIATE_TEST_SUITE_P(
    Codes, ControlCharacter,
    ::testing::Values(ControlCase{"BellStays", 10, 81, "\x07", 10, 81},
                      ControlCase{"TabFromColumn1", 10, 1, "\t", 10, 9},
                      ControlCase{"TabFromColumn8", 10, 8, "\t", 10, 9},
                      ControlCase{"TabFromAStopWritesABlank", 10, 9, "\t", 10, 17},
                      ControlCase{"TabFromColumn80", 10, 80, "\t", 10, 81},
                      ControlCase{"TabWhenWrapPending", 10, 81, "\t", 11, 9},
                      ControlCase{"LineFeed", 10, 40, "\n", 11, 1},
                      ControlCase{"CarriageReturn", 10, 40, "\r", 11, 1},
                      ControlCase{"HomeGoesToTheTopOfTheArea", 15, 30, "\x0b", 6, 1},
                      ControlCase{"HomeFromBelowTheArea", 22, 30, "\x0b", 6, 1},
                      ControlCase{"Right", 10, 5, "\x1c", 10, 6},
                      ControlCase{"RightFromColumn80", 10, 80, "\x1c", 11, 1},
                      ControlCase{"RightWhenWrapPending", 10, 81, "\x1c", 11, 1},
                      ControlCase{"RightFromColumn80OnTheBottom", 19, 80, "\x1c", 19, 80},
                      ControlCase{"RightFromColumn80BelowTheArea", 20, 80, "\x1c", 20, 80},
                      ControlCase{"RightBelowTheArea", 22, 5, "\x1c", 22, 6},
                      ControlCase{"Left", 10, 5, "\x1b\x1d", 10, 5},  // 27 is written, 29 goes back
                      ControlCase{"LeftFromColumn1", 10, 1, "\x1d", 9, 80},
                      ControlCase{"LeftFromColumn1OnTheTop", 6, 1, "\x1d", 6, 1},
                      ControlCase{"LeftFromColumn1AboveTheArea", 5, 1, "\x1d", 5, 1},
                      ControlCase{"LeftFromColumn1BelowTheArea", 20, 1, "\x1d", 20, 1},
                      ControlCase{"LeftWhenWrapPending", 10, 81, "\x1d", 10, 79},
                      ControlCase{"Up", 10, 5, "\x1e", 9, 5},
                      ControlCase{"UpOnTheTop", 6, 5, "\x1e", 6, 5},
                      ControlCase{"UpBelowTheArea", 20, 5, "\x1e", 20, 5},
                      ControlCase{"Down", 18, 5, "\x1f", 19, 5},
                      ControlCase{"DownOnTheBottom", 19, 5, "\x1f", 19, 5},
                      ControlCase{"DownAboveTheArea", 5, 5, "\x1f", 5, 5}),
    [](const ::testing::TestParamInfo<ControlCase>& param_info) { return param_info.param.name; });

TEST_F(TextScreenTest, CursorControlsLeaveTheCellsAlone) {
  label_all_rows();
  screen.set_text_area(6, 19);
  screen.place_cursor(10, 5);
  const CellGrid before = screen.cells();
  // The explicit length of 6 matches the six codes: bell, home, right, left, up and down. Tab is
  // absent because it writes blanks.
  screen.show(std::string("\x07\x0b\x1c\x1d\x1e\x1f", 6));
  EXPECT_EQ(screen.cells(), before);
  EXPECT_EQ(device.beeps, 1);
}

// From column 3 the tab blanks columns 3 to 8 and stops at 9, where X replaces the 'i'. The 'j' in
// column 10 is left.
TEST_F(TextScreenTest, TabWritesBlanksOverTheRow) {
  screen.show("abcdefghij");
  screen.place_cursor(1, 3);
  screen.show("\tX");
  EXPECT_EQ(row(1), "ab      Xj");
  EXPECT_TRUE(screen.cell(1, 3).written);
}

TEST_F(TextScreenTest, FormFeedClearsTheAreaAndTheLastRowThenGoesOn) {
  label_all_rows();
  screen.set_text_area(6, 19);
  screen.place_cursor(12, 4);
  // The literal is split because "\x0c" followed directly by "cd" would be read as one longer
  // hexadecimal escape.
  screen.show(
      "ab\x0c"
      "cd");
  EXPECT_EQ(row(6), "cd");
  for (int r = 7; r <= 19; ++r) EXPECT_EQ(row(r), "");
  // Row 20 lies between the area and the last row, and the form feed leaves it alone.
  EXPECT_EQ(row(20), label_of(20));
  expect_row_blank(25, 0x07);
  expect_cursor(6, 3);
}

// The modes are applied one after another. The blank rows, and the cursor's row and column,
// describe the screen after the last of them.
struct ClearCase {
  const char* name;
  std::vector<int> modes;
  std::vector<int> blank_rows;
  int row;
  int column;
};

class ClearTextArea : public TextScreenTest, public ::testing::WithParamInterface<ClearCase> {};

// Text area 6 to 19, cursor at (12, 4) before the clears.
TEST_P(ClearTextArea, BlanksTheRowsOfItsMode) {
  const ClearCase& test = GetParam();
  label_all_rows();
  screen.set_text_area(6, 19);
  screen.place_cursor(12, 4);
  for (const int mode : test.modes) screen.clear_text_area(mode);
  // Checks all 25 rows, so a clear that reaches beyond its mode fails just as one that falls short
  // does.
  for (int r = 1; r <= screen_rows; ++r) {
    const bool blank =
        std::find(test.blank_rows.begin(), test.blank_rows.end(), r) != test.blank_rows.end();
    if (blank) {
      expect_row_blank(r, 0x07);
    } else {
      EXPECT_EQ(row(r), label_of(r));
    }
  }
  expect_cursor(test.row, test.column);
  EXPECT_EQ(screen.text_top(), 6);
  EXPECT_EQ(screen.text_bottom(), 19);
}

// Both ends are included; a first row beyond the last gives an empty list.
std::vector<int> rows_between(int first, int last) {
  std::vector<int> rows;
  for (int r = first; r <= last; ++r) rows.push_back(r);
  return rows;
}

std::vector<int> rows_6_to_19_and_25() {
  auto rows = rows_between(6, 19);
  rows.push_back(25);
  return rows;
}

// Mode 2 blanks the text area, and no mode blanks row 25 as well; both bring the cursor to the top
// of the area. Mode 1 changes neither cells nor cursor here, so the closing sequence ends like a
// clear with no mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, ClearTextArea,
    ::testing::Values(ClearCase{"Mode2", {TextScreen::clear_mode_2}, rows_between(6, 19), 6, 1},
                      ClearCase{"Mode1", {TextScreen::clear_mode_1}, {}, 12, 4},
                      ClearCase{"NoMode", {TextScreen::clear_no_mode}, rows_6_to_19_and_25(), 6, 1},
                      ClearCase{"ClosingSequence",
                                {TextScreen::clear_mode_1, TextScreen::clear_mode_2,
                                 TextScreen::clear_no_mode},
                                rows_6_to_19_and_25(),
                                6,
                                1}),
    [](const ::testing::TestParamInfo<ClearCase>& param_info) { return param_info.param.name; });

// The start text area covers rows 1 to 24, so mode 2 leaves row 25 unwritten rather than blank.
TEST_F(TextScreenTest, FirstClearWithMode2LeavesTheLastRowAsTheDisplayHadIt) {
  screen.clear_text_area(TextScreen::clear_mode_2);
  for (int r = 1; r <= 24; ++r) expect_row_blank(r, 0x07);
  for (int column = 1; column <= screen_columns; ++column) {
    EXPECT_FALSE(screen.cell(25, column).written);
  }
}

TEST_F(TextScreenTest, OtherClearModesAreRefused) {
  // The labels make the check meaningful: a refused clear that still blanked rows would change the
  // grid that expect_refused compares.
  label_all_rows();
  for (const int mode : {0, 3, -2, 255}) {
    expect_refused([&] { screen.clear_text_area(mode); });
  }
}

// Row 5 lies above the new text area, so it keeps both its text and the attribute 0x07 it was
// written with.
TEST_F(TextScreenTest, ErrorColoursThenClearKeepEarlierText) {
  screen.place_cursor(5, 1);
  screen.show("kept");
  screen.set_text_area(6, 19);
  screen.set_colours(4, 0);
  screen.clear_text_area(TextScreen::clear_mode_2);
  for (int r = 6; r <= 19; ++r) expect_row_blank(r, 0x04);
  EXPECT_EQ(screen.cell(5, 1), (Cell{'k', 0x07, true}));
}

struct ColourCase {
  int foreground;
  int background;
  std::uint8_t attribute;
};

class SetColours : public TextScreenTest, public ::testing::WithParamInterface<ColourCase> {};

// The low four bits are the foreground mod 16, the next three the background mod 8, and the top
// bit is set for foregrounds from 16 up. For 20 and 1 this gives 0x80 + 0x10 + 0x04 = 0x94; for 12
// and 9 the background becomes 1, giving 0x1c.
TEST_P(SetColours, GivesBothAttributes) {
  const auto [foreground, background, attribute] = GetParam();
  screen.set_colours(foreground, background);
  EXPECT_EQ(screen.text_attribute(), attribute);
  EXPECT_EQ(screen.fill_attribute(), attribute);
}

INSTANTIATE_TEST_SUITE_P(Values, SetColours,
                         ::testing::Values(ColourCase{7, 0, 0x07}, ColourCase{4, 0, 0x04},
                                           ColourCase{0, 7, 0x70}, ColourCase{15, 7, 0x7f},
                                           ColourCase{0, 8, 0x00},   // background mod 8
                                           ColourCase{12, 9, 0x1c},  // background mod 8
                                           ColourCase{16, 0, 0x80},  // blink
                                           ColourCase{20, 1, 0x94},  // blink, red on blue
                                           ColourCase{31, 15, 0xff}));

TEST_F(TextScreenTest, ColoursOutOfRangeAreRefused) {
  // Colours other than the start ones, so a refusal that fell back to 0x07 would be noticed.
  screen.set_colours(4, 1);
  // Each pair lies just outside one limit: foreground 0 to 31, background 0 to 15.
  for (const auto& [foreground, background] :
       std::vector<std::pair<int, int>>{{-1, 0}, {32, 0}, {0, -1}, {0, 16}}) {
    expect_refused([&] { screen.set_colours(foreground, background); });
    EXPECT_EQ(screen.text_attribute(), 0x14);
    EXPECT_EQ(screen.fill_attribute(), 0x14);
  }
}

struct PlaceCase {
  int row;
  int column;
  bool accepted;
};

class PlaceCursor : public TextScreenTest, public ::testing::WithParamInterface<PlaceCase> {};

// Text area 6 to 19, function-key row off.
TEST_P(PlaceCursor, KeepsItsLimits) {
  const auto [row_number, column, accepted] = GetParam();
  screen.set_text_area(6, 19);
  // A position that differs from the accepted ones, so the cursor has to move for those cases to
  // pass.
  screen.place_cursor(10, 10);
  if (accepted) {
    screen.place_cursor(row_number, column);
    expect_cursor(row_number, column);
  } else {
    expect_refused([&] { screen.place_cursor(row_number, column); });
  }
}

// Rows of the text area and row 25 are accepted, but not rows 20 to 24 between them. Column 81 is
// refused as well: the wrap-pending state comes from writing or move_cursor, not from placing.
INSTANTIATE_TEST_SUITE_P(Positions, PlaceCursor,
                         ::testing::Values(PlaceCase{6, 1, true}, PlaceCase{19, 80, true},
                                           PlaceCase{25, 1, true}, PlaceCase{5, 1, false},
                                           PlaceCase{20, 1, false}, PlaceCase{24, 1, false},
                                           PlaceCase{26, 1, false}, PlaceCase{0, 1, false},
                                           PlaceCase{10, 0, false}, PlaceCase{10, 81, false}));

// With the start text area row 25 can be placed on, so the refusal comes from the labels alone,
// and switching them off lifts it.
TEST_F(TextScreenTest, LastRowCannotTakeTheCursorWhileItShowsTheLabels) {
  screen.toggle_function_key_row();
  expect_refused([&] { screen.place_cursor(25, 1); });
  screen.toggle_function_key_row();
  screen.place_cursor(25, 1);
  expect_cursor(25, 1);
}

TEST_F(TextScreenTest, SetTextAreaPutsTheCursorOnItsTopRow) {
  label_all_rows();
  screen.place_cursor(22, 40);
  const CellGrid before = screen.cells();
  screen.set_text_area(6, 19);
  expect_cursor(6, 1);
  EXPECT_EQ(screen.cells(), before);
  // Row 25 may be a text area of its own, although the start area ends at 24.
  screen.set_text_area(25, 25);
  expect_cursor(25, 1);
}

TEST_F(TextScreenTest, TextAreaOutsideTheScreenIsRefused) {
  screen.set_text_area(6, 19);
  // Placed after the text area is set, because setting it moves the cursor to its top row.
  screen.place_cursor(10, 10);
  // The pairs try a top of 0, a bottom above the top, a bottom past row 25 and a negative top.
  for (const auto& [top, bottom] :
       std::vector<std::pair<int, int>>{{0, 5}, {7, 6}, {1, 26}, {-1, 3}}) {
    expect_refused([&] { screen.set_text_area(top, bottom); });
    EXPECT_EQ(screen.text_top(), 6);
    EXPECT_EQ(screen.text_bottom(), 19);
  }
}

TEST(MakeRun, RepeatsTheFirstCharacter) {
  EXPECT_EQ(TextScreen::make_run(60, "_"), std::string(60, '_'));
  EXPECT_EQ(TextScreen::make_run(3, "ab"), "aaa");
  EXPECT_EQ(TextScreen::make_run(0, "x"), "");
  // The largest count accepted, the highest value of a signed 16-bit number; 32768 is refused in
  // the next test.
  EXPECT_EQ(TextScreen::make_run(32767, "x").size(), 32767U);
}

TEST(MakeRun, RefusesANegativeCountAnEmptyTextAndCountsBeyond16Bits) {
  // An empty text is refused even with a count of 0, whereas 0 with a character gives an empty
  // run.
  for (const auto& [count, text] :
       std::vector<std::pair<int, std::string>>{{-1, "x"}, {1, ""}, {0, ""}, {32768, "x"}}) {
    try {
      TextScreen::make_run(count, text);
      ADD_FAILURE() << count << " '" << text << "' not refused";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), error::illegal_function_call);
    }
  }
}

TEST_F(TextScreenTest, FunctionKeyLabelsStandInTheirFields) {
  label_all_rows();
  // Set before the labels are drawn, so they take attribute 0x04 instead of the start colour.
  screen.set_colours(4, 0);
  screen.toggle_function_key_row();
  std::string expected(80, ' ');
  for (int field = 1; field <= 9; ++field) {
    // Fields are 8 columns wide, so field 9 starts at index 64, which is column 65 of the screen.
    expected[static_cast<std::size_t>((field - 1) * 8)] = static_cast<char>('0' + field);
  }
  // Field 10 starts at index 72 and needs two digits, so it is filled in outside the loop.
  expected[72] = '1';
  expected[73] = '0';
  EXPECT_EQ(screen.row_text(25), expected);
  EXPECT_EQ(screen.cell(25, 65).character, '9');
  for (int column = 1; column <= screen_columns; ++column) {
    EXPECT_EQ(screen.cell(25, column).attribute, 0x04);
    EXPECT_TRUE(screen.cell(25, column).written);
  }
  EXPECT_EQ(row(24), label_of(24));
}

TEST_F(TextScreenTest, ClearWithNoModeRedrawsTheLabelsWhileTheRowIsOn) {
  screen.toggle_function_key_row();
  // place_cursor refuses row 25 while the labels are on; making the row the text area brings the
  // cursor there instead.
  screen.set_text_area(25, 25);
  screen.show("x");  // overwrites the label 1
  screen.set_text_area(1, 24);
  screen.clear_text_area(TextScreen::clear_no_mode);
  EXPECT_EQ(screen.cell(25, 1).character, '1');
  EXPECT_EQ(screen.cell(25, 73).character, '1');
  EXPECT_EQ(screen.cell(25, 74).character, '0');
}

// The row does not get back what it held before the labels: it ends as written blanks in the fill
// attribute.
TEST_F(TextScreenTest, SwitchingTheLabelsOffBlanksTheLastRow) {
  screen.toggle_function_key_row();
  screen.toggle_function_key_row();
  EXPECT_FALSE(screen.function_key_row());
  expect_row_blank(25, 0x07);
}

// Sounding the bell must not resolve the pending wrap, so the cursor stays at column 81.
TEST_F(TextScreenTest, BeepSoundsTheDeviceAndKeepsWrapPending) {
  screen.show(std::string(80, 'a'));
  const CellGrid before = screen.cells();
  screen.beep();
  EXPECT_EQ(device.beeps, 1);
  EXPECT_EQ(screen.cells(), before);
  expect_cursor(1, 81);
}

TEST_F(TextScreenTest, WriteCharacterWrapsFirstAndStoresControlCodesAsGlyphs) {
  // The wrap is still pending on row 3, so the character goes to row 4, column 1. Code 13 is
  // stored there as a glyph and does not act as a carriage return.
  screen.move_cursor(3, 81);
  screen.write_character(13);
  EXPECT_EQ(screen.cell(4, 1), (Cell{13, 0x07, true}));
  expect_cursor(4, 2);
}

// A device that keeps the cursor of every picture.
class CursorRecordingDevice : public ScreenDevice {
 public:
  // Copies the values it needs, so nothing depends on the picture after the call.
  void present(const ScreenPicture& picture) override {
    cursors.push_back({picture.cursor_row, picture.cursor_column});
    shapes.push_back(picture.cursor_shape);
  }
  void beep() override {}
  std::vector<std::pair<int, int>> cursors;
  std::vector<CursorShape> shapes;
};

// The first present() draws the start state and the second finds nothing new. After that only a
// visible difference counts: 79 characters bring the cursor to column 80, and the later change of
// shape causes the third picture.
TEST(TextScreenPresent, DrawsOnlyWhenSomethingChanged) {
  CursorRecordingDevice device;
  TextScreen screen(device);
  screen.present();
  screen.present();
  ASSERT_EQ(device.cursors.size(), 1U);

  screen.show(std::string(79, 'a'));
  screen.present();
  screen.move_cursor(1, 81);  // wrap pending shows in column 80 too
  screen.present();
  screen.place_cursor(1, 1);
  // The cell is written again with the same contents, so neither this nor the cursor's trip to
  // column 1 and back leaves a difference to draw.
  screen.show("a");  // the same character again
  screen.move_cursor(1, 81);
  screen.present();
  screen.set_cursor_shape(CursorShape::underline);
  screen.present();
  screen.set_cursor_shape(CursorShape::underline);
  screen.present();

  // The third entry repeats (1, 80) because the shape changed while the cursor stood still.
  const std::vector<std::pair<int, int>> cursors{{1, 1}, {1, 80}, {1, 80}};
  EXPECT_EQ(device.cursors, cursors);
  EXPECT_EQ(device.shapes.back(), CursorShape::underline);
}

TEST(TextScreenPresent, GivesTheCellsToTheDevice) {
  FakeScreenDevice device;
  // Asks the fake to keep its pictures, which the checks below read by index and row.
  device.keep_pictures = true;
  TextScreen screen(device);
  screen.show_line("shown");
  screen.present();
  ASSERT_EQ(device.pictures.size(), 1U);
  EXPECT_EQ(device.picture_row(0, 1), "shown");
}

// "File " and 76 characters exceed 80, so the echo gets a line end between them. The 4 that follow
// exactly fill the row, and show_line adds one line end. A carriage return within a text is echoed
// as carriage return and line feed, while write_character and a bare line_end echo nothing.
TEST_F(TextScreenTest, PrinterEchoGetsTheTextAndItsLineEnds) {
  std::string echoed;
  screen.set_echo([&](std::string_view text) { echoed += text; });
  screen.show("File ");
  screen.show(std::string(76, 'n'));  // the fit rule ends the line first
  screen.show_line(std::string(4, 'm'));
  screen.show_unfitted("? ");
  screen.show("a\rb");
  screen.write_character('z');  // the line editor echoes its own keys
  screen.line_end();
  EXPECT_EQ(echoed, "File \r\n" + std::string(76, 'n') + "mmmm\r\n? a\r\nb");

  // An empty function switches the echo off, and the text collected so far must stay as it was.
  screen.set_echo(nullptr);
  screen.show_line("not echoed");
  EXPECT_EQ(echoed, "File \r\n" + std::string(76, 'n') + "mmmm\r\n? a\r\nb");
}

// On the screen the text wraps after column 80, but that wrap is not a line end of the text, so
// the echo gets all 100 characters in one piece.
TEST_F(TextScreenTest, PrinterEchoDoesNotWrapAtColumn80) {
  std::string echoed;
  screen.set_echo([&](std::string_view text) { echoed += text; });
  screen.show_line(std::string(100, 'w'));
  EXPECT_EQ(echoed, std::string(100, 'w') + "\r\n");
}

}  // namespace
}  // namespace formwright
