// Data files printed by the real binary, the printer a capture
// pseudo-terminal: every byte on paper checked.

#include <gtest/gtest.h>

#include "harness.h"
#include "main/program_fixture.h"

namespace formwright::testing {
namespace {

struct PrintCase {
  const char* name;
  std::vector<char> selectors;  // one record each
  std::string after_forms;      // what follows the forms up to the file-over feed
  // True in the cases with an odd number of forms, where one more feed follows the file-over feed.
  bool closing_feed;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.name; }

class PrintingEndToEnd : public ::testing::TestWithParam<PrintCase> {};

// Numbers the records from 1, so the selectors 2 and 8 give "Employee, No. 1" and "Employee, No.
// 2". An empty list adds no record at all.
std::string data_with(const std::vector<char>& selectors) {
  DataFileBuilder builder;
  for (std::size_t i = 0; i < selectors.size(); ++i) {
    builder.record("Employee, No. " + std::to_string(i + 1), selectors[i]);
  }
  return builder.then("\r\n").bytes;
}

TEST_P(PrintingEndToEnd, FormsTwoASheet) {
  const PrintCase& c = GetParam();
  Workspace folder;
  const std::string data = data_with(c.selectors);
  folder.write("W2/PERSON.DAT", data);
  CapturePrinter printer(folder.path());
  printer.start();
  Terminal terminal(folder.path());
  terminal.start_program();
  ASSERT_TRUE(terminal.pass_the_title_screen()) << terminal.screen();
  // The drive letter, backslashes and lower case have to lead to W2/PERSON.DAT in the test's
  // folder.
  terminal.answer("c:\\w2\\person.dat");
  ASSERT_TRUE(terminal.answer_no_and_close()) << terminal.screen();
  // Stopping waits for the capture process to end, so the bytes compared below are complete.
  printer.stop();

  const auto forms = forms_of(data);
  std::string expected;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    expected += forms[i];
    // The separator stands only between forms. With three forms, the first is followed by 12
    // spacing lines because its sheet has room for another, the second by a form feed, and the
    // third by after_forms.
    if (i + 1 < forms.size()) expected += i % 2 == 0 ? spacing_lines(12) : form_feed_line;
  }
  expected += c.after_forms + form_feed_line;
  if (c.closing_feed) expected += form_feed_line;
  EXPECT_EQ(printer.bytes(), expected);
  EXPECT_EQ(terminal.status(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrintingEndToEnd,
    ::testing::Values(PrintCase{"NoForm", {}, "", false},
                      PrintCase{"OneForm", {'1'}, spacing_lines(24), true},
                      PrintCase{"TwoForms", {'2', '8'}, form_feed_line, false},
                      PrintCase{"ThreeForms", {'3', '4', '5'}, spacing_lines(24), true},
                      PrintCase{"InvalidSelector", {'9'}, spacing_lines(24), true}),
    [](const auto& test) { return std::string(test.param.name); });

// A valid selector gives 21 lines. Selector 9 leaves out the line with the box mark, hence 20.
TEST(PrintingEndToEnd, FormLinesOfASelectorNine) {
  const auto forms = forms_of(data_with({'9'}));
  ASSERT_EQ(forms.size(), 1u);
  std::size_t lines = 0;
  // Stepping by 2 moves past the CR LF just found; without it, find would return the same position
  // forever.
  for (std::size_t at = 0; (at = forms[0].find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 20u);
}

TEST(PrintingEndToEnd, SecondFileAfterYesStartsWithTheSheetCounterAtZero) {
  Workspace folder;
  const std::string data = data_with({'1'});
  folder.write("ONE.DAT", data);
  CapturePrinter printer(folder.path());
  printer.start();
  Terminal terminal(folder.path());
  terminal.start_program();
  ASSERT_TRUE(terminal.shows(17, "Press any key to continue..."));
  terminal.key("Space");
  // Each round waits for the prompt before typing, so keys do not reach the program while it is
  // still busy with the previous file.
  for (int file = 0; file < 2; ++file) {
    ASSERT_TRUE(terminal.shows(9, "?")) << terminal.screen();
    terminal.keys("one.dat");
    terminal.key("Enter");
    ASSERT_TRUE(terminal.shows(7, "Do you wish to input another? (Y/N)?")) << terminal.screen();
    terminal.keys(file == 0 ? "y" : "n");
    terminal.key("Enter");
  }
  ASSERT_TRUE(terminal.shows(17, "Press any key...."));
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  printer.stop();
  // Both files must give these same bytes. A sheet counter carried over from the first would make
  // the second file's form the lower one on its sheet, with a form feed after it instead of 24
  // spacing lines. The closing feed comes once, after the last file.
  const std::string one_file = forms_of(data)[0] + spacing_lines(24) + form_feed_line;
  EXPECT_EQ(printer.bytes(), one_file + one_file + form_feed_line);
}

}  // namespace
}  // namespace formwright::testing
