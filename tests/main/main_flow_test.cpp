// The screens of the main flow and the record cycle, over fake devices.

#include <gtest/gtest.h>

#include "errors/error_table.h"
#include "program_fixture.h"

namespace formwright::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tests queue all their keys before run(), since one batch is handed over at each wait. When the
// queue runs out at the file-name prompt, the run ends with after_failure, which some tests below
// use to stop the program there.
class MainFlowTest : public ProgramTest {
 protected:
  void answer_file(const std::string& name) { type(name + "\r"); }
};

TEST_F(MainFlowTest, TitleScreenThenFileNameDialogue) {
  screen_device.keep_pictures = true;
  press_key();
  const ProgramEnd ended = run();

  // The title screen as it waits for its key.
  const std::vector<std::string> title = {
      "", "", "Formwright V1.2", std::string(60, '_'), "", "", "",
      "*************************************************************",
      "*            WELCOME TO THE FORMWRIGHT                      *",
      "*                                                           *",
      "*                    Written by:                            *",
      "*                                                           *",
      "*                  Jane Q. Developer                        *",
      "*                                                           *",
      "*************************************************************",
      "", "Press any key to continue...", "", "", std::string(60, '_'), "",
      "Also check out other programs by this author, including QUILLO!",
      "   It will write the Batch program for Portex!", ""};
  ASSERT_FALSE(screen_device.pictures.empty());
  for (int r = 1; r <= 24; ++r) {
    // Rows count from 1 and the list from 0, so title[7], the top of the star box, is checked
    // against row 8.
    EXPECT_EQ(screen_device.picture_row(0, r), title[static_cast<std::size_t>(r - 1)]) << "row " << r;
  }
  // Row 25 was never touched: the terminal keeps what it showed.
  EXPECT_FALSE(program.screen.cell(25, 1).written);

  // The file-name dialogue, and the end of the keys at its prompt: before
  // the first arming that is the failure report, with no wait.
  EXPECT_EQ(row(6), "What is the name of the file which contains your data?");
  EXPECT_EQ(row(7), "NOTE:INCLUDE EXTENSION AND DRIVE IF NOT THE SAME");
  // row() would strip the trailing blanks, so the raw text is compared: 13 characters of lead-in,
  // 12 of file name and the two blanks make 27.
  EXPECT_EQ(program.screen.row_text(8).substr(0, 27), "For example, a:person.dat  ");
  EXPECT_EQ(row(9), "?");
  EXPECT_EQ(row(3), "Formwright V1.2");
  EXPECT_EQ(ended.kind, EndKind::after_failure);
  // The address is matched only as two groups of four hex digits, so its value may change while
  // the rest of the report must stay as written.
  EXPECT_THAT(ended.standard_output,
              ::testing::MatchesRegex("\r\nInput past end of file in line 0 of module VARN     at "
                                      "address [0-9A-F]{4}:[0-9A-F]{4}\r\n"));
}

// An empty answer and one of blanks each cost a beep, hence 2. The question comes back in place,
// with the prompt still on row 9 and row 10 empty, until the third prompt finds no keys left.
TEST_F(MainFlowTest, EmptyNameBeepsAndAsksAgain) {
  press_key();
  answer_file("");
  answer_file("   ");
  const ProgramEnd ended = run();
  EXPECT_EQ(screen_device.beeps, 2);
  EXPECT_EQ(row(6), "What is the name of the file which contains your data?");
  EXPECT_EQ(row(9), "?");
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(ended.kind, EndKind::after_failure);
}

