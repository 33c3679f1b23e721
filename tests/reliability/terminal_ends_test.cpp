// The terminal given back in every way the program can end, through the
// real binary in a terminal: its settings as they were before it started,
// and the cursor visible.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "reliability_support.h"

namespace formwright::testing {
namespace {

// Public, for the ways to end that the cases name.
class TerminalGivenBack : public ::testing::Test {
 public:
  TerminalGivenBack() : printer(folder.path(), "paper.bin"), terminal(folder.path()) {
    folder.write("PERSON.DAT", "");
    printer.start();
  }
  void to_the_file_name_prompt() {
    start_without_job_control(terminal);
    ASSERT_TRUE(terminal.pass_the_title_screen()) << terminal.screen();
  }
  void answer(const std::string& text) { terminal.answer(text); }
  void signal_the_program(int signal_number) {
    const std::optional<pid_t> program = program_process(terminal);
    ASSERT_TRUE(program);
    ::kill(*program, signal_number);
  }
  std::string pane_terminal() const {
    const std::string name = terminal.tmux("display -p -t 0 '#{pane_tty}'");
    return name.substr(0, name.find('\n'));
  }
  // The settings of the terminal now, seen from outside.
  std::string settings_now() const { return command_output("stty -g -F " + pane_terminal()); }

  Workspace folder;
  CapturePrinter printer;
  Terminal terminal;
};

struct EndCase {
  const char* name;
  std::function<void(TerminalGivenBack&)> end_it;
  std::string status;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class EveryEnd : public TerminalGivenBack, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EveryEnd, GivesTheTerminalBack) {
  to_the_file_name_prompt();
  GetParam().end_it(*this);
  ASSERT_TRUE(terminal.program_ended()) << terminal.screen();
  EXPECT_EQ(terminal.status(), GetParam().status);
  EXPECT_TRUE(terminal.terminal_settings_unchanged());
  EXPECT_TRUE(terminal.cursor_visible());
}

void normal_end(TerminalGivenBack& t) {
  t.answer("person.dat");
  ASSERT_TRUE(t.terminal.screen_shows("Do you wish to input another? (Y/N)?"));
  t.answer("n");
  ASSERT_TRUE(t.terminal.shows(17, "Press any key....")) << t.terminal.screen();
  t.terminal.key("Space");
}

void end_after_a_break(TerminalGivenBack& t) {
  t.terminal.key("C-c");
  ASSERT_TRUE(t.terminal.screen_shows("Hit any key to return to system")) << t.terminal.screen();
  t.terminal.key("Space");
}

// A line too long for the memory for texts after one form: the cannot-handle
// message, in the handling state; the printer goes while it waits, so the
// closing feed fails and is reported.
void end_after_a_failure(TerminalGivenBack& t) {
  t.folder.write("LONG.DAT", records(1).substr(0, records(1).size() - 2) +
                                 std::string(DataFile::text_limit + 1, 'x'));
  t.answer("long.dat");
  ASSERT_TRUE(t.terminal.screen_shows("itself.  Sorry.  Try again."))
      << t.terminal.screen() << command_output("ls -l " + t.folder.path().string())
      << t.printer.bytes().size();
  t.printer.stop();
  t.terminal.key("Space");
  ASSERT_TRUE(t.terminal.screen_shows("Hit any key to return to system")) << t.terminal.screen();
  EXPECT_TRUE(
      t.terminal.screen_shows("Device unavailable in line 0 of module VARN     at address"))
      << t.terminal.screen();
  t.terminal.key("Space");
}

std::function<void(TerminalGivenBack&)> by_signal(int signal_number) {
  return [signal_number](TerminalGivenBack& t) { t.signal_the_program(signal_number); };
}

std::string status_of(int signal_number) { return std::to_string(128 + signal_number); }

INSTANTIATE_TEST_SUITE_P(
    Ends, EveryEnd,
    ::testing::Values(EndCase{"Normal", normal_end, "0"},
                      EndCase{"AfterABreak", end_after_a_break, "0"},
                      EndCase{"AfterAFailure", end_after_a_failure, "0"},
                      EndCase{"Terminated", by_signal(SIGTERM), status_of(SIGTERM)},
                      EndCase{"HungUp", by_signal(SIGHUP), status_of(SIGHUP)},
                      EndCase{"Interrupted", by_signal(SIGINT), status_of(SIGINT)},
                      EndCase{"Quit", by_signal(SIGQUIT), status_of(SIGQUIT)},
                      EndCase{"Aborted", by_signal(SIGABRT), status_of(SIGABRT)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TerminalGivenBack, StopGivesItBackAndContinueRedraws) {
  to_the_file_name_prompt();
  const std::optional<pid_t> program = program_process(terminal);
  ASSERT_TRUE(program);
  ::kill(*program, SIGTSTP);
  ASSERT_TRUE(eventually([&] {
    const std::string stat = read_file("/proc/" + std::to_string(*program) + "/stat");
    return stat.substr(stat.rfind(')') + 2, 1) == "T";
  }));
  EXPECT_EQ(settings_now(), read_file(folder.path() / "stty-before"));
  EXPECT_TRUE(terminal.cursor_visible());

  // Whatever became of the screen meanwhile, the continue draws it all again,
  // and the keys reach the line editor as before.
  std::ofstream(pane_terminal()) << "\x1b[H\x1b[2J";
  ASSERT_TRUE(
      eventually([&] { return terminal.screen().find_first_not_of('\n') == std::string::npos; }));
  ::kill(*program, SIGCONT);
  ASSERT_TRUE(terminal.shows(3, "Formwright V1.2")) << terminal.screen();
  EXPECT_EQ(terminal.row(6), "What is the name of the file which contains your data?");
  EXPECT_EQ(terminal.row(22), "Also check out other programs by this author, including QUILLO!");
  terminal.keys("abc");
  ASSERT_TRUE(terminal.shows(9, "? abc")) << terminal.screen();
  EXPECT_TRUE(terminal.cursor_visible());
  terminal.key("C-c");
  ASSERT_TRUE(terminal.screen_shows("Hit any key to return to system")) << terminal.screen();
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  EXPECT_EQ(terminal.status(), "0");
  EXPECT_TRUE(terminal.terminal_settings_unchanged());
}

}  // namespace
}  // namespace formwright::testing
