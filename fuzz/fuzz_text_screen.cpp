// Runs a sequence of text screen operations with their arguments and checks,
// after each, the cursor and text area limits, which failures may escape and
// which rows an operation may touch.
//
// Input: operations one after another, each an operation byte followed by
// its argument bytes; a text is a length byte and that many bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "console/text_screen.h"
#include "errors/failure.h"
#include "support/fakes.h"

namespace {

using formwright::Cell;
using formwright::CellGrid;
using formwright::CursorShape;
using formwright::Failure;
using formwright::screen_columns;
using formwright::screen_rows;
using formwright::TextScreen;

// check_touched_rows looks for this byte in a shown text to decide whether the last row may differ
// afterwards. A character sent through write_character is kept in `first`, not in `text`, so it
// never earns that exemption.
constexpr std::uint8_t form_feed = 12;

// Grids are compared as bytes: a comparison cell by cell would be traced by
// the fuzzer's instrumentation and slow every run down.
static_assert(sizeof(Cell) == 3 && sizeof(CellGrid) == 3 * screen_rows * screen_columns);
// `count` is in cells, not bytes. The assertion above pins the cell size, so the multiplication
// covers exactly the cells asked for.
bool same_cells(const Cell* a, const Cell* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(Cell)) == 0;
}

// Ends the process instead of throwing, so the handler for Failure in the main loop cannot swallow
// a broken rule, and the fuzzer keeps the input that broke it.
void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "text screen: %s\n", what);
  std::abort();
}

// Reading past the end is never an error: numbers come out as zero and texts come out short, so
// every byte string decodes to some sequence of operations. The position never exceeds the size,
// which the subtraction in text() relies on.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return position_ >= bytes_.size(); }
  std::uint8_t byte() { return empty() ? 0 : bytes_[position_++]; }
  std::int16_t word() {
    // Low byte first, taken in its own statement because the two calls must happen in a fixed
    // order. The bytes 34h 12h give 1234h, FFh FFh give -1, and a lone 05h at the end of the input
    // gives 5.
    const auto low = byte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte() << 8 | low));
  }
  std::string text() {
    const std::size_t length = byte();
    // The length byte is already taken here, so only what follows it counts: a length of 10 with 4
    // bytes left gives a text of 4 bytes.
    const std::size_t taken = std::min(length, bytes_.size() - position_);
    std::string result(reinterpret_cast<const char*>(bytes_.data() + position_), taken);
    position_ += taken;
    return result;
  }

 private:
  // A view only: the fuzzer's buffer has to outlive this object.
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// Everything an operation may change, to compare before and after.
struct State {
  CellGrid cells;
  int cursor_row;
  int cursor_column;
  int top;
  int bottom;
  std::uint8_t text_attribute;
  std::uint8_t fill_attribute;
  bool function_key_row;

  friend bool operator==(const State& a, const State& b) {
    return same_cells(a.cells.data(), b.cells.data(), a.cells.size()) &&
           a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column && a.top == b.top &&
           a.bottom == b.bottom && a.text_attribute == b.text_attribute &&
           a.fill_attribute == b.fill_attribute && a.function_key_row == b.function_key_row;
  }

  // Overwrites every field, which is what lets the two static states in the entry point be reused
  // without carrying anything over from an earlier operation or run.
  void capture(const TextScreen& screen) {
    cells = screen.cells();
    cursor_row = screen.cursor_row();
    cursor_column = screen.cursor_column();
    top = screen.text_top();
    bottom = screen.text_bottom();
    text_attribute = screen.text_attribute();
    fill_attribute = screen.fill_attribute();
    function_key_row = screen.function_key_row();
  }
  const Cell& cell(int row, int column) const {
    // Rows and columns count from 1 and the cells lie row by row: row 1, column 1 is index 0, and
    // row 2, column 1 is index screen_columns.
    return cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
  }
  // Looks at the row alone, since the text area spans whole rows.
  bool cursor_in_text_area() const { return cursor_row >= top && cursor_row <= bottom; }
};

bool row_same(const State& before, const State& after, int row) {
  return same_cells(&before.cell(row, 1), &after.cell(row, 1), screen_columns);
}

bool cells_same(const State& before, const State& after) {
  return same_cells(before.cells.data(), after.cells.data(), before.cells.size());
}

// The text area is the one held before the operation, so this suits only operations that are not
// meant to move its limits.
bool same_outside_text_area(const State& before, const State& after, bool except_last_row) {
  for (int row = 1; row <= screen_rows; ++row) {
    if (row >= before.top && row <= before.bottom) continue;
    if (except_last_row && row == screen_rows) continue;
    if (!row_same(before, after, row)) return false;
  }
  return true;
}

