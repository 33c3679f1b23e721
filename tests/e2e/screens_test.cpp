// The screens and keys of the real binary in an 80x25 terminal.

#include <gtest/gtest.h>

#include "harness.h"

namespace formwright::testing {
namespace {

// Sixty underscores, the line drawn on rows 4 and 20 of both the title and the closing screen.
const std::string rule(60, '_');

TEST(ScreensEndToEnd, FromTheTitleScreenToTheFarewellBox) {
  Workspace folder;
  // A file without bytes holds no records, so the program goes straight from the file name to the
  // message that the file is over.
  folder.write("PERSON.DAT", "");
  CapturePrinter printer(folder.path());
  printer.start();
  Terminal terminal(folder.path());
  terminal.start_program();

  ASSERT_TRUE(terminal.shows(17, "Press any key to continue...")) << terminal.screen();
  // All 25 rows in order. Indexes here start at 0 while row() and shows() count from 1, so
  // title[16] is the text awaited on row 17.
  const std::vector<std::string> title = {
      "", "", "Formwright V1.2", rule, "", "", "",
      "*************************************************************",
      "*            WELCOME TO THE FORMWRIGHT                      *",
      "*                                                           *",
      "*                    Written by:                            *",
      "*                                                           *",
      "*                  A. N. Author                             *",
      "*                                                           *",
      "*************************************************************",
      "", "Press any key to continue...", "", "", rule, "",
      "Also check out other programs by this author, including QUILLO!",
      "   It will write the Batch program for Portex!", "", ""};
  // The wait for row 17 comes first, since rows() takes a single picture of the screen and does
  // not poll.
  EXPECT_EQ(terminal.rows(), title);
  EXPECT_FALSE(terminal.cursor_visible());

  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(9, "?")) << terminal.screen();
  EXPECT_EQ(terminal.row(6), "What is the name of the file which contains your data?");
  EXPECT_EQ(terminal.row(7), "NOTE:INCLUDE EXTENSION AND DRIVE IF NOT THE SAME");
  EXPECT_EQ(terminal.row(8), "For example, a:person.dat");
  EXPECT_TRUE(terminal.cursor_visible());

  // Enter alone asks again; two values give "Redo from start".
  terminal.keys("x");
  // Waiting for the echoed x proves that the key arrived before it is erased again.
  ASSERT_TRUE(terminal.shows(9, "? x"));
  terminal.key("BSpace");
  // This check has to come before the empty answer: the flag tells whether the bell has sounded
  // since the window was made, so a later ring could not be told from an earlier one.
  EXPECT_FALSE(terminal.bell_rang());
  terminal.key("Enter");
  // Polled, because the terminal may handle the bell some time after Enter was sent.
  ASSERT_TRUE(eventually([&] { return terminal.bell_rang(); }));
  ASSERT_TRUE(terminal.shows(9, "?"));
  terminal.keys("a,b");
  terminal.key("Enter");
  // The comma makes two values of the answer. Row 10 stays empty, the message stands on row 11 and
  // a new prompt on row 12.
  ASSERT_TRUE(terminal.shows(11, "Redo from start")) << terminal.screen();
  EXPECT_EQ(terminal.row(10), "");
  EXPECT_EQ(terminal.row(12), "?");

  // The blanks around the name must be dropped and its case ignored for PERSON.DAT to be found.
  terminal.keys("  person.dat  ");
  terminal.key("Enter");
  ASSERT_TRUE(terminal.shows(6, "The file that you selected is over.")) << terminal.screen();
  ASSERT_TRUE(terminal.shows(7, "Do you wish to input another? (Y/N)?"));
  terminal.keys("n");
  terminal.key("Enter");
  ASSERT_TRUE(terminal.shows(17, "Press any key....")) << terminal.screen();
  EXPECT_EQ(terminal.row(6), "See you later.");
  EXPECT_EQ(terminal.row(12), "                  Formwright");
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended()) << terminal.screen();

