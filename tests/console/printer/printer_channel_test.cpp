/*
 * Checks how PrinterChannel turns texts into printer bytes and keeps its column, with a fake
 * device that records bytes and can fail at a chosen open or write. A line runs from begin_line
 * through send_text to end_line, or through print_line in one call. The device is opened by the
 * first byte sent, not by beginning a line. The column follows the bytes the device has taken, so
 * after a failure or a close the next text continues from the true position of the print head.
 */
#include "console/printer_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/failure.h"
#include "support/fakes.h"

namespace formwright {
namespace {

using testing::failure_of;

using testing::FakePrinterDevice;

class PrinterChannelTest : public ::testing::Test {
 protected:
  // Brings the printer to `column` with printable bytes and forgets them.
  void start_at(int column) {
    // The line is left unfinished on purpose, as ending it would return the column to 0. The
    // column must stay below 80: an eightieth character would send a line break and bring it to 0.
    printer.begin_line();
    printer.send_text(std::string(static_cast<std::size_t>(column), 'p'));
    device.bytes.clear();
  }

  FakePrinterDevice device;
  // Declared after the device, which has to exist when the channel is constructed on it.
  PrinterChannel printer{device};
};

// The texts are sent one by one, because the fit rule judges each of them separately. The expected
// bytes exclude those that brought the printer to the start column.
struct LineCase {
  const char* name;
  int start_column;
  std::vector<std::string> texts;
  bool end_line;
  std::string bytes;
  int column_after;
};

class PrinterLineTable : public PrinterChannelTest,
                         public ::testing::WithParamInterface<LineCase> {};

TEST_P(PrinterLineTable, SendsTheBytesAndLeavesTheColumn) {
  const LineCase& c = GetParam();
  start_at(c.start_column);
  // Beginning a line does not reset the column: a start at 70 followed by nine characters ends at
  // 79.
  printer.begin_line();
  for (const auto& text : c.texts) printer.send_text(text);
  if (c.end_line) printer.end_line();
  EXPECT_EQ(device.bytes, c.bytes);
  EXPECT_EQ(printer.column(), c.column_after);
}

// One character below the line width of 80, and exactly that width.
const std::string a79(79, 'a');
const std::string a80(80, 'a');

// Filling column 80 sends a line break at once, so 80 characters plus a line end leave an empty
// line. A text longer than the room left gets a break in front, unless it starts at column 0: from
// 70, ten characters fit and eleven do not. The fit rule counts raw bytes, so six tabs do not fit
// at 75 although tabs move no column. A carriage return brings its own line feed, and one that
// follows in the text is sent as well.
INSTANTIATE_TEST_SUITE_P(
    Lines, PrinterLineTable,
    ::testing::Values(
        LineCase{"SpacingLine", 0, {"    "}, true, "    \r\n", 0},
        LineCase{"FormFeedLine", 0, {"\f"}, true, "\f\r\n", 0},
        LineCase{"TextsWithoutSeparator", 0, {"ab", "", "cd"}, true, "abcd\r\n", 0},
        LineCase{"SeventyNineColumnsStayOnOneLine", 0, {a79}, true, a79 + "\r\n", 0},
        LineCase{"EightyColumnsLeaveAnEmptyLine", 0, {a80}, true, a80 + "\r\n\r\n", 0},
        LineCase{
            "LongTextFromColumnZeroBreaksAtEighty", 0, {a80 + "bcd"}, false, a80 + "\r\nbcd", 3},
        LineCase{"TextThatFitsStaysOnTheLine", 70, {"123456789"}, false, "123456789", 79},
        LineCase{
            "TextThatFillsTheRoomBreaksAfterIt", 70, {"1234567890"}, false, "1234567890\r\n", 0},
        LineCase{"TextLongerThanTheRoomStartsANewLine",
                 70,
                 {"12345678901"},
                 false,
                 "\r\n12345678901",
                 11},
        LineCase{"EmptyTextAtTheLineWidthLimit", 79, {""}, false, "", 79},
        LineCase{"FitRuleCountsControlBytes", 75, {"\t\t\t\t\t\t"}, false, "\r\n\t\t\t\t\t\t", 0},
        LineCase{"TabDoesNotMoveTheColumn", 0, {"a\tb"}, false, "a\tb", 2},
        LineCase{"FormFeedAndLineFeedDoNotMoveTheColumn", 5, {"\f\n"}, false, "\f\n", 5},
        LineCase{"BackspaceStepsBack", 3, {"\b\b"}, false, "\b\b", 1},
        LineCase{"BackspaceStopsAtZero", 0, {"\b\bx"}, false, "\b\bx", 1},
        LineCase{"CarriageReturnBringsLineFeed", 10, {"ab\rcd"}, false, "ab\r\ncd", 2},
        LineCase{"LineFeedAfterCarriageReturnIsStillSent", 0, {"\r\n"}, false, "\r\n\n", 0},
        LineCase{"HighBytesArePrintable", 78, {"\xB0\xFF"}, false, "\xB0\xFF\r\n", 0},
        LineCase{"BytesPassUnchanged",
                 0,
                 {std::string("\0\x1B\x7F", 3)},
                 false,
                 std::string("\0\x1B\x7F", 3),
                 1}),
    [](const auto& line) { return std::string(line.param.name); });

TEST_F(PrinterChannelTest, ALineSelectsThePrinterUntilItsEnd) {
  EXPECT_FALSE(printer.selected());
  printer.begin_line();
  EXPECT_TRUE(printer.selected());
  EXPECT_FALSE(device.is_open()) << "beginning a line touches no device";
  printer.send_text("x");
  EXPECT_TRUE(printer.selected());
  printer.end_line();
  EXPECT_FALSE(printer.selected());
  // The line feed that accompanies the carriage return does not clear the mark.
  EXPECT_TRUE(printer.carriage_return_mark());
}

TEST_F(PrinterChannelTest, CarriageReturnMarkFollowsTheLastByte) {
  printer.begin_line();
  printer.send_text("a\r");
  EXPECT_TRUE(printer.carriage_return_mark());
  printer.send_text("b");
  EXPECT_FALSE(printer.carriage_return_mark());
}

// Form line 4: 4 blanks, field 3 (32), 2 blanks, field 8 (15), 1 blank, field 9 (15).
TEST_F(PrinterChannelTest, RetriedLineContinuesWhereTheFailedOneStopped) {
  const std::string field_3(32, '3'), field_8(15, '8'), field_9(15, '9');
  const auto line_4 = [&] { printer.print_line({"    ", field_3, "  ", field_8, " ", field_9}); };
  // Writes are counted from 0, so 40 bytes pass and the next fails: 4 + 32 + 2 from the first
  // three texts, then two bytes of field 8.
  device.fail_write(40, error::device_timeout);

  EXPECT_EQ(failure_of(line_4), error::device_timeout);
  EXPECT_EQ(device.bytes, "    " + field_3 + "  88");
  EXPECT_EQ(printer.column(), 40);
  // print_line gives up the selection even when it fails midway, while the device stays open.
  EXPECT_FALSE(printer.selected());
  EXPECT_TRUE(device.is_open());

  device.bytes.clear();
  line_4();
  // The retry starts at column 40: 4 + 32 + 2 bring it to 78, and field 8 with its 15 characters
  // no longer fits in the 2 left. The break goes before it, and the remaining 31 characters share
  // the new line.
  EXPECT_EQ(device.bytes, "    " + field_3 + "  \r\n" + field_8 + " " + field_9 + "\r\n");
  EXPECT_EQ(printer.column(), 0);
}

TEST_F(PrinterChannelTest, FailedByteDoesNotCount) {
  device.fail_write(2, error::out_of_paper);
  printer.begin_line();
  EXPECT_EQ(failure_of([&] { printer.send_text("abc"); }), error::out_of_paper);
  EXPECT_EQ(device.bytes, "ab");
  EXPECT_EQ(printer.column(), 2);
}

TEST_F(PrinterChannelTest, FailedLineEndLeavesTheColumn) {
  printer.begin_line();
  printer.send_text("abc");
  // The count of writes so far is the index of the next one, here the carriage return of the line
  // end. As it is not taken, the column stays at 3.
  device.fail_write(device.writes, error::device_fault);
  EXPECT_EQ(failure_of([&] { printer.end_line(); }), error::device_fault);
  EXPECT_FALSE(printer.selected());
  EXPECT_EQ(printer.column(), 3);
}

TEST_F(PrinterChannelTest, FailureOfTheLineFeedAfterCarriageReturn) {
  printer.begin_line();
  printer.send_text("abc");
  // One further on is the line feed, so the carriage return succeeds and has already set the
  // column to 0.
  device.fail_write(device.writes + 1, error::device_timeout);
  EXPECT_EQ(failure_of([&] { printer.end_line(); }), error::device_timeout);
  EXPECT_EQ(device.bytes, "abc\r");
  EXPECT_EQ(printer.column(), 0) << "the carriage return was taken";
}

TEST_F(PrinterChannelTest, FailureDuringOpenSendsNothingAndTheRetrySendsTheLineWhole) {
  // Set without keep_failing, the failure applies to one open, so the second attempt goes through.
  device.open_failure = error::device_unavailable;
  const auto line = [&] { printer.print_line({"    ", "name", " x"}); };
  EXPECT_EQ(failure_of(line), error::device_unavailable);
  EXPECT_EQ(device.writes, 0u);
  EXPECT_FALSE(printer.selected());
  EXPECT_EQ(printer.column(), 0);

  line();
  EXPECT_EQ(device.bytes, "    name x\r\n");
  EXPECT_EQ(device.opens, 2);
}

TEST_F(PrinterChannelTest, EveryByteTriesTheOpenAgainWhileItFails) {
  device.open_failure = error::device_unavailable;
  device.keep_failing = true;
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(failure_of([&] { printer.print_line({"x"}); }), error::device_unavailable);
  }
  // One open for each line, because a line stops at its first failed byte.
  EXPECT_EQ(device.opens, 3);
  EXPECT_EQ(device.writes, 0u);
}

TEST_F(PrinterChannelTest, OpensAtTheFirstByteOnly) {
  printer.print_line({"ab"});
  printer.print_line({"cd"});
  EXPECT_EQ(device.opens, 1);
}

TEST_F(PrinterChannelTest, CloseKeepsTheColumnAndTheNextByteReopens) {
  printer.begin_line();
  printer.send_text("abc");
  printer.close();
  EXPECT_FALSE(device.is_open());
  EXPECT_EQ(device.closes, 1);
  EXPECT_EQ(printer.column(), 3);

  // The 3 characters from before the close and these 77 make 80, so the line break at the end
  // proves that the column survived the reopening.
  printer.send_text(std::string(77, 'd'));
  EXPECT_EQ(device.opens, 2);
  EXPECT_EQ(device.bytes, "abc" + std::string(77, 'd') + "\r\n");
}

TEST_F(PrinterChannelTest, CloseOfAClosedConnectionDoesNothing) {
  printer.close();
  EXPECT_EQ(device.closes, 0);
  EXPECT_EQ(device.opens, 0);
}

}  // namespace
}  // namespace formwright
