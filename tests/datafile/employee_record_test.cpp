// The record read over whole data files, and the fixed-width store.

#include "datafile/employee_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/scripted_host.h"
#include "errors/failure.h"
#include "errors/trap.h"

namespace formwright {
namespace {

using testing::ScriptedHost;

// The 38 lines of one record, each ended by CR LF: "<tag> <field number>",
// and a box-6 selector of "3".
std::vector<std::string> record_lines(const std::string& tag) {
  std::vector<std::string> lines;
  for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
    // Field 7 has the same line whatever the tag, which is why expect_fields_of skips it.
    lines.push_back(n == 7 ? "3" : tag + " " + std::to_string(n));
  }
  return lines;
}

std::string file_of(const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line gets its CR LF too, so the file ends exactly where a further line would begin.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The text as field n holds it.
std::string padded(const std::string& text, int n) {
  // The widths are indexed by field number, counted from 1. A width of 0 marks a field of any
  // length, which is kept as it is.
  const std::size_t width = EmployeeRecord::widths[static_cast<std::size_t>(n)];
  std::string field = text;
  if (width != 0) field.resize(width, ' ');
  return field;
}

// Thrown by the handler to leave the record read without resuming.
struct LeftByHandler {
  int error_number;
};

// Each test gets a fresh host, file, record and trap. The host is declared before the file that
// refers to it, so it is constructed first and destroyed last.
class RecordRead : public ::testing::Test {
 protected:
  void open(std::string bytes) {
    host_.script.bytes = std::move(bytes);
    file_.open_for_reading("PERSON.DAT");
  }
  RecordOutcome read() { return record_read(record_, file_, trap_); }
  void expect_fields_of(const std::string& tag, int first, int last) {
    for (int n = first; n <= last; ++n) {
      if (n != 7) {
        EXPECT_EQ(record_.field(n), padded(tag + " " + std::to_string(n), n)) << n;
      }
    }
  }

  ScriptedHost host_;
  DataFile file_{host_};
  EmployeeRecord record_;
  Trap trap_;
};

TEST_F(RecordRead, RecordEndingTheFileIsReadButNotPrinted) {
  open(file_of(record_lines("A")));
  // The outcome depends on what follows field 38: with nothing after it, the result is data_ended
  // although all the fields were stored.
  EXPECT_EQ(read(), RecordOutcome::data_ended);
  expect_fields_of("A", 1, 38);
  EXPECT_EQ(record_.box_6_selector(), '3');
}

TEST_F(RecordRead, EmptyLineAfterTheRecordMakesItComplete) {
  // Two more bytes are enough for the first read to find that the data goes on. The second read
  // then uses them up as field 1 and finds the end at field 2.
  open(file_of(record_lines("A")) + "\r\n");
  EXPECT_EQ(read(), RecordOutcome::complete);
  expect_fields_of("A", 1, 38);
  // The empty line is field 1; everything else keeps the first record.
  EXPECT_EQ(read(), RecordOutcome::data_ended);
  EXPECT_EQ(record_.field(1), std::string(32, ' '));
  expect_fields_of("A", 2, 38);
}

TEST_F(RecordRead, EachGroupOf38EmptyLinesFollowedByMoreIsABlankRecord) {
  std::string bytes = file_of(record_lines("A"));
  // 77 empty lines: the second read leaves 39 of them and the third leaves 1, so both are
  // complete. The fourth read stores that last line in field 1 and runs out.
  for (int line = 0; line < 2 * 38 + 1; ++line) bytes += "\r\n";
  open(bytes);
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(record_.field(38), std::string(9, ' '));
  EXPECT_EQ(record_.box_6_selector(), ' ');
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(read(), RecordOutcome::data_ended);
}

TEST_F(RecordRead, SecondOfTwoRecordsWithoutAnEmptyLineIsNotPrinted) {
  std::vector<std::string> lines = record_lines("A");
  const std::vector<std::string> second = record_lines("B");
  lines.insert(lines.end(), second.begin(), second.end());
  open(file_of(lines));
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(read(), RecordOutcome::data_ended);
  expect_fields_of("B", 1, 38);
}

TEST_F(RecordRead, RecordCutAfterField20KeepsTheOldFields) {
  std::vector<std::string> lines = record_lines("A");
  const std::vector<std::string> second = record_lines("B");
  // Only 20 lines of the second record are there. Fields are stored one at a time as they are
  // read, so the record ends up as a mix of both.
  lines.insert(lines.end(), second.begin(), second.begin() + 20);
  open(file_of(lines));
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(read(), RecordOutcome::data_ended);
  expect_fields_of("B", 1, 20);
  expect_fields_of("A", 21, 38);
}

TEST_F(RecordRead, UnquotedCommaInTheNameShiftsEveryLaterField) {
  std::vector<std::string> lines = record_lines("A");
  // The comma ends field 1, and field 2 takes the rest of the line with its leading blank. From
  // there on, field n gets the line meant for field n - 1: the selector becomes the first
  // character of "A 6", and field 8 gets the "3".
  lines[0] = "Doe, Jane";
  open(file_of(lines) + "\r\n");
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(record_.field(1), padded("Doe", 1));
  EXPECT_EQ(record_.field(2), padded(" Jane", 2));
  EXPECT_EQ(record_.field(3), padded("A 2", 3));
  // Field 4 is an item: the line meant for field 3 is read as one.
  EXPECT_EQ(record_.field(4), padded("A 3", 4));
  EXPECT_EQ(record_.box_6_selector(), 'A');
  EXPECT_EQ(record_.field(8), padded("3", 8));
  EXPECT_EQ(record_.field(38), padded("A 37", 38));
  // The line meant for field 38 is left over as the next record's field 1.
  EXPECT_EQ(read(), RecordOutcome::data_ended);
  EXPECT_EQ(record_.field(1), padded("A 38", 1));
}

TEST_F(RecordRead, QuotedNameWithACommaIsOneField) {
  std::vector<std::string> lines = record_lines("A");
  // The quotes are not stored, and the comma inside them does not end the field.
  lines[0] = "\"Doe, Jane\"";
  open(file_of(lines) + "\r\n");
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(record_.field(1), padded("Doe, Jane", 1));
  expect_fields_of("A", 2, 38);
}

TEST_F(RecordRead, FixedWidthFieldsKeepTheirWidthAndTheLongFieldsAreWhole) {
  std::vector<std::string> lines = record_lines("A");
  const std::string forty = "0123456789012345678901234567890123456789";
  // Line n of the record is at index n - 1, so these are fields 2, 7, 22 and 27. Field 2 is 32
  // wide, so the last 8 characters are dropped and do not spill into field 3.
  lines[1] = forty;
  lines[6] = "12";
  lines[21] = std::string(1000, 'w');
  lines[26] = "";
  open(file_of(lines) + "\r\n");
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(record_.field(2), forty.substr(0, 32));
  EXPECT_EQ(record_.field(3), padded("A 3", 3));
  EXPECT_EQ(record_.box_6_selector(), '1');
  EXPECT_EQ(record_.field(7), "1");
  EXPECT_EQ(record_.field(22), std::string(1000, 'w'));
  EXPECT_EQ(record_.field(27), "");
  for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
    const std::size_t width = EmployeeRecord::widths[static_cast<std::size_t>(n)];
    if (width != 0) {
      EXPECT_EQ(record_.field(n).size(), width) << n;
    }
  }
}

TEST_F(RecordRead, BlanksWhereAnItemWouldBeginRaise62AndKeepTheLaterFields) {
  std::vector<std::string> lines = record_lines("A");
  const std::vector<std::string> second = record_lines("B");
  lines.insert(lines.end(), second.begin(), second.begin() + 3);
  open(file_of(lines) + "   ");
  // A handler that throws leaves record_read at the refused field, while one that returns makes it
  // read that field again.
  trap_.arm([](int error_number) { throw LeftByHandler{error_number}; });
  EXPECT_EQ(read(), RecordOutcome::complete);
  try {
    read();
    FAIL() << "no failure";
  } catch (const LeftByHandler& left) {
    EXPECT_EQ(left.error_number, error::input_past_end);
  }
  // Field 4 is read as an item, which skips leading blanks and so meets the end of the file before
  // any text. The fields stored up to then stay, and the failing field keeps its old value.
  expect_fields_of("B", 1, 3);
  expect_fields_of("A", 4, 38);
}

TEST_F(RecordRead, BlanksWhereALineWouldBeginAreAFieldOfBlanks) {
  std::vector<std::string> lines = record_lines("A");
  // Field 38 is read as a line, so the three blanks are its text and no failure is raised.
  lines.pop_back();
  open(file_of(lines) + "   ");
  EXPECT_EQ(read(), RecordOutcome::data_ended);
  EXPECT_EQ(record_.field(38), std::string(9, ' '));
}

TEST_F(RecordRead, ResumeRunsTheRefusedFieldReadAgain) {
  std::vector<std::string> lines = record_lines("A");
  // Long enough to cross the end of the first buffer, so that the refused request falls in the
  // middle of this field.
  lines[20] = std::string(600, 'q');
  host_.script.refused_request = 1;
  host_.script.refusal_number = error::device_io_error;
  std::vector<int> trapped;
  trap_.arm([&](int error_number) { trapped.push_back(error_number); });
  open(file_of(lines) + "\r\n");
  EXPECT_EQ(read(), RecordOutcome::complete);
  EXPECT_EQ(trapped, std::vector<int>{error::device_io_error});
  // What the refused read had taken stays taken; the read run again takes the
  // rest of the line, and every later field is read from its own line.
  const std::size_t taken_before = DataFile::buffer_size - file_of(record_lines("A")).find("A 21");
  EXPECT_EQ(record_.field(21), padded(std::string(600 - taken_before, 'q'), 21));
  expect_fields_of("A", 22, 38);
}

TEST(EmployeeRecordStore, CutsOrPadsToTheWidthAndKeepsTheBytes) {
  EmployeeRecord record;
  // Field 23 is 8 wide: eleven characters are cut to eight, and three bytes get five blanks after
  // them.
  record.store(23, "12345678901");
  EXPECT_EQ(record.field(23), "12345678");
  record.store(23, "\t\x01\xff");
  EXPECT_EQ(record.field(23), "\t\x01\xff     ");
  record.store(23, "");
  EXPECT_EQ(record.field(23), "        ");
  record.store(22, "  any length  ");
  EXPECT_EQ(record.field(22), "  any length  ");
}

}  // namespace
}  // namespace formwright

