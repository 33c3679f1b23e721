/*
 * Runs a TerminalScreen in a job on a pseudo terminal and checks what it sends, either as raw
 * bytes or as the picture they make in an EmulatedTerminal. The job draws and writes marks; the
 * test reads the output up to a mark before it acts or compares, which keeps the two processes in
 * step. Output is consumed in order, so a wait starts where the one before ended. The headless
 * case forks a child and learns the result from its exit status.
 */
#include "console/linux/terminal_screen.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "console/terminal/emulated_terminal.h"
#include "console/terminal/pseudo_terminal.h"

namespace formwright {
namespace {

using testing::EmulatedTerminal;
using testing::PseudoTerminalJob;
using testing::Reporter;
using testing::xterm_capabilities;

CellGrid greeting() {
  CellGrid cells{};
  const std::string_view text = "HELLO";
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Row 5, columns 10 to 14, counted from zero.
    cells[5 * screen_columns + 10 + k] = {static_cast<std::uint8_t>(text[k]), 0x1E, true};
  }
  return cells;
}

// What the session sends at the end with these capabilities.
std::string restore_sequence() {
  const auto capabilities = xterm_capabilities(false);
  return capabilities.exit_attributes + capabilities.cursor_normal +
         capabilities.reset_cursor_style + capabilities.keypad_local;
}

// A mark in the output that shows nothing: a window title.
constexpr std::string_view redrawn = "\x1b]0;redrawn\a";

void read_key(const TerminalSession& session) {
  char key;
  // An interrupted or failed read ends the child with a status that the test does not expect.
  if (::read(session.fd(), &key, 1) != 1) _exit(120);
}

TEST(TerminalScreen, RedrawsInFullWhenTheKeyboardSeesAResize) {
  PseudoTerminalJob job([](Reporter& reporter) {
    TerminalSession session;
    session.enter_raw_mode();
    TerminalScreen screen(session, xterm_capabilities(false));
    const CellGrid cells = greeting();
    // The cursor is given counted from one: 6, 16 is row 5, column 15 in the emulator, the cell
    // just after the greeting.
    screen.present({cells, 6, 16, CursorShape::underline});
    reporter.report("presented");
    for (;;) {
      pollfd wake{session.wake_fd(), POLLIN, 0};
      if (poll(&wake, 1, -1) <= 0) continue;
      screen.handle_events(session.take_events());
      // Written after the event is handled, so that reading up to it takes in the whole redraw.
      session.write_all(redrawn);
    }
  });
  EmulatedTerminal terminal(25, 80);
  terminal.feed(job.output_until("HELLO"));
  terminal.feed(job.output_until("\x1b[4 q"));
  EXPECT_EQ(terminal.row_text(5), U"          HELLO");
  EXPECT_EQ(terminal.cursor().row, 5);
  EXPECT_EQ(terminal.cursor().col, 15);
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);

  // Smaller: the notice on the last row, the greeting drawn again.
  terminal.resize(20, 60);
  // Cleared first, so that text found below can only come from the redraw.
  terminal.feed("\x1b[2J");
  job.resize(20, 60);
  terminal.feed(job.output_until(redrawn));
  EXPECT_EQ(terminal.row_text(5), U"          HELLO");
  EXPECT_EQ(terminal.row_text(19), std::u32string(size_notice.begin(), size_notice.end()));

  kill(job.job(), SIGTERM);
  EXPECT_EQ(job.wait_for_end(), "signaled " + std::to_string(SIGTERM));
  terminal.feed(job.output_until(restore_sequence()));
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor().row, 5);
  EXPECT_EQ(terminal.cursor().col, 15);
}

TEST(TerminalScreen, PresentsChangesOnlyUntilAResizeWhateverTookItsEvent) {
  PseudoTerminalJob job([](Reporter&) {
    TerminalSession session;
    session.enter_raw_mode();
    TerminalScreen screen(session, xterm_capabilities(false));
    const CellGrid cells = greeting();
    // The cells stay the same in all three rounds. The job calls neither take_events nor
    // handle_events, so present() has to notice the resize without them.
    for (const std::string_view mark : {"<first>", "<unchanged>", "<after resize>"}) {
      screen.present({cells, 6, 16, CursorShape::hidden});
      session.write_all(mark);
      read_key(session);
    }
    screen.beep();
    session.write_all("<beeped>");
  });
  EXPECT_NE(job.output_until("<first>").find("HELLO"), std::string::npos);
  job.type("k");
  // The returned text includes all that came before the mark; equality shows that the second
  // present() sent nothing.
  EXPECT_EQ(job.output_until("<unchanged>"), "<unchanged>");
  // The job is still waiting for a key here, so the resize comes before its third present().
  job.resize(30, 100);
  job.type("k");
  EXPECT_NE(job.output_until("<after resize>").find("HELLO"), std::string::npos);
  job.type("k");
  EXPECT_EQ(job.output_until("<beeped>"), "\a<beeped>");
  EXPECT_EQ(job.wait_for_end(), "exited 0");
  EXPECT_EQ(job.output_until(restore_sequence()), restore_sequence());
}

TEST(TerminalScreen, HeadlessDrawsNothing) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    TerminalSession session;
    TerminalScreen screen(session, xterm_capabilities(false));
    const CellGrid cells = greeting();
    screen.present({cells, 1, 1, CursorShape::underline});
    screen.handle_events(static_cast<unsigned>(TerminalSession::Event::resized));
    screen.beep();
    // _exit skips the exit handlers and unflushed buffers copied from the test process.
    _exit(session.headless() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace formwright