bool cells_same_except_last_row(const State& before, const State& after) {
  for (int row = 1; row < screen_rows; ++row) {
    if (!row_same(before, after, row)) return false;
  }
  return true;
}

// The last row, when it lies in the text area, is the function-key row after
// a clear with no mode.
bool text_area_blank(const State& state, bool except_last_row) {
  for (int row = state.top; row <= state.bottom; ++row) {
    if (except_last_row && row == screen_rows) continue;
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = state.cell(row, column);
      // A blank cell needs the fill attribute as well as the space, so a clear that leaves old
      // colours behind is caught.
      if (cell.character != ' ' || cell.attribute != state.fill_attribute) return false;
    }
  }
  return true;
}

// The position in this list is what an operation byte selects, so inserting or reordering entries
// changes what existing inputs do. operation_count has to stay last, as it is the divisor.
enum Operation : std::uint8_t {
  show,
  show_line,
  show_unfitted,
  line_end,
  clear,
  place_cursor,
  set_colours,
  set_text_area,
  make_run,
  move_cursor,
  write_character,
  toggle_function_key_row,
  present,
  beep,
  set_cursor_shape,
  operation_count,
};

// What an operation was asked, for the checks after it.
struct Request {
  Operation operation;
  std::string text;
  int first = 0;
  int second = 0;
};

Request next_request(Input& input) {
  // With 15 operations, byte 19 gives 19 % 15 = 4, which is clear.
  Request request{static_cast<Operation>(input.byte() % operation_count), {}};
  switch (request.operation) {
    case show:
    case show_line:
    case show_unfitted:
      request.text = input.text();
      break;
    case clear:
      // -1 is no mode; 0, 3 and -2 are refused.
      request.first = input.byte() % 5 - 2;
      break;
    case place_cursor:
    case set_text_area:
      request.first = input.byte() % 30 - 2;
      // The remainders reach a little past both limits so that refusals are exercised too: a
      // column runs from -2 to 83, a bottom row from -2 to 27.
      request.second = input.byte() % (request.operation == place_cursor ? 86 : 30) - 2;
      break;
    case set_colours:
      request.first = input.byte() % 36 - 2;
      request.second = input.byte() % 20 - 2;
      break;
    case make_run:
      // The count can be negative, which must be refused, or as large as 32767. It comes before
      // the text in the input.
      request.first = input.word();
      request.text = input.text();
      break;
    case move_cursor:
      // The byte is taken as signed, so moves run from -128 to 127 and FFh means one step back.
      request.first = static_cast<std::int8_t>(input.byte());
      request.second = static_cast<std::int8_t>(input.byte());
      break;
    case write_character:
    case set_cursor_shape:
      request.first = input.byte();
      break;
    default:
      break;
  }
  return request;
}

// The limits restated independently of the screen. It needs the state before the operation because
// the rows open to place_cursor depend on the current text area and function-key row.
bool allowed(const Request& request, const State& before) {
  switch (request.operation) {
    case clear:
      return request.first == TextScreen::clear_no_mode || request.first == 1 || request.first == 2;
    case place_cursor: {
      const int row = request.first;
      const int column = request.second;
      // The last row is open to the cursor even outside the text area, but only while the
      // function-key row is off.
      const bool row_allowed = (row >= before.top && row <= before.bottom) ||
                               (row == screen_rows && !before.function_key_row);
      return row_allowed && column >= 1 && column <= screen_columns;
    }
    case set_colours:
      return request.first >= 0 && request.first <= 31 && request.second >= 0 &&
             request.second <= 15;
    case set_text_area:
      return request.first >= 1 && request.first <= request.second && request.second <= screen_rows;
    case make_run:
      // An empty text is refused even for a count of 0, while a count of 0 with a text is accepted
      // and gives an empty run.
      return request.first >= 0 && !request.text.empty();
    default:
      // Operations without a rule above must accept whatever they are given, so a failure raised
      // by one of them stops the run.
      return true;
  }
}

void perform(TextScreen& screen, const Request& request) {
  switch (request.operation) {
    case show:
      screen.show(request.text);
      break;
    case show_line:
      screen.show_line(request.text);
      break;
    case show_unfitted:
      screen.show_unfitted(request.text);
      break;
    case line_end:
      screen.line_end();
      break;
    case clear:
      screen.clear_text_area(request.first);
      break;
    case place_cursor:
      screen.place_cursor(request.first, request.second);
      break;
    case set_colours:
      screen.set_colours(request.first, request.second);
      break;
    case set_text_area:
      screen.set_text_area(request.first, request.second);
      break;
    case make_run: {
      // Works without the screen, so its result is checked here: count 3 with "ab" must give
      // "aaa".
      const std::string run = TextScreen::make_run(request.first, request.text);
      check(run == std::string(static_cast<std::size_t>(request.first), request.text.front()),
            "make a run gives count copies of the first character");
      break;
    }
    case move_cursor:
      screen.move_cursor(request.first, request.second);
      break;
    case write_character:
      screen.write_character(static_cast<std::uint8_t>(request.first));
      break;
    case toggle_function_key_row:
      screen.toggle_function_key_row();
      break;
    case present:
      screen.present();
      break;
    case beep:
      screen.beep();
      break;
    case set_cursor_shape:
      // Folds the byte onto the values 0 to 2: byte 7 gives 1.
      screen.set_cursor_shape(static_cast<CursorShape>(request.first % 3));
      break;
    case operation_count:
      break;
  }
}

