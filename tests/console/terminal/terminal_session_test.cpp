/*
 * Checks that a TerminalSession puts its terminal into raw mode and gives it back when the job is
 * ended by a signal, is stopped, calls std::exit or destroys the session. Several tests run
 * raw_until_ended as a job on a pseudo terminal and act on it from outside with kill or resize.
 * The job answers through its reporter, while the session's own sequences travel in the terminal
 * output, and the tests read the two separately. They wait for "ready" before acting, because the
 * job reports it only after entering raw mode.
 */
#include "console/linux/terminal_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/terminal/pseudo_terminal.h"

namespace formwright {
namespace {

using testing::PseudoTerminalJob;
using testing::Reporter;

// Readable marks in place of real control sequences: the first shows in the output when the
// terminal is given back, the second when raw mode is entered.
constexpr std::string_view given_back = "<given back>";
constexpr std::string_view raw_again = "<raw again>";

// Compares the flag words and the control characters one by one; line speeds are left out.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

// Looks only at what matters for reading keys: no echo, line editing or signal keys, no flow
// control, carriage return left as it is, and a read that waits for at least one byte.
bool raw(const termios& settings) {
  return (settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
         (settings.c_iflag & (IXON | ICRNL)) == 0 && settings.c_cc[VMIN] == 1;
}

// Takes the terminal, then reports every event until it is ended from outside.
void raw_until_ended(Reporter& reporter) {
  TerminalSession session;
  // Both sequences are set before raw mode is entered, since entering it already sends the second
  // one.
  session.set_restore_sequence(given_back);
  session.set_raw_mode_sequence(raw_again);
  session.enter_raw_mode();
  reporter.report(std::string("ready") + (session.standard_input_is_terminal() ? " stdin" : ""));
  for (;;) {
    pollfd wake{session.wake_fd(), POLLIN, 0};
    // A signal may interrupt poll with -1; the next round then finds the descriptor readable.
    if (poll(&wake, 1, -1) <= 0) continue;
    // The events are bits in one number: the tests below see 1 after a resize and 2 after a
    // continue.
    const unsigned events = session.take_events();
    int rows = 0;
    int columns = 0;
    session.size(rows, columns);
    reporter.report("events " + std::to_string(events) + " size " + std::to_string(rows) + " " +
                    std::to_string(columns));
  }
}

TEST(TerminalSession, RawModeWhileRunningOnTheControllingTerminal) {
  PseudoTerminalJob job(raw_until_ended);
  EXPECT_EQ(job.wait_for("ready"), "ready stdin");
  EXPECT_TRUE(raw(job.settings()));
  EXPECT_EQ(job.output_until(raw_again), raw_again);
  kill(job.job(), SIGTERM);
  EXPECT_EQ(job.wait_for("signaled"), "signaled " + std::to_string(SIGTERM));
}

struct EndingCase {
  int signal_number;
  bool crash;  // a sanitizer may take it over and end with a status instead
};

class EndingSignals : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingSignals, GiveTheTerminalBackThenTakeTheirEffect) {
  PseudoTerminalJob job([crash = GetParam().crash](Reporter& reporter) {
    // A sanitizer's report of the pretended crash would only be noise.
    if (crash) freopen("/dev/null", "w", stderr);
    raw_until_ended(reporter);
  });
  job.wait_for("ready");
  // Without this check, the comparison of settings at the end would also pass for a job that never
  // changed them.
  ASSERT_TRUE(raw(job.settings()));
  // Consumes the sequence sent on entry, so that the last comparison sees only what the ending
  // sent.
  job.output_until(raw_again);
  kill(job.job(), GetParam().signal_number);
  const std::string end = job.wait_for_end();
  if (!GetParam().crash || end.starts_with("signaled")) {
    EXPECT_EQ(end, "signaled " + std::to_string(GetParam().signal_number));
  } else {
    // A crash that was taken over may end with a status of its own, but never with success.
    EXPECT_TRUE(end.starts_with("exited ") && end != "exited 0") << end;
  }
  EXPECT_TRUE(same_settings(job.settings(), job.settings_at_start()));
  EXPECT_EQ(job.output_until(given_back), given_back);
}

INSTANTIATE_TEST_SUITE_P(Table, EndingSignals,
                         ::testing::Values(EndingCase{SIGTERM, false}, EndingCase{SIGHUP, false},
                                           EndingCase{SIGINT, false}, EndingCase{SIGQUIT, false},
                                           EndingCase{SIGABRT, true}, EndingCase{SIGSEGV, true},
                                           EndingCase{SIGBUS, true}, EndingCase{SIGFPE, true},
                                           EndingCase{SIGILL, true}),
                         [](const auto& case_info) {
                           // Names the cases after their signals, such as TERM for SIGTERM. The
                           // function is a GNU extension and returns null for an unknown number,
                           // so a new case needs a real signal.
                           return std::string(sigabbrev_np(case_info.param.signal_number));
                         });

TEST(TerminalSession, StopGivesBackAndContinueTakesAgain) {
  PseudoTerminalJob job(raw_until_ended);
  job.wait_for("ready");
  job.output_until(raw_again);
  kill(job.job(), SIGTSTP);
  // Waiting for the stop itself makes sure that the handler has finished before the settings are
  // looked at.
  EXPECT_EQ(job.wait_for("stopped"), "stopped " + std::to_string(SIGTSTP));
  EXPECT_TRUE(same_settings(job.settings(), job.settings_at_start()));
  EXPECT_EQ(job.output_until(given_back), given_back);

  kill(job.job(), SIGCONT);
  // Only the continue bit is set, as the size is still the 25 by 80 of the start.
  EXPECT_EQ(job.wait_for("events"), "events 2 size 25 80");
  EXPECT_TRUE(raw(job.settings()));
  EXPECT_EQ(job.output_until(raw_again), raw_again);

  // And once more: the stop handler is in place again after a continue.
  kill(job.job(), SIGTSTP);
  EXPECT_EQ(job.wait_for("stopped"), "stopped " + std::to_string(SIGTSTP));
  EXPECT_TRUE(same_settings(job.settings(), job.settings_at_start()));
  kill(job.job(), SIGCONT);
  job.wait_for("events");
  kill(job.job(), SIGTERM);
  EXPECT_EQ(job.wait_for_end(), "signaled " + std::to_string(SIGTERM));
  EXPECT_TRUE(same_settings(job.settings(), job.settings_at_start()));
}

TEST(TerminalSession, ResizeWakesWithItsEventAndTheNewSize) {
  PseudoTerminalJob job(raw_until_ended);
  job.wait_for("ready");
  job.resize(30, 100);
  EXPECT_EQ(job.wait_for("events"), "events 1 size 30 100");
}

TEST(TerminalSession, SignalIgnoredAtStartStaysIgnored) {
  PseudoTerminalJob job([](Reporter& reporter) {
    // Ignored before the session exists, so the session finds it that way when it is constructed.
    signal(SIGHUP, SIG_IGN);
    raw_until_ended(reporter);
  });
  job.wait_for("ready");
  kill(job.job(), SIGHUP);
  // Sent second: had the hangup taken effect, the job would end with that signal's number and not
  // with SIGTERM's.
  kill(job.job(), SIGTERM);
  EXPECT_EQ(job.wait_for_end(), "signaled " + std::to_string(SIGTERM));
}

TEST(TerminalSession, GiveBackOnceUntilTheTerminalIsUsedAgain) {
  PseudoTerminalJob job([](Reporter&) {
    TerminalSession session;
    session.set_restore_sequence(given_back);
    session.enter_raw_mode();
    session.give_back();
    session.give_back();
    // Writing counts as using the terminal again, so the destructor has something to give back.
    // The output is one mark for the two calls, then the text, then one more mark.
    session.write_all("<drawn>");
  });  // the session ends here and gives back once more
  EXPECT_EQ(job.wait_for_end(), "exited 0");
  EXPECT_EQ(job.output_until("<drawn>"), std::string(given_back) + "<drawn>");
  EXPECT_EQ(job.output_until(given_back), given_back);
  EXPECT_TRUE(same_settings(job.settings(), job.settings_at_start()));
}

TEST(TerminalSession, ExitFromAnywhereGivesBack) {
  PseudoTerminalJob job([](Reporter&) {
    auto* session = new TerminalSession;  // never destroyed: exit() runs no destructors
    session->set_restore_sequence(given_back);
    session->enter_raw_mode();
    std::exit(3);
  });
  EXPECT_EQ(job.wait_for_end(), "exited 3");
  EXPECT_TRUE(same_settings(job.settings(), job.settings_at_start()));
  EXPECT_EQ(job.output_until(given_back), given_back);
}

TEST(TerminalSession, WithoutControllingTerminalIsHeadless) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // a new session has no controlling terminal
    TerminalSession session;
    int rows = 0;
    int columns = 0;
    session.size(rows, columns);
    session.enter_raw_mode();
    session.write_all("nothing");
    session.give_back();
    // Without a terminal the size falls back to 25 by 80, and the wake descriptor is still valid,
    // so a poll loop works unchanged. Expectations that fail in the child would not reach the test
    // process, so the result goes out as the exit status.
    const bool as_expected = session.headless() && !session.standard_input_is_terminal() &&
                             session.wake_fd() >= 0 && session.take_events() == 0 && rows == 25 &&
                             columns == 80;
    _exit(as_expected ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace formwright
