// The error trap's dialogues through the real binary in a terminal.

#include <gtest/gtest.h>

#include "harness.h"
#include "main/program_fixture.h"

namespace formwright::testing {
namespace {

// Runs the program in a terminal against a folder with one data file and checks the screen, the
// bytes that reach the printer and the exit status. Each test goes to the file name prompt,
// answers it and walks through the dialogues key by key, checking the expected row before the next
// key. The printer is present only once a test starts it, and it is stopped before its bytes are
// compared.
class ErrorTrapEndToEnd : public ::testing::Test {
 protected:
  ErrorTrapEndToEnd() : printer(folder.path()), terminal(folder.path()) {
    folder.write("PERSON.DAT", data);
  }
  void to_the_file_name_prompt() {
    terminal.start_program();
    ASSERT_TRUE(terminal.pass_the_title_screen()) << terminal.screen();
  }
  void answer(const std::string& text) { terminal.answer(text); }
  // Stops the printer only after the program has closed, so that its last output is captured.
  void finish_with_no() {
    ASSERT_TRUE(terminal.answer_no_and_close()) << terminal.screen();
    printer.stop();
  }
  // The row as tmux shows it with its colours.
  std::string coloured_row(int number) const {
    // The -e option keeps the colour escape sequences that a plain capture would drop.
    const std::string screen = terminal.tmux("capture-pane -e -p -t 0");
    std::istringstream in(screen);
    std::string line;
    // Rows count from 1: for row 6 the loop reads six lines and leaves the sixth in line.
    for (int i = 0; i < number && std::getline(in, line); ++i) {
    }
    return line;
  }

  const std::string data = DataFileBuilder().record("Doe, Jane").then("\r\n").bytes;
  // Declared before the printer and the terminal, because members are constructed in this order
  // and both take the folder's path.
  Workspace folder;
  CapturePrinter printer;
  Terminal terminal;
};

TEST_F(ErrorTrapEndToEnd, MissingFileInMixedCase) {
  printer.start();
  to_the_file_name_prompt();
  answer("Nobody.Dat");
  ASSERT_TRUE(terminal.shows(6, "File NOBODY.DAT was not found.")) << terminal.screen();
  EXPECT_EQ(terminal.row(7),
            "BE POSITIVE THAT THE EXTENSION IS SPECIFIED, AND THAT THE DRIVE (IF DIFFERENT)");
  EXPECT_EQ(terminal.row(8), "IS SPECIFIED");
  EXPECT_EQ(terminal.row(9), "Press any key to continue...");
  // ESC[31m switches the text colour to red.
  EXPECT_NE(coloured_row(6).find("\x1b[31m"), std::string::npos) << coloured_row(6);
  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(9, "?"));
  EXPECT_EQ(terminal.row(6), "What is the name of the file which contains your data?");
  answer("person.dat");
  finish_with_no();
  // The same bytes as in the printer test below: the failed open leaves no trace on paper.
  EXPECT_EQ(printer.bytes(),
            forms_of(data)[0] + spacing_lines(24) + form_feed_line + form_feed_line);
}

TEST_F(ErrorTrapEndToEnd, EnterAloneAtTheDialoguePrompt) {
  to_the_file_name_prompt();
  answer("c:nobody.dat");
  ASSERT_TRUE(terminal.shows(6, "File C:NOBODY.DAT was not found."));
  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(9, "?"));
  // An empty answer is not asked for again. It leads to the message for errors without a dialogue
  // of their own, and then the program ends with status 0.
  terminal.key("Enter");
  ASSERT_TRUE(terminal.shows(13, "Press any key to continue...")) << terminal.screen();
  EXPECT_EQ(terminal.row(10),
            "There is an error, however this program is not capable of handling the");
  EXPECT_EQ(terminal.row(11), "itself.  Sorry.  Try again.");
  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(17, "Press any key....")) << terminal.screen();
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  EXPECT_EQ(terminal.status(), "0");
}

TEST_F(ErrorTrapEndToEnd, PrinterAbsentWhenTheFirstFormStarts) {
  to_the_file_name_prompt();
  answer("person.dat");
  ASSERT_TRUE(terminal.shows(6, "Your printer isn't responding.")) << terminal.screen();
  EXPECT_EQ(terminal.row(7), "Make sure that it is on and `online'");
  EXPECT_EQ(terminal.row(8), "Press any key after you have corrected the problem.");
  // Started while the message is still waiting, so the key that follows retries with a printer
  // present. The form must then come out whole and once.
  printer.start();
  terminal.key("Space");
  finish_with_no();
  EXPECT_EQ(printer.bytes(),
            forms_of(data)[0] + spacing_lines(24) + form_feed_line + form_feed_line);
}

TEST_F(ErrorTrapEndToEnd, DriveThatNamesNoDriveThenCtrlC) {
  to_the_file_name_prompt();
  answer("q:person.dat");
  ASSERT_TRUE(terminal.shows(6, "Your printer isn't responding.")) << terminal.screen();
  // Nothing was corrected, so the retry brings the same message back; Ctrl-C is the way out used
  // here.
  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(6, "Your printer isn't responding."));
  terminal.key("C-c");
  ASSERT_TRUE(terminal.screen_shows("*Break*")) << terminal.screen();
  ASSERT_TRUE(terminal.screen_shows("Hit any key to return to system"));
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  EXPECT_EQ(terminal.status(), "0");
  // Leaving through a break must restore the terminal just as a normal end does.
  EXPECT_TRUE(terminal.terminal_settings_unchanged());
}

TEST_F(ErrorTrapEndToEnd, BlanksWhereTheNextRecordWouldBegin) {
  // Blanks are still data to the end test, but an item read that finds only blanks before the end
  // fails with 62.
  folder.write("BLANKS.DAT", DataFileBuilder().record("Doe, Jane").then("   ").bytes);
  printer.start();
  to_the_file_name_prompt();
  answer("blanks.dat");
  ASSERT_TRUE(terminal.shows(17, "Press any key....")) << terminal.screen();
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  // The program has ended without the closing question, so finish_with_no does not apply and the
  // printer is stopped here.
  printer.stop();
  // The form, its 12 spacing lines, and the closing feed for the form on the sheet.
  EXPECT_EQ(printer.bytes(), forms_of(data)[0] + spacing_lines(12) + form_feed_line);
}

}  // namespace
}  // namespace formwright::testing