TEST_F(MainFlowTest, OneFormThenClosingScreens) {
  const std::string data = DataFileBuilder().record("Doe, Jane").then("\r\n").bytes;
  files.add("C:\\PERSON.DAT", data);
  press_key();
  answer_file("person.dat");
  type("n\r");
  press_key();  // ends the pause, and so the wait after it
  const ProgramEnd ended = run();

  const auto forms = forms_of(data);
  ASSERT_EQ(forms.size(), 1u);
  // One form leaves the sheet counter at 1, so the 24 lines are two runs of 12, and a closing feed
  // is still due after the file-over feed.
  EXPECT_EQ(paper(), forms[0] + spacing_lines(24) + form_feed_line + form_feed_line);
  EXPECT_EQ(ended.kind, EndKind::normal);
  EXPECT_EQ(ended.standard_output, "");
  // The frame stays beside the farewell box; row 25 is blank.
  EXPECT_EQ(row(3), "Formwright V1.2");
  EXPECT_EQ(row(4), std::string(60, '_'));
  EXPECT_EQ(row(6), "*****************************************************************");
  EXPECT_EQ(row(7), "*                  `See You Later'                              *");
  EXPECT_EQ(row(9), "*              `Glad to be of Service'                          *");
  EXPECT_EQ(row(11), "*****************************************************************");
  EXPECT_EQ(row(12), "");
  EXPECT_EQ(row(20), std::string(60, '_'));
  EXPECT_EQ(row(22), "Also check out other programs by this author, including QUILLO!");
  EXPECT_TRUE(program.screen.cell(25, 1).written);
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(program.screen.cursor_row(), 12);
  EXPECT_EQ(program.screen.cursor_column(), 1);
}

TEST_F(MainFlowTest, ClosingScreenWaitsForItsKey) {
  screen_device.keep_pictures = true;
  files.add("C:\\PERSON.DAT", "");
  press_key();
  answer_file("person.dat");
  type("N\r");
  // The empty batch is needed: a key here would end the pause and the wait after it as well, as in
  // OneFormThenClosingScreens, and the thank-you screen would not be left waiting for its own key.
  keys.add({});  // the pause runs out
  press_key();
  run();
  // The last picture before the farewell box: the thank-you screen.
  const std::size_t last = screen_device.pictures.size() - 1;
  EXPECT_EQ(screen_device.picture_row(last, 6), "See you later.");
  EXPECT_EQ(screen_device.picture_row(last, 7),
            "Thank you for using this program.  Remember, this program was a accumilation");
  EXPECT_EQ(screen_device.picture_row(last, 8),
            "of tensof hours of work and probabally has saved you several hours of work.");
  EXPECT_EQ(screen_device.picture_row(last, 9), "Any contributions will be greatly appreciated.");
  EXPECT_EQ(screen_device.picture_row(last, 10),
            "You will also recieve any new versions of this and other programs");
  EXPECT_EQ(screen_device.picture_row(last, 11), "Send any money to:");
  EXPECT_EQ(screen_device.picture_row(last, 12), "                  Formwright Software");
  EXPECT_EQ(screen_device.picture_row(last, 13), "                  PO Box 12");
  EXPECT_EQ(screen_device.picture_row(last, 14), "                  Anytown");
  EXPECT_EQ(screen_device.picture_row(last, 15), "");
  EXPECT_EQ(screen_device.picture_row(last, 16), "");
  EXPECT_EQ(screen_device.picture_row(last, 17), "Press any key....");
  // A file that gives no form: only the file-over feed reached the printer.
  EXPECT_EQ(paper(), form_feed_line);
}

struct PacingCase {
  int records;
  std::string after_forms;  // what follows the forms before the file-over screen
  bool closing_feed;
};

// Google Test finds this by argument-dependent lookup when it prints the parameter, so a failing
// case reads as "3 records" instead of a dump of the struct.
void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.records << " records"; }