  // Taken only after the program ended, so this is what it leaves behind for the shell. The
  // indexes are one below the row numbers: rows[2] is row 3.
  const auto rows = terminal.rows();
  EXPECT_EQ(rows[2], "Formwright V1.2");
  EXPECT_EQ(rows[3], rule);
  EXPECT_EQ(rows[5], "*****************************************************************");
  EXPECT_EQ(rows[6], "*                  `See You Later'                              *");
  EXPECT_EQ(rows[8], "*              `Glad to be of Service'                          *");
  EXPECT_EQ(rows[10], "*****************************************************************");
  EXPECT_EQ(rows[11].substr(0, 1), "$");  // the shell's prompt below the box
  EXPECT_EQ(rows[19], rule);
  EXPECT_EQ(rows[21], "Also check out other programs by this author, including QUILLO!");
  EXPECT_EQ(rows[22], "   It will write the Batch program for Portex!");
  EXPECT_EQ(rows[24], "");
  EXPECT_EQ(terminal.status(), "0");
  // Compares the stty -g output saved before and after the program, so any terminal mode left
  // changed shows up here.
  EXPECT_TRUE(terminal.terminal_settings_unchanged());
  EXPECT_TRUE(terminal.cursor_visible());
  printer.stop();
  EXPECT_EQ(printer.bytes(), "\x0c\r\n");  // the file-over feed of a file without forms
}

// Needs no printer, as the run ends at the file-name prompt. Enter serves as the any key of the
// title screen here, where other tests use Space.
TEST(ScreensEndToEnd, CtrlCAtAPromptIsABreak) {
  Workspace folder;
  Terminal terminal(folder.path());
  terminal.start_program();
  ASSERT_TRUE(terminal.shows(17, "Press any key to continue..."));
  terminal.key("Enter");
  ASSERT_TRUE(terminal.shows(9, "?"));
  terminal.keys("abc");
  // Moves the cursor back onto the c. The break text must still come after the whole input, as "?
  // abc*Break*", and not overwrite its last character.
  terminal.key("Left");
  terminal.key("C-c");
  ASSERT_TRUE(terminal.shows(10, "Hit any key to return to system")) << terminal.screen();
  EXPECT_EQ(terminal.row(9), "? abc*Break*");
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  // A break counts as an ordinary end for the shell, so the status is 0.
  EXPECT_EQ(terminal.status(), "0");
  EXPECT_TRUE(terminal.terminal_settings_unchanged());
  EXPECT_TRUE(terminal.cursor_visible());
}

TEST(ScreensEndToEnd, TerminatedProgramLeavesTheTerminalUsable) {
  Workspace folder;
  Terminal terminal(folder.path());
  terminal.start_program();
  ASSERT_TRUE(terminal.shows(17, "Press any key to continue..."));
  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(9, "?"));
  // The pane's process is the shell, and the program runs as its child, so pgrep -P finds the
  // program from the shell's number. The line end is cut off to leave a bare number for the
  // command line.
  const std::string shell = terminal.tmux("display -p -t 0 '#{pane_pid}'");
  const std::string program = command_output("pgrep -P " + shell.substr(0, shell.find('\n')));
  // Without a process number the kill below would reach nothing, and the test would wait in vain
  // for the program's end.
  ASSERT_FALSE(program.empty());
  // Only the program gets the signal. The shell lives on to write status, stty-after and the ended
  // marker that program_ended waits for.
  command_output("kill -TERM " + program);
  ASSERT_TRUE(terminal.program_ended()) << terminal.screen();
  // A shell gives 128 plus the signal number for a program ended by a signal; SIGTERM is 15, which
  // makes 143.
  EXPECT_EQ(terminal.status(), "143");
  EXPECT_TRUE(terminal.terminal_settings_unchanged());
  EXPECT_TRUE(terminal.cursor_visible());
}

}  // namespace
}  // namespace formwright::testing