// The rows each operation may change, given the state before it.
void check_touched_rows(const Request& request, const State& before, const State& after) {
  switch (request.operation) {
    case show:
    case show_line:
    case show_unfitted:
    case line_end:
    case write_character:
      // From inside the text area, shown text stays inside it; only a form
      // feed in the text redraws the last row.
      if (before.cursor_in_text_area()) {
        const bool may_redraw_last_row =
            request.text.find(static_cast<char>(form_feed)) != std::string::npos;
        check(same_outside_text_area(before, after, may_redraw_last_row),
              "shown text changed a row outside the text area");
        check(after.cursor_in_text_area(), "shown text left the text area");
      }
      break;
    case clear:
      if (request.first == 1) {
        check(after == before, "clear mode 1 changed something");
        break;
      }
      // A clear with no mode may also redraw the last row, so that row is left out of both this
      // comparison and the blank test.
      check(same_outside_text_area(before, after, request.first == TextScreen::clear_no_mode),
            "clear changed a row outside the text area");
      check(text_area_blank(after, request.first == TextScreen::clear_no_mode),
            "clear left the text area not blank");
      check(after.cursor_row == before.top && after.cursor_column == 1,
            "clear left the cursor away from the top of the text area");
      break;
    case toggle_function_key_row:
      check(cells_same_except_last_row(before, after), "the function-key row touched another row");
      check(after.function_key_row != before.function_key_row, "the function-key row not switched");
      break;
    case set_text_area:
      check(cells_same(before, after), "setting the text area changed a cell");
      check(after.top == request.first && after.bottom == request.second &&
                after.cursor_row == request.first && after.cursor_column == 1,
            "the text area or cursor not as set");
      break;
    case place_cursor:
      check(cells_same(before, after), "placing the cursor changed a cell");
      check(after.cursor_row == request.first && after.cursor_column == request.second,
            "the cursor not where it was placed");
      break;
    default:
      // Only the cells are compared, because some of these operations exist to change the cursor
      // or the colours.
      check(cells_same(before, after), "an operation that draws nothing changed a cell");
      break;
  }
}

void check_limits(const TextScreen& screen) {
  // The column may stand one past the last, although place_cursor accepts no column beyond
  // screen_columns.
  check(screen.cursor_row() >= 1 && screen.cursor_row() <= screen_rows, "cursor row off the grid");
  check(screen.cursor_column() >= 1 && screen.cursor_column() <= screen_columns + 1,
        "cursor column off the grid");
  check(screen.text_top() >= 1 && screen.text_top() <= screen.text_bottom() &&
            screen.text_bottom() <= screen_rows,
        "text area not valid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Declared before the screen, so it is destroyed after it.
  formwright::testing::FakeScreenDevice device;
  TextScreen screen(device);
  // Kept off the stack: the sanitizer's checks of stack frames of this size
  // would cost more than the operations.
  static State before;
  static State after;
  Input input({data, size});
  // Ends for every input, since each request takes at least its operation byte.
  while (!input.empty()) {
    const Request request = next_request(input);
    before.capture(screen);
    // Has to be worked out before the operation runs, as the operation may change the limits it is
    // judged by.
    const bool expect_allowed = allowed(request, before);
    try {
      perform(screen, request);
      check(expect_allowed, "a value outside the limits was accepted");
    } catch (const Failure& failure) {
      check(failure.number() == formwright::error::illegal_function_call,
            "a failure other than 5 escaped");
      check(!expect_allowed, "a value inside the limits was refused");
      after.capture(screen);
      // A refusal must be complete: cells, cursor, text area, attributes and function-key row all
      // stay as they were. The checks for a successful operation are then skipped, as their
      // expectations do not apply.
      check(after == before, "a refused operation changed something");
      continue;
    }
    after.capture(screen);
    check_touched_rows(request, before, after);
    check_limits(screen);
  }
  // Runs outside the handler, so presenting the final state must not raise a failure.
  screen.present();
  return 0;
}