// Adds WithParamInterface rather than TestWithParam, because MainFlowTest already derives from
// Test and a second Test base would be ambiguous.
class SheetPacingFlowTest : public MainFlowTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(SheetPacingFlowTest, FormsTwoASheet) {
  const PacingCase& c = GetParam();
  DataFileBuilder builder;
  for (int i = 0; i < c.records; ++i) builder.record("Employee " + std::to_string(i + 1));
  const std::string data = builder.then("\r\n").bytes;
  files.add("C:\\PERSON.DAT", data);
  press_key();
  answer_file("person.dat");
  type("n\r");
  press_key();
  run();
  const auto forms = forms_of(data);
  ASSERT_EQ(forms.size(), static_cast<std::size_t>(c.records));
  std::string expected;
  for (int i = 0; i < c.records; ++i) {
    expected += forms[static_cast<std::size_t>(i)];
    // Here i counts from 0, so an even i is the first form on a sheet and an odd i the second.
    // Three records give form, 12 lines, form, form feed, form; what follows the last form is left
    // to after_forms.
    if (i + 1 < c.records) expected += i % 2 == 0 ? spacing_lines(12) : form_feed_line;
  }
  expected += c.after_forms + form_feed_line;  // the file-over feed
  if (c.closing_feed) expected += form_feed_line;
  EXPECT_EQ(paper(), expected);
}

// An odd count ends with the counter at 1, which gives 12 lines twice and a closing feed. An even
// count has had its sheet fed and the counter reset to 0, so no spacing is added and no closing
// feed follows.
INSTANTIATE_TEST_SUITE_P(
    Forms, SheetPacingFlowTest,
    ::testing::Values(PacingCase{1, spacing_lines(24), true}, PacingCase{2, form_feed_line, false},
                      PacingCase{3, spacing_lines(24), true}, PacingCase{4, form_feed_line, false}));

TEST_F(MainFlowTest, AnotherFileStartsOnAFreshSheet) {
  const std::string one = DataFileBuilder().record("First").then("\r\n").bytes;
  files.add("C:\\ONE.DAT", one);
  files.add("C:\\TWO.DAT", one);
  press_key();
  answer_file("one.dat");
  type("yes\r");
  type("y\r");
  answer_file("two.dat");
  type("n\r");
  press_key();
  run();
  const std::string form = forms_of(one)[0];
  const std::string file = form + spacing_lines(24) + form_feed_line;
  // Both files give the same bytes only because counting starts over: a counter kept at 1 would
  // make the second file's form number 2 and put a form feed where its 24 lines are. The closing
  // feed comes once, after the last file.
  EXPECT_EQ(paper(), file + file + form_feed_line);
  EXPECT_EQ(printer_device.closes, 2);  // by the second file-name dialogue and the closing sequence
}

TEST_F(MainFlowTest, InvalidResponseAsksAgainOnTheNextRow) {
  files.add("C:\\PERSON.DAT", "");
  press_key();
  answer_file("person.dat");
  screen_device.keep_pictures = true;
  type("maybe\r");
  type("\r");
  type("N\r");
  keys.add({});
  press_key();
  run();
  // Each refused answer uses two rows, one for the question and one for the message, so the
  // question moves from row 7 to 9 and then to 11. An empty answer is refused like a wrong word.
  const std::size_t third = picture_showing(11, "Do you wish to input another? (Y/N)?");
  EXPECT_EQ(picture_row(third, 6), "The file that you selected is over.");
  EXPECT_EQ(picture_row(third, 7), "Do you wish to input another? (Y/N)? maybe");
  EXPECT_EQ(picture_row(third, 8), "Invalid response");
  EXPECT_EQ(picture_row(third, 9), "Do you wish to input another? (Y/N)?");
  EXPECT_EQ(picture_row(third, 10), "Invalid response");
}

TEST_F(MainFlowTest, TwoValuesAtThePromptRedoFromStart) {
  press_key();
  // The comma splits the line into two values where one is wanted. Unlike an empty name, this does
  // not ask again in place: row 10 stays blank, the message takes row 11 and a new prompt opens on
  // row 12.
  type("a,b\r");
  run();
  EXPECT_EQ(row(9), "? a,b");
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(row(11), "Redo from start");
  EXPECT_EQ(row(12), "?");
}

}  // namespace
}  // namespace formwright::testing
