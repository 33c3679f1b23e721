// Printer faults: through the real binary where a real device shows them,
// over the fake device through the whole program for the rest. After every
// retry the paper holds what the channel's column rules make of it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "reliability_support.h"

namespace formwright::testing {
namespace {

const std::string dialogue = "Your printer isn't responding.";

// More bytes of forms than a pseudo-terminal holds before it stops taking them.
const std::string many_records = records(120);

class PrinterFaultEndToEnd : public ::testing::Test {
 protected:
  PrinterFaultEndToEnd() : terminal(folder.path()) {}
  void print_the_file(const std::string& data) {
    folder.write("PERSON.DAT", data);
    terminal.start_program();
    ASSERT_TRUE(terminal.pass_the_title_screen()) << terminal.screen();
    terminal.answer("person.dat");
  }
  void finish_with_no() {
    ASSERT_TRUE(terminal.answer_no_and_close()) << terminal.screen();
    EXPECT_EQ(terminal.status(), "0");
  }

  Workspace folder;
  Terminal terminal;
};

struct NoPrinterCase {
  const char* name;
  std::function<void(const std::filesystem::path& printer)> make;
};

void PrintTo(const NoPrinterCase& c, std::ostream* out) { *out << c.name; }

class NoPrinter : public PrinterFaultEndToEnd,
                  public ::testing::WithParamInterface<NoPrinterCase> {};

TEST_P(NoPrinter, DialogueThenTheWholeLineOnceThePrinterIsThere) {
  const std::filesystem::path printer = folder.path() / "printer";
  GetParam().make(printer);
  const std::string data = records(1);
  print_the_file(data);
  ASSERT_TRUE(terminal.shows(6, dialogue)) << terminal.screen();
  std::filesystem::remove(printer);
  CapturePrinter capture(folder.path(), "paper.bin");
  capture.start();
  terminal.key("Space");
  finish_with_no();
  capture.stop();
  EXPECT_EQ(capture.bytes(),
            forms_of(data)[0] + spacing_lines(24) + form_feed_line + form_feed_line);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, NoPrinter,
    ::testing::Values(
        NoPrinterCase{"Absent", [](const std::filesystem::path&) {}},
        NoPrinterCase{"RegularFile",
                      [](const std::filesystem::path& printer) { std::ofstream(printer) << "x"; }},
        NoPrinterCase{"Folder",
                      [](const std::filesystem::path& printer) {
                        std::filesystem::create_directory(printer);
                      }},
        NoPrinterCase{
            "PipeWithoutReader",
            [](const std::filesystem::path& printer) { ::mkfifo(printer.c_str(), 0644); }},
        NoPrinterCase{"LinkToNothing",
                      [](const std::filesystem::path& printer) {
                        std::filesystem::create_symlink("/nonexistent/printer", printer);
                      }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrinterFaultEndToEnd, DeviceThatIsAlwaysFullIsOutOfPaperUntilCtrlC) {
  // The kernel's "no space" on a character device, as a printer out of paper gives it.
  std::filesystem::create_symlink("/dev/full", folder.path() / "printer");
  print_the_file(records(1));
  ASSERT_TRUE(terminal.shows(6, dialogue)) << terminal.screen();
  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(6, dialogue));
  terminal.key("C-c");
  ASSERT_TRUE(terminal.screen_shows("Hit any key to return to system")) << terminal.screen();
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  EXPECT_EQ(terminal.status(), "0");
}

// The printer stops taking bytes in the middle of a form: once the terminal
// is full, the byte that waits longer than the timeout is 24 and the dialogue.
// Everything taken before it is on paper; the retried line continues at the
// column where the failed attempt stopped.
TEST_F(PrinterFaultEndToEnd, StalledPrinterTimesOutThenTakesTheRest) {
  HeldPrinter printer(folder.path());
  print_the_file(many_records);
  ASSERT_TRUE(terminal.shows(6, dialogue)) << terminal.screen();
  const std::string before_the_dialogue = printer.drain();
  ASSERT_GT(before_the_dialogue.size(), 0u);
  printer.start_reading();
  terminal.key("Space");
  finish_with_no();
  const std::string paper = before_the_dialogue + printer.stop_reading();
  EXPECT_EQ(paper,
            model_paper(many_records, {{before_the_dialogue.size(), error::device_timeout}}));
}

// The printer goes away with a printer line half sent: stalled first, so that
// the dialogue holds the program still while the capture takes what it got
// and ends. The next attempt finds the terminal hung up (the dialogue
// again); once a printer is there, the line continues at its column.
TEST_F(PrinterFaultEndToEnd, PrinterClosedWithALineHalfSentThenAnotherOne) {
  CapturePrinter first(folder.path(), "paper-1.bin");
  first.start();
  first.stall();
  print_the_file(many_records);
  ASSERT_TRUE(terminal.shows(6, dialogue)) << terminal.screen();
  first.resume();
  first.take_everything_waiting();
  first.stop();
  const std::size_t failed_byte = first.bytes().size();
  ASSERT_GT(failed_byte, 0u);

  CapturePrinter second(folder.path(), "paper-2.bin");
  second.start();
  terminal.key("Space");  // the hung-up terminal: the dialogue again
  terminal.key("Space");  // the new printer
  finish_with_no();
  second.stop();
  EXPECT_EQ(first.bytes() + second.bytes(),
            model_paper(many_records, {{failed_byte, error::device_timeout},
                                       {failed_byte + 1, error::device_unavailable}}));
}

// The conditions that no device at hand can show, through the whole program
// over the fake device: each fails the 41st byte of form line 4 (4 blanks,
// field 3 of 32, 2 blanks, fields 8 and 9 of 15 with a blank between them).
struct ReportCase {
  const char* name;
  int error_number;
  bool retried;  // the printer dialogue and the line again; else the cannot-handle message
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class DeviceReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DeviceReport, ReachesTheDialogueOrTheMessageAndThePaperShowsIt) {
  const ReportCase& c = GetParam();
  const std::string data = records(1);
  const std::string form = forms_of(data)[0];
  std::size_t line_4 = 0;
  for (int line = 0; line < 3; ++line) line_4 = form.find("\r\n", line_4) + 2;
  const std::string line_4_text = form.substr(line_4, form.find("\r\n", line_4) - line_4);
  ASSERT_EQ(line_4_text.size(), 69u);
  const std::size_t accepted = 40;

  FakeRun run(data);
  run.screen_device.keep_pictures = true;
  run.printer_device.fail_write(line_4 + accepted, c.error_number);
  run.keys.add_text(" ");
  run.keys.add_text("person.dat\r");
  run.keys.add_text(" ");  // the dialogue's key, or the message's
  if (c.retried) run.keys.add_text("n\r");
  run.keys.add({});
  run.keys.add_text(" ");
  const ProgramEnd end = run.run();

  EXPECT_EQ(end.kind, EndKind::normal);
  EXPECT_EQ(run.trapped_error_number(), c.error_number);
  const std::string before = form.substr(0, line_4 + accepted);
  if (c.retried) {
    EXPECT_TRUE(run.showed(6, dialogue));
    // From column 40: 4 blanks and field 3 up to 76, 2 blanks up to 78; field
    // 8 does not fit in the 2 left, so a line end comes before it.
    const std::string retried_line =
        line_4_text.substr(0, 38) + "\r\n" + line_4_text.substr(38) + "\r\n";
    EXPECT_EQ(run.printer_device.bytes, before + retried_line +
                                            form.substr(line_4 + line_4_text.size() + 2) +
                                            spacing_lines(24) + form_feed_line + form_feed_line);
  } else {
    EXPECT_TRUE(run.showed(13, "Press any key to continue..."));
    // The closing feed, for the form on the sheet, fits after column 40.
    EXPECT_EQ(run.printer_device.bytes, before + form_feed_line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceReport,
    ::testing::Values(ReportCase{"WriteFault", error::device_fault, true},
                      ReportCase{"OutOfPaper", error::out_of_paper, true},
                      ReportCase{"BadUnit", error::device_unavailable, true},
                      ReportCase{"WriteProtectedOrLocked", error::permission_denied, false},
                      ReportCase{"OtherReport", error::device_io_error, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace formwright::testing
