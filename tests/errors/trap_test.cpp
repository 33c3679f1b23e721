// The trap's rules, the failure report and the end steps.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "errors/error_table.h"
#include "errors/program_end.h"
#include "errors/trap.h"

namespace formwright {
namespace {

using ::testing::MatchesRegex;

// A handler resumes by returning and leaves by throwing; none means that the trap is not armed.
enum class Handler { none, resumes, leaves };
enum class Outcome { resumed, handler_left, report };

// One row of the rules: the state in which a failure arrives, what becomes of it, and whether the
// trap is still handling afterwards.
struct TrapCase {
  const char* name;
  Handler handler;
  bool already_handling;
  bool fatal;
  Outcome outcome;
  bool handling_after;
};

// A type of its own, so that an exception from the handler cannot be mistaken for the ProgramEnd
// that the trap throws.
struct HandlerLeft {};

class TrapRulesTest : public ::testing::TestWithParam<TrapCase> {};

// Sends one failure through a trap and sorts the result by how take comes back: a plain return is
// a resume, HandlerLeft is the handler's own exit, and ProgramEnd carries the report.
TEST_P(TrapRulesTest, FailureInStateOut) {
  const TrapCase& c = GetParam();
  Trap trap;
  std::vector<int> entered;
  if (c.handler != Handler::none) {
    trap.arm([&](int number) {
      entered.push_back(number);
      // Inside the handler the trap must already be handling and know the number, since a handler
      // may ask for either.
      EXPECT_TRUE(trap.handling());
      EXPECT_EQ(trap.current_error_number(), number);
      if (c.handler == Handler::leaves) throw HandlerLeft{};
    });
  }
  if (c.already_handling) {
    // Enter the handling state through a failure whose handler leaves.
    Trap::Handler leave = [](int) { throw HandlerLeft{}; };
    // This case runs on a trap of its own and returns early. Failure 24 enters the handler, which
    // throws, so handling stays on. Failure 25 then arrives while handling is on: it is not given
    // to the handler but becomes a ProgramEnd, and that switches handling off.
    Trap other;
    other.arm(leave);
    EXPECT_THROW(other.take(Failure(24, {})), HandlerLeft);
    EXPECT_TRUE(other.handling());
    EXPECT_THROW(other.take(Failure(25, {})), ProgramEnd);
    EXPECT_FALSE(other.handling());
    return;
  }
  const Failure failure = c.fatal ? Failure(FatalCondition::out_of_stack_space, {1, 2})
                                  : Failure(24, {0x1234, 0xABCD});
  // Stays at resumed unless one of the catch blocks changes it, because a resume shows itself only
  // by take returning.
  Outcome outcome = Outcome::resumed;
  try {
    trap.take(failure);
  } catch (const HandlerLeft&) {
    outcome = Outcome::handler_left;
  } catch (const ProgramEnd& end) {
    outcome = Outcome::report;
    EXPECT_EQ(end.kind, EndKind::after_failure);
  }
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(trap.handling(), c.handling_after);
  // The number is cleared by a resume. It is not checked after the other outcomes.
  if (outcome == Outcome::resumed) {
    EXPECT_EQ(trap.current_error_number(), 0);
  }
  // A failure that ends in a report must not have entered the handler, not even an armed one, as
  // in the Fatal case.
  EXPECT_EQ(entered.size(), c.outcome == Outcome::report ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TrapRulesTest,
    ::testing::Values(TrapCase{"NotArmed", Handler::none, false, false, Outcome::report, false},
                      TrapCase{"Resumes", Handler::resumes, false, false, Outcome::resumed, false},
                      TrapCase{"Leaves", Handler::leaves, false, false, Outcome::handler_left, true},
                      TrapCase{"Handling", Handler::resumes, true, false, Outcome::report, false},
                      TrapCase{"Fatal", Handler::resumes, false, true, Outcome::report, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The first two attempts raise a timeout, the handler returns each time and the unit starts over.
// The third gives 42, so there are three attempts but two handler entries.
TEST(TrapTest, UnitOfRetryRunsAgainFromItsBeginningAfterEveryResume) {
  Trap trap;
  int entries = 0;
  trap.arm([&](int) { ++entries; });
  int attempts = 0;
  const int result = trap.run_unit([&] {
    if (++attempts < 3) raise_failure(error::device_timeout);
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(entries, 2);
  EXPECT_FALSE(trap.handling());
}

TEST(TrapTest, ArmingAgainKeepsTheHandler) {
  Trap trap;
  int first = 0;
  trap.arm([&](int) { ++first; });
  // The first handler armed stays. A test that needs a different handler therefore has to use a
  // new trap.
  trap.arm([](int) { FAIL() << "the second handler took a failure"; });
  trap.take(Failure(53, {}));
  EXPECT_EQ(first, 1);
}

TEST(FailureReportTest, Format) {
  // Segment and offset are each padded to four upper-case hex digits: 0x00AB becomes 00AB.
  EXPECT_EQ(failure_report(Failure(24, {0x00AB, 0x1F2E})),
            "\r\nDevice timeout in line 0 of module VARN     at address 00AB:1F2E\r\n");
  EXPECT_EQ(failure_report(Failure(1, {0, 0})),
            "\r\nUnprintable error in line 0 of module VARN     at address 0000:0000\r\n");
  EXPECT_EQ(failure_report(Failure(FatalCondition::string_space_corrupt, {0xFFFF, 1})),
            "\r\nString space corrupt in line 0 of module VARN     at address FFFF:0001\r\n");
  // Out of memory at the start is reported without module or address.
  EXPECT_EQ(failure_report(Failure(FatalCondition::out_of_memory_at_start, {})),
            "\r\nOut of memory\r\n");
}

TEST(FailureReportTest, LocationIsTheSameForTheSamePlace) {
  // Raising inside one lambda keeps both rounds at the same place in the source; two separate
  // raise_failure calls would count as two places, as the last part of the test shows.
  auto raise_here = [] { raise_failure(error::device_fault); };
  std::vector<FailureLocation> seen;
  for (int i = 0; i < 2; ++i) {
    try {
      raise_here();
    } catch (const Failure& failure) {
      seen.push_back(failure.where());
    }
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
  try {
    raise_failure(error::device_fault);
  } catch (const Failure& failure) {
    EXPECT_NE(failure.where(), seen[0]);
    EXPECT_THAT(failure.where().text(), MatchesRegex("[0-9A-F]{4}:[0-9A-F]{4}"));
  }
}

TEST(ErrorTableTest, Texts) {
  EXPECT_EQ(error_text(62), "Input past end of file");
  EXPECT_EQ(error_text(75), "Path/File access error");
  EXPECT_EQ(error_text(69), "Communication-buffer overflow");
  // Numbers without a text of their own, such as 8 and 0, share this one.
  EXPECT_EQ(error_text(8), "Unprintable error");
  EXPECT_EQ(error_text(0), "Unprintable error");
}

// Writes down each service call in order, so that a whole ending can be compared as one list. The
// console question is answered from a field and leaves no step.
class RecordingEnd : public EndServices {
 public:
  void close_all_files() override { steps.push_back("close"); }
  void present_screen() override { steps.push_back("present"); }
  void write_standard_output(std::string_view bytes) override {
    steps.push_back("write " + std::string(bytes));
  }
  bool both_on_console() const override { return console; }
  void discard_type_ahead() override { steps.push_back("discard"); }
  void wait_console_key() override { steps.push_back("key"); }
  void give_back_console() override { steps.push_back("give back"); }
  bool console = true;
  std::vector<std::string> steps;
};

TEST(ProgramEndTest, StepsOfEachEnd) {
  using Steps = std::vector<std::string>;
  // Console is the answer that both_on_console gives during the case.
  struct Case {
    ProgramEnd end;
    bool console;
    Steps steps;
  };
  // Each ending presents the screen before it writes and closes the files before it gives back the
  // console. Only the break asks for a key, and it discards type-ahead first so that an old key
  // cannot answer. The short report has the console too, yet does not wait.
  const std::vector<Case> cases = {
      {{EndKind::normal, ""}, true, {"present", "close", "give back"}},
      {{EndKind::after_break, "*Break*"},
       true,
       {"present", "write *Break*", "close", "write \r\nHit any key to return to system", "discard",
        "key", "write \r\n", "give back"}},
      {{EndKind::after_failure, "R"}, false, {"present", "write R", "close", "give back"}},
      {{EndKind::after_short_report, "S"}, true, {"present", "write S", "close", "give back"}},
  };
  for (const Case& c : cases) {
    RecordingEnd services;
    services.console = c.console;
    // The exit status is 0 for each of these endings, failures included.
    EXPECT_EQ(end_program(c.end, services), 0);
    EXPECT_EQ(services.steps, c.steps);
  }
}

}  // namespace
}  // namespace formwright
