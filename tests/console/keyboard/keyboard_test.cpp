// Poll a key, wait for any key, the pause, and the text operations.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "errors/program_end.h"
#include "keyboard_fixture.h"

namespace formwright::testing {
namespace {

using std::chrono::milliseconds;

struct PollCase {
  const char* name;
  KeyEntry entry;
  std::string value;  // empty: discarded, the next entry is taken
};

// GoogleTest finds this by argument lookup and shows the case name in its messages instead of raw
// bytes.
void PrintTo(const PollCase& c, std::ostream* out) { *out << c.name; }

// KeyboardTest already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PollKeyTest : public KeyboardTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(PollKeyTest, GivesTheKeyValue) {
  const PollCase& c = GetParam();
  // The z in the same batch makes a discard visible: when the entry gives no value, the same call
  // goes on and returns "z".
  keys.add({c.entry, typed('z')});
  EXPECT_EQ(keyboard.poll_key(), c.value.empty() ? "z" : c.value);
}

// Built from a list of characters because a literal would stop at the leading zero. Scan 0x3B
// gives the two bytes 0x00 0x3B.
std::string extended_value(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Several cases sit on both sides of a table edge: 0x44 is kept and 0x45 discarded, 0x8C kept and
// 0x8D discarded. The characters 0xE0 and 0xF0 act as a prefix when the scan code is in the table:
// with 0x48 they give the up arrow, while 0xE0 with 0x1C stays a character.
INSTANTIATE_TEST_SUITE_P(
    Entries, PollKeyTest,
    ::testing::Values(PollCase{"Letter", {'a', 0x1E}, "a"}, PollCase{"Enter", {13, 0x1C}, "\r"},
                      PollCase{"CtrlC", {3, 0x2E}, "\x03"},
                      PollCase{"CtrlBackspace", {127, 0x0E}, "\x7f"},
                      PollCase{"HighCharacter", {0xE1, 0}, "\xE1"},
                      PollCase{"BreakKeyIsDiscarded", {0, 0}, ""},
                      PollCase{"F1", {0, 0x3B}, extended_value(0x3B)},
                      PollCase{"F10", {0, 0x44}, extended_value(0x44)},
                      PollCase{"AfterF10IsDiscarded", {0, 0x45}, ""},
                      PollCase{"ShiftF1", {0, 0x54}, extended_value(0x54)},
                      PollCase{"AltF10", {0, 0x71}, extended_value(0x71)},
                      PollCase{"F11", {0, 0x85}, extended_value(0x85)},
                      PollCase{"AltF12", {0, 0x8C}, extended_value(0x8C)},
                      PollCase{"AfterAltF12IsDiscarded", {0, 0x8D}, ""},
                      PollCase{"AltQ", {0, 0x10}, extended_value(0x10)},
                      PollCase{"BetweenAltLetterRowsIsDiscarded", {0, 0x1A}, ""},
                      PollCase{"AltM", {0, 0x32}, extended_value(0x32)},
                      PollCase{"AltEquals", {0, 0x83}, extended_value(0x83)},
                      PollCase{"Home", {0, 0x47}, extended_value(0x47)},
                      PollCase{"KeypadMinusScanIsDiscarded", {0, 0x4A}, ""},
                      PollCase{"Del", {0, 0x53}, extended_value(0x53)},
                      PollCase{"CtrlLeft", {0, 0x73}, extended_value(0x73)},
                      PollCase{"CtrlPgUp", {0, 0x84}, extended_value(0x84)},
                      PollCase{"Ctrl2", {0, 0x03}, extended_value(0x03)},
                      PollCase{"ShiftTab", {0, 0x0F}, extended_value(0x0F)},
                      PollCase{"CtrlPrtSc", {0, 0x72}, extended_value(0x72)},
                      PollCase{"EnhancedUp", {0xE0, 0x48}, extended_value(0x48)},
                      PollCase{"EnhancedUpAlternative", {0xF0, 0x48}, extended_value(0x48)},
                      PollCase{"EnhancedPrefixOutsideTheTableIsACharacter", {0xE0, 0x1C}, "\xE0"}),
    [](const ::testing::TestParamInfo<PollCase>& param_info) {
      // This becomes part of the test's name, so case names must be unique and made of letters,
      // digits or underscores.
      return std::string(param_info.param.name);
    });

TEST_F(KeyboardTest, PollNeverWaits) {
  // An empty batch is a fetch that brings no key. The zero timeout checked below is what keeps the
  // poll from waiting.
  keys.add({});
  EXPECT_EQ(keyboard.poll_key(), "");
  EXPECT_EQ(last_timeout(), milliseconds{0});
}

TEST_F(KeyboardTest, PollTakesQueuedKeysWithoutTheDevice) {
  keyboard.queue().push_back(typed('q'));
  EXPECT_EQ(keyboard.poll_key(), "q");
  EXPECT_EQ(keys.fetches, 0);
}

TEST_F(KeyboardTest, PollAtTheEndOfRedirectedInputEndsTheProgram) {
  keys.console = false;
  try {
    keyboard.poll_key();
    // Reached when nothing was thrown; without it the test would pass with no check made.
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, EndKind::normal);
    EXPECT_EQ(end.standard_output, "");
  }
}

// The three fetches bring nothing, then a break-key entry that is discarded, then Ctrl+C, which
// counts here as an ordinary key although it breaks in the line editor. The screen is presented
// once, not at each fetch.
TEST_F(KeyboardTest, WaitShowsTheScreenAndWaitsWithoutTimeout) {
  screen.show("Press any key");
  keys.add({});
  keys.add({key::break_key});
  keys.add({typed('\x03')});
  EXPECT_EQ(keyboard.wait_for_any_key(), "\x03");
  EXPECT_EQ(screen_device.presents, 1);
  EXPECT_EQ(screen_device.last_shape, CursorShape::hidden);
  EXPECT_EQ(keys.fetches, 3);
  EXPECT_EQ(last_timeout(), std::nullopt);
}

// One fetch brings all three keys; the second wait is served from the queue, and c is left there.
TEST_F(KeyboardTest, WaitEndsAtOnceOnAQueuedKeyAndTakesOnlyIt) {
  keys.add(keys_of("abc"));
  EXPECT_EQ(keyboard.wait_for_any_key(), "a");
  EXPECT_EQ(keyboard.wait_for_any_key(), "b");
  EXPECT_EQ(keys.fetches, 1);
  EXPECT_EQ(keyboard.queue().size(), 1u);
}

TEST_F(KeyboardTest, WaitAtTheEndOfRedirectedInputEndsTheProgramNormally) {
  keys.console = false;
  // The break-key entry gives no value, so the wait goes on and then meets the end of the input.
  keys.add({key::break_key});
  try {
    keyboard.wait_for_any_key();
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, EndKind::normal);
    EXPECT_EQ(end.standard_output, "");
  }
}

