#include "form/form_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "datafile/employee_record.h"
#include "errors/failure.h"
#include "form/printing_fixture.h"

namespace formwright {
namespace {

// Field n is filled with the n-th of these characters, to its full width.
constexpr std::string_view field_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl";

// The form of that record with the selector "1", placed by the columns of
// each box on the paper.
const std::vector<std::string> full_form{
    "    ",
    "    AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA  x",
    "    BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "    CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC  HHHHHHHHHHHHHHH IIIIIIIIIIIIIII",
    "        ",
    "                                      JJJJJJJJJJJJJJJ KKKKKKKKKKKKKKK",
    "    ",
    "    DDDDDDDDDDDDDDD EEEEEEEEEEEEEEE   LLLLLLLLLLLLLLL MMMMMMMMMMMMMMM",
    "    ",
    "    FFFFFFFFFFFFFFF                   NNNNNNNNNNNNNNN OOOOOOOOOOOOOOO",
    "    ",
    "    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb  PPPPPPPPPPPPPPP QQQQQQQQQQQQ",
    "    ",
    "    cccccccccccccccccccccccccccccccc  RRRRRRRRRRRRRRR WWWWWWWW",
    "    dddddddddddddddddddddddddddddddd  SSSSSSSSSSSSSSS XXXXXXXXXXXXXXX",
    "                                      TTTTTTTTTTTTTTT YYYYYYYYYYYYYYY",
    "                                      UUUUUUUUUUUUUUU ZZZZZZZZZZZZZZZ",
    "    ",
    "                                      eeeeeeeeeeeeeee fffffffffffffff",
    "    ",
    "    ggggggggg  hhhhhhhhh   iiiiiiiii jjjjjjjjj  kkkkkkkkkk lllllllll",
};

// Turns the picture into the bytes sent to the device: CR LF after each line, the last one
// included.
std::string with_line_ends(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

class FormLayoutTest : public PrintingTest {
 protected:
  FormLayoutTest() {
    // Fields count from 1 and the characters from 0: field 1 gets A, field 26 gets Z and field 28
    // gets b.
    for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
      // Fields 22 and 27 have no width; they get a few characters that must not be printed.
      const std::size_t width = EmployeeRecord::widths[static_cast<std::size_t>(n)];
      record.store(n, std::string(width == 0 ? 5 : width,
                                  field_characters[static_cast<std::size_t>(n - 1)]));
    }
    // Has to come after the loop, which has just filled field 7 with G, not a valid selector.
    record.store(7, "1");
    arm_resuming_handler();
  }

  void print() { print_form(record, printer, screen, trap); }

  // Cuts trailing blanks. On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so
  // the whole text is erased and the result is empty.
  std::string screen_row(int row) const {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  EmployeeRecord record;
};

TEST_F(FormLayoutTest, EveryFieldLandsInItsColumnsAtFullWidth) {
  print();
  EXPECT_EQ(lines_on_paper(), full_form);
  // The lines alone would not show how they were ended; the raw bytes also prove the CR LF pairs
  // and that nothing else was sent.
  EXPECT_EQ(device.bytes, with_line_ends(full_form));
  EXPECT_EQ(screen_row(1), "");
  EXPECT_TRUE(trapped.empty());
}

TEST_F(FormLayoutTest, BlankFieldsAreSentAsBlanks) {
  EmployeeRecord blank_record;
  blank_record.store(7, "1");
  print_form(blank_record, printer, screen, trap);
  const std::vector<std::size_t> lengths{4,  39, 36, 69, 8,  69, 4, 69, 4, 69, 4,
                                         66, 4,  62, 69, 69, 69, 4, 69, 4, 68};
  const auto lines = lines_on_paper();
  // Has to stop the test on a mismatch, since the loop uses the same index for both lists.
  ASSERT_EQ(lines.size(), lengths.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string expected = i == 1 ? std::string(38, ' ') + "x" : std::string(lengths[i], ' ');
    EXPECT_EQ(lines[i], expected) << "line " << i + 1;
  }
}

struct MarkCase {
  char selector;
  std::size_t column;
};

class BoxSixMark : public FormLayoutTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(BoxSixMark, StandsAtTheColumnOfItsBoxAndEndsLineTwo) {
  record.store(7, std::string(1, GetParam().selector));
  print();
  std::vector<std::string> expected = full_form;
  // Columns 37 up to the mark are blanks.
  expected[1] = "    " + std::string(32, 'A') + std::string(GetParam().column - 37, ' ') + "x";
  // Checks the expected line itself. For selector 2, 4 blanks, 32 letters, 43 - 37 = 6 blanks and
  // the mark make 43.
  ASSERT_EQ(expected[1].size(), GetParam().column);
  EXPECT_EQ(lines_on_paper(), expected);
  EXPECT_EQ(screen_row(1), "");
}

INSTANTIATE_TEST_SUITE_P(Selectors, BoxSixMark,
                         ::testing::Values(MarkCase{'1', 39}, MarkCase{'2', 43}, MarkCase{'3', 47},
                                           MarkCase{'4', 52}, MarkCase{'5', 56}, MarkCase{'6', 59},
                                           MarkCase{'7', 63}, MarkCase{'8', 67}));

class InvalidSelector : public FormLayoutTest, public ::testing::WithParamInterface<char> {};

TEST_P(InvalidSelector, SendsNoLineTwoAndShowsTheBoxSixMessage) {
  const char selector = GetParam();
  record.store(7, std::string(1, selector));
  print();
  std::vector<std::string> expected = full_form;
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(lines_on_paper(), expected);
  EXPECT_EQ(screen_row(1), "The number that you entered for box 6 is invalid.  You entered");
  // The selector is followed directly by the next sentence, with no blank or line end between
  // them.
  EXPECT_EQ(screen_row(2), std::string(1, selector) + "You must enter a number 1-8");
  EXPECT_EQ(screen_row(3), "");
}

// 0 and 9 lie just outside the valid range and / is the character before 0 in ASCII. The blank and
// x are not digits at all.
INSTANTIATE_TEST_SUITE_P(Selectors, InvalidSelector, ::testing::Values('0', '9', ' ', 'x', '/'));

// Writes before line n of the form with the selector "1": each line and its CR LF.
std::size_t writes_before_line(std::size_t n) {
  std::size_t writes = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) writes += full_form[i].size() + 2;
  return writes;
}

TEST_F(FormLayoutTest, FailedLineFourIsSentAgainFromTheColumnWhereItStopped) {
  device.fail_write(writes_before_line(4) + 40, error::device_timeout);
  print();
  const std::string& line_4 = full_form[3];
  std::vector<std::string> before(full_form.begin(), full_form.begin() + 3);
  std::vector<std::string> after(full_form.begin() + 4, full_form.end());
  // The 40 accepted bytes stay; the retry's 4 blanks, field 3 and 2 blanks
  // reach column 78, field 8 does not fit and starts a new physical line.
  EXPECT_EQ(device.bytes, with_line_ends(before) + line_4.substr(0, 40) + "    " +
                              std::string(32, 'C') + "  " + "\r\n" + std::string(15, 'H') + " " +
                              std::string(15, 'I') + "\r\n" + with_line_ends(after));
  EXPECT_EQ(trapped, std::vector<int>{error::device_timeout});
}

TEST_F(FormLayoutTest, FailedBoxSixLineIsSentAgainWholeAndEarlierLinesAreNot) {
  device.fail_write(writes_before_line(2) + 10, error::out_of_paper);
  print();
  std::vector<std::string> expected = full_form;
  expected[1] = "    AAAAAA" + full_form[1];
  EXPECT_EQ(lines_on_paper(), expected);
  EXPECT_EQ(trapped, std::vector<int>{error::out_of_paper});
}

// The message must not belong to the part that a retry repeats. Otherwise a printer failure on a
// later line would put it on the screen a second time, and row 3 would no longer be empty.
TEST_F(FormLayoutTest, BoxSixMessageIsNotShownAgainWhenALaterLineIsRetried) {
  record.store(7, "9");
  // Five bytes of line 3 (the second printer line) are accepted.
  device.fail_write(writes_before_line(2) + 5, error::device_fault);
  print();
  std::vector<std::string> expected = full_form;
  expected.erase(expected.begin() + 1);
  expected[1] = "    B" + full_form[2];
  EXPECT_EQ(lines_on_paper(), expected);
  EXPECT_EQ(screen_row(1), "The number that you entered for box 6 is invalid.  You entered");
  EXPECT_EQ(screen_row(2), "9You must enter a number 1-8");
  EXPECT_EQ(screen_row(3), "");
  EXPECT_EQ(trapped, std::vector<int>{error::device_fault});
}

TEST_F(FormLayoutTest, FormEndsAtTheFailedLineWhenTheHandlerDoesNotResume) {
  struct LeftWithoutResume {};
  // A new trap is needed, because the fixture has already armed its own and arming again keeps the
  // first handler.
  Trap leaving_trap;
  leaving_trap.arm([](int) { throw LeftWithoutResume{}; });
  device.fail_write(writes_before_line(5), error::device_io_error);
  EXPECT_THROW(print_form(record, printer, screen, leaving_trap), LeftWithoutResume);
  const std::vector<std::string> first_four(full_form.begin(), full_form.begin() + 4);
  EXPECT_EQ(device.bytes, with_line_ends(first_four));
  // The printer must be deselected even when the form is left by an exception.
  EXPECT_FALSE(printer.selected());
}

}  // namespace
}  // namespace formwright