namespace formwright {
namespace {

// Every fixed width against every length around it: the text cut to the
// width or filled out with blanks, whatever the length of the copy.
TEST(EmployeeRecordStore, FixedWidthFieldsAtEveryLength) {
  EmployeeRecord record;
  for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
    const std::size_t width = EmployeeRecord::widths[static_cast<std::size_t>(n)];
    if (width == 0) continue;
    for (std::size_t length = 0; length <= width + 1; ++length) {
      std::string text;
      // The letters shift with the length, "def" for 3 and "efgh" for 4, so a byte left over from
      // the store before would show up as a difference.
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (i + length) % 26);
      record.store(n, text);
      std::string expected = text.substr(0, width);
      expected.resize(width, ' ');
      EXPECT_EQ(record.field(n), expected) << "field " << n << ", length " << length;
    }
  }
}

TEST(EmployeeRecordStore, FieldStoredFromItsOwnText) {
  EmployeeRecord record;
  record.store(2, "Springfield, IL 62701 and more text");
  // A copy, because the next store overwrites the field that its own argument points into. Twenty
  // characters from offset 3 move to the front, and 12 blanks fill the width of 32.
  const std::string before = record.field(2);
  record.store(2, std::string_view(record.field(2)).substr(3, 20));
  EXPECT_EQ(record.field(2), before.substr(3, 20) + std::string(12, ' '));
  record.store(2, record.field(2));
  EXPECT_EQ(record.field(2), before.substr(3, 20) + std::string(12, ' '));
}

}  // namespace
}  // namespace formwright