struct TicksCase {
  std::uint32_t seconds;
  // None means that the pause is not armed and has no time limit.
  std::optional<std::uint32_t> ticks;
};

void PrintTo(const TicksCase& c, std::ostream* out) { *out << c.seconds << " seconds"; }

class PauseTicksTest : public ::testing::TestWithParam<TicksCase> {};

TEST_P(PauseTicksTest, EighteenPointTwoASecondToTheNearestTick) {
  EXPECT_EQ(pause_ticks(GetParam().seconds), GetParam().ticks);
}

// The count is 18.2 times the seconds, rounded: 3 gives 54.6 and so 55, 4 gives 72.8 and so 73,
// and 131071 gives 2385492.2 and so 2385492. Zero and 131072 give no count.
INSTANTIATE_TEST_SUITE_P(Seconds, PauseTicksTest,
                         ::testing::Values(TicksCase{0, std::nullopt}, TicksCase{1, 18},
                                           TicksCase{2, 36}, TicksCase{3, 55}, TicksCase{4, 73},
                                           TicksCase{5, 91}, TicksCase{8, 146},
                                           TicksCase{131071, 2385492},
                                           TicksCase{131072, std::nullopt},
                                           TicksCase{4000000000u, std::nullopt}));

TEST_F(KeyboardTest, KeyDuringThePauseEndsItAndStaysQueued) {
  keys.add({typed('x')});
  keyboard.pause(1);
  // 18 ticks of 1/18.2 s, rounded up to the millisecond.
  EXPECT_EQ(last_timeout(), milliseconds{990});
  EXPECT_EQ(keys.fetches, 1);
  EXPECT_EQ(keyboard.wait_for_any_key(), "x");
}

