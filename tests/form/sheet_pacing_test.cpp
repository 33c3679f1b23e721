/*
 * Checks what goes to the printer after a form and around the end of a file, and how the sheet
 * counter steers it. Each test sets a counter, calls the pacing over a fake printer and looks at
 * what came of it in bytes, counter or outcome. The failure tests make one write fail, so control
 * passes to a trap handler: if it returns, the line is sent again, and if it throws, the counter
 * is left alone.
 */
#include "form/sheet_pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/failure.h"
#include "form/printing_fixture.h"

namespace formwright {
namespace {

const std::string spacing_line = "    \r\n";
const std::string form_feed_line = "\f\r\n";

std::string spacing_lines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += spacing_line;
  return bytes;
}

class SheetPacingTest : public PrintingTest {
 protected:
  SheetPacingTest() { arm_resuming_handler(); }

  SheetPacing pacing{printer, trap};
};

struct RuleCase {
  int counter;
  bool end_of_data;
  std::string bytes;
  int counter_after;
  AfterFormOutcome outcome;
};

class AfterFormRules : public SheetPacingTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AfterFormRules, SendTheLinesChangeTheCounterAndTellHowToGoOn) {
  const RuleCase& c = GetParam();
  pacing.set_sheet_counter(c.counter);
  pacing.set_end_of_data(c.end_of_data);
  EXPECT_EQ(pacing.apply_after_form_rules(), c.outcome);
  EXPECT_EQ(device.bytes, c.bytes);
  EXPECT_EQ(pacing.sheet_counter(), c.counter_after);
  EXPECT_EQ(pacing.end_of_data(), c.end_of_data);
}

using enum AfterFormOutcome;

// Counter 1 sends 12 lines and stays at 1, while counter 2 sends a form feed and drops to 0. For
// both, end of data turns next_record into file_over without changing the bytes. Counter 0 is
// accepted only at the end of data. A counter of 3 is refused with the flag either way, and so is
// -1 without it, with nothing sent.
INSTANTIATE_TEST_SUITE_P(Cases, AfterFormRules,
                         ::testing::Values(RuleCase{0, true, "", 0, file_over},
                                           RuleCase{0, false, "", 0, cannot_handle},
                                           RuleCase{1, false, spacing_lines(12), 1, next_record},
                                           RuleCase{1, true, spacing_lines(12), 1, file_over},
                                           RuleCase{2, false, form_feed_line, 0, next_record},
                                           RuleCase{2, true, form_feed_line, 0, file_over},
                                           RuleCase{3, false, "", 3, cannot_handle},
                                           RuleCase{3, true, "", 3, cannot_handle},
                                           RuleCase{-1, false, "", -1, cannot_handle}));

struct FeedCase {
  int counter;
  std::string file_over_bytes;
  std::string closing_bytes;
};

class Feeds : public SheetPacingTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(Feeds, FileOverFeedAlwaysClosingFeedOnlyWithAFormOnTheSheet) {
  const FeedCase& c = GetParam();
  pacing.set_sheet_counter(c.counter);
  pacing.send_file_over_feed();
  EXPECT_EQ(device.bytes, c.file_over_bytes);
  // Clearing the bytes lets the next check see the closing feed alone, which at counter 0 is
  // nothing.
  device.bytes.clear();
  pacing.send_closing_feed();
  EXPECT_EQ(device.bytes, c.closing_bytes);
  EXPECT_EQ(pacing.sheet_counter(), c.counter);
}

INSTANTIATE_TEST_SUITE_P(Counters, Feeds,
                         ::testing::Values(FeedCase{0, form_feed_line, ""},
                                           FeedCase{1, form_feed_line, form_feed_line},
                                           FeedCase{2, form_feed_line, form_feed_line}));

TEST_F(SheetPacingTest, FailedFifthSpacingLineIsSentAgainAndTheRestFollow) {
  pacing.set_sheet_counter(1);
  // Two blanks of the fifth line are accepted, the third fails.
  device.fail_write(4 * spacing_line.size() + 2, error::device_timeout);
  // The failing write is number 4 * 6 + 2 = 26, counted from 0. The outcome is still next_record
  // because the handler returns.
  EXPECT_EQ(pacing.apply_after_form_rules(), next_record);
  // The retry goes on at column 2, so that physical line holds six blanks.
  EXPECT_EQ(device.bytes, spacing_lines(4) + "  " + spacing_lines(8));
  EXPECT_EQ(trapped, std::vector<int>{error::device_timeout});
}

// failing_write counts from 0, so 0 fails the form feed itself and 1 fails the carriage return
// after it. The retry starts the line over, which puts a second form feed on paper in the latter
// case.
struct FormFeedFailure {
  std::size_t failing_write;
  std::string bytes;
};

class FailedFormFeedLine : public SheetPacingTest,
                           public ::testing::WithParamInterface<FormFeedFailure> {};

TEST_P(FailedFormFeedLine, LeavesTheCounterAtTwoAndTheRetryLowersItOnce) {
  std::vector<int> counter_at_failure;
  Trap watching_trap;
  SheetPacing watched{printer, watching_trap};
  // Reads the counter at the moment of failure. It must still be 2 there: lowering it before the
  // line is out would show 0, and lowering it on each attempt would end below 0.
  watching_trap.arm([&](int) { counter_at_failure.push_back(watched.sheet_counter()); });
  watched.set_sheet_counter(2);
  device.fail_write(GetParam().failing_write, error::out_of_paper);
  EXPECT_EQ(watched.apply_after_form_rules(), next_record);
  EXPECT_EQ(counter_at_failure, std::vector<int>{2});
  EXPECT_EQ(watched.sheet_counter(), 0);
  EXPECT_EQ(device.bytes, GetParam().bytes);
}

// A form feed the printer took before the failure stays on paper.
INSTANTIATE_TEST_SUITE_P(Bytes, FailedFormFeedLine,
                         ::testing::Values(FormFeedFailure{0, form_feed_line},
                                           FormFeedFailure{1, "\f" + form_feed_line}));

TEST_F(SheetPacingTest, CounterKeepsTwoWhenTheHandlerDoesNotResume) {
  struct LeftWithoutResume {};
  Trap leaving_trap;
  // Throwing takes control out through the trap and the rules, so the reset of the counter is not
  // reached and the form feed stays due.
  leaving_trap.arm([](int) { throw LeftWithoutResume{}; });
  SheetPacing leaving{printer, leaving_trap};
  leaving.set_sheet_counter(2);
  device.fail_write(0, error::permission_denied);
  EXPECT_THROW(leaving.apply_after_form_rules(), LeftWithoutResume);
  EXPECT_EQ(leaving.sheet_counter(), 2);
  EXPECT_EQ(device.bytes, "");
}

}  // namespace
}  // namespace formwright
