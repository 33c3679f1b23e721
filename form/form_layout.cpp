#include "form/form_layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer_channel.h"
#include "console/text_screen.h"
#include "datafile/employee_record.h"
#include "errors/trap.h"

namespace formwright {

namespace {

// A piece of a form line: a run of blanks, a field at its full width, or
// the box-6 mark with the blanks that bring it to its column.
struct Piece {
  enum class Kind { blanks, field, box_6_mark };
  Kind kind;
  int value;  // blanks: how many; field: its number
};

constexpr Piece blanks(int count) { return {Piece::Kind::blanks, count}; }
constexpr Piece field(int number) { return {Piece::Kind::field, number}; }
constexpr Piece box_6_mark{Piece::Kind::box_6_mark, 0};

using FormLine = std::vector<Piece>;

// The printer lines of one form, from column 1. The values fall into the
// boxes of the pre-printed paper; lines without values still carry blanks
// so that no printer line is empty.
const std::vector<FormLine> form_lines{
    {blanks(4)},
    {blanks(4), field(1), blanks(2), box_6_mark},
    {blanks(4), field(2)},
    {blanks(4), field(3), blanks(2), field(8), blanks(1), field(9)},
    {blanks(8)},
    {blanks(38), field(10), blanks(1), field(11)},
    {blanks(4)},
    {blanks(4), field(4), blanks(1), field(5), blanks(3), field(12), blanks(1), field(13)},
    {blanks(4)},
    {blanks(4), field(6), blanks(19), field(14), blanks(1), field(15)},
    {blanks(4)},
    {blanks(4), field(28), blanks(2), field(16), blanks(1), field(17)},
    {blanks(4)},
    {blanks(4), field(29), blanks(2), field(18), blanks(1), field(23)},
    {blanks(4), field(30), blanks(2), field(19), blanks(1), field(24)},
    {blanks(38), field(20), blanks(1), field(25)},
    {blanks(38), field(21), blanks(1), field(26)},
    {blanks(4)},
    {blanks(38), field(31), blanks(1), field(32)},
    {blanks(4)},
    {blanks(4), field(33), blanks(2), field(34), blanks(3), field(35), blanks(1), field(36),
     blanks(2), field(37), blanks(1), field(38)},
};

// Column of the box-6 mark for the selectors "1" to "8"; the boxes of the
// paper are not evenly spaced. Line 2 reaches column 38 before the blanks
// that lead to the mark.
constexpr std::array<int, 8> box_6_mark_columns{39, 43, 47, 52, 56, 59, 63, 67};

std::optional<int> box_6_mark_column(char selector) {
  if (selector < '1' || selector > '8') return std::nullopt;
  return box_6_mark_columns[static_cast<std::size_t>(selector - '1')];
}

bool holds_box_6_mark(const FormLine& line) {
  return std::ranges::any_of(
      line, [](const Piece& piece) { return piece.kind == Piece::Kind::box_6_mark; });
}

std::string blank_run(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

void send_piece(PrinterChannel& printer, const Piece& piece, const EmployeeRecord& record,
                int mark_column) {
  switch (piece.kind) {
    case Piece::Kind::blanks:
      printer.send_text(blank_run(piece.value));
      return;
    case Piece::Kind::field:
      printer.send_text(record.field(piece.value));
      return;
    case Piece::Kind::box_6_mark:
      printer.send_text(blank_run(mark_column - box_6_mark_columns.front()));
      printer.send_text("x");
      return;
  }
}

void show_box_6_message(TextScreen& screen, char selector) {
  screen.show_line("The number that you entered for box 6 is invalid.  You entered");
  screen.show_line(std::string(1, selector) + "You must enter a number 1-8");
}

}  // namespace

void print_form(const EmployeeRecord& record, PrinterChannel& printer, TextScreen& screen,
                Trap& trap) {
  const char selector = record.box_6_selector();
  const std::optional<int> mark_column = box_6_mark_column(selector);
  for (const FormLine& line : form_lines) {
    if (holds_box_6_mark(line) && !mark_column) {
      // Shown outside any unit of retry, so a retried later line does not show it again.
      show_box_6_message(screen, selector);
      continue;
    }
    trap.run_unit([&] {
      printer.begin_line();
      for (const Piece& piece : line) send_piece(printer, piece, record, mark_column.value_or(0));
      printer.end_line();
    });
  }
}

}  // namespace formwright