// Only a newly fetched key cuts the pause short; q was queued before it began, so the pause still
// fetches once and leaves q in place.
TEST_F(KeyboardTest, QueuedEntriesDoNotEndThePause) {
  keyboard.queue().push_back(typed('q'));
  keys.add({});  // the time runs out
  keyboard.pause(1);
  EXPECT_EQ(keys.fetches, 1);
  EXPECT_EQ(keyboard.queue().size(), 1u);
}

// The entry is kept in the queue rather than acted on, and the next line read turns it into a
// ProgramEnd.
TEST_F(KeyboardTest, BreakKeyDuringThePauseEndsItAndBreaksAtTheNextPrompt) {
  keys.add({key::break_key});
  keyboard.pause(1);
  EXPECT_EQ(keyboard.queue().size(), 1u);
  EXPECT_THROW(keyboard.read_typed_line(""), ProgramEnd);
}

TEST_F(KeyboardTest, UnarmedPauseEndsOnlyAtAKey) {
  for (const std::uint32_t seconds : {0u, 131072u}) {
    keys.add({});
    keys.add({});
    keys.add({typed('x')});
    // Both rounds share one fixture, so the count starts again; the poll at the end takes x out so
    // that the second round begins with an empty queue.
    keys.fetches = 0;
    keyboard.pause(seconds);
    EXPECT_EQ(keys.fetches, 3);
    EXPECT_EQ(last_timeout(), std::nullopt);
    EXPECT_EQ(keyboard.poll_key(), "x");
  }
}

// Here the end of input just ends the pause, where a poll or a wait would throw ProgramEnd.
TEST_F(KeyboardTest, UnarmedPauseEndsAtTheEndOfRedirectedInput) {
  keys.console = false;
  keyboard.pause(0);
  EXPECT_EQ(keys.fetches, 1);
}

// Unlike wait_for_any_key, the pause does not present the screen.
TEST_F(KeyboardTest, PauseShowsNothing) {
  keys.add({typed('x')});
  keyboard.pause(1);
  EXPECT_EQ(screen_device.presents, 0);
}

// Type-ahead sits in two places: a is already queued, while b and c are still in the device.
TEST_F(KeyboardTest, DiscardTypeAheadEmptiesQueueAndDevice) {
  keyboard.queue().push_back(typed('a'));
  keys.add(keys_of("bc"));
  keyboard.discard_type_ahead();
  EXPECT_TRUE(keyboard.queue().empty());
  EXPECT_EQ(keys.discards, 1);
}

TEST(TextOperationsTest, UpperCaseChangesOnlyAToZ) {
  EXPECT_EQ(upper_case("y"), "Y");
  EXPECT_EQ(upper_case("a:person.dat"), "A:PERSON.DAT");
  // The first four characters are the ASCII neighbours of a, z, A and Z. The explicit length of 9
  // keeps the zero byte, and the z behind it shows that the zero does not stop the change.
  const std::string others("`{@[\x82\xE1 \0z", 9);
  EXPECT_EQ(upper_case(others), std::string("`{@[\x82\xE1 \0Z", 9));
}

TEST(TextOperationsTest, TextsAreEqualByteForByte) {
  EXPECT_TRUE(texts_equal("Y", "Y"));
  EXPECT_FALSE(texts_equal("y", "Y"));
  EXPECT_FALSE(texts_equal("Y", "Y "));
  EXPECT_TRUE(texts_equal("", ""));
  // Two bytes against one: the length counts, so a trailing zero byte makes the texts differ.
  EXPECT_FALSE(texts_equal(std::string("N\0", 2), "N"));
  EXPECT_TRUE(texts_equal(upper_case(" y "), " Y "));
}

}  // namespace
}  // namespace formwright::testing
