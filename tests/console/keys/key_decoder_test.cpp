// The decoder's own rules: ordinary bytes, Esc alone or with a key, unknown
// sequences, and the time a lone Esc is held.

#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_test_support.h"

namespace formwright {
namespace {

using namespace key_test;
using std::chrono::milliseconds;

// The sequences of a typical terminal, enough for the rules below.
const KeySequences typical_sequences{
    {"\033[A", extended_key_entry(ExtendedKey::up, KeyModifier::none)},
    {"\033OP", extended_key_entry(ExtendedKey::f1, KeyModifier::none)},
    {"\x7f", backspace_key},
};

// Each TEST_F gets a fresh fixture, so its decoder starts with nothing held. Within one test the
// same decoder serves every step, so a step must leave no bytes held, or they would join the next
// step's input.
class KeyDecoderTest : public testing::Test {
 protected:
  KeyDecoder decoder{typical_sequences};
};

// The bytes are a std::string rather than a C string so that a case can hold the NUL byte with its
// length.
struct ByteCase {
  std::string bytes;
  KeyEntry entry;
};

// A control byte carries the scan code of the letter or key it is typed with: 3 comes with 0x2E,
// the same code as 'c'. Line feed is therefore 10 on the J key (0x24), not Enter, which is 13 with
// 0x1C. NUL becomes an extended entry, and 0xE9, which has no key of its own, gets scan code 0.
// DEL reads as 8 only because typical_sequences lists it as Backspace.
TEST_F(KeyDecoderTest, OrdinaryBytesGetTheScanCodeOfTheirKey) {
  const ByteCase cases[] = {
      {"a", typed('a', 0x1E)},
      {"A", typed('A', 0x1E)},
      {"z", typed('z', 0x2C)},
      {"1", typed('1', 0x02)},
      {" ", typed(' ', 0x39)},
      {"\r", typed(13, 0x1C)},
      {"\t", typed(9, 0x0F)},
      {"\b", typed(8, 0x0E)},
      {"\x7f", typed(8, 0x0E)},
      {"\x03", typed(3, 0x2E)},
      {"\x01", typed(1, 0x1E)},
      {"\n", typed(10, 0x24)},
      {std::string(1, '\0'), extended(0x03)},
      {"\x1c", typed(0x1C, 0x2B)},
      {"\x1d", typed(0x1D, 0x1B)},
      {"\x1e", typed(0x1E, 0x07)},
      {"\x1f", typed(0x1F, 0x0C)},
      {"\xe9", typed('\xe9', 0x00)},
  };
  for (const ByteCase& byte_case : cases) {
    // There is no flush here: an ordinary byte must come out of feed itself, without waiting for
    // time to pass.
    EXPECT_EQ(decoder.feed(byte_case.bytes, start), std::vector<KeyEntry>{byte_case.entry})
        << testing::PrintToString(byte_case.bytes);
    EXPECT_FALSE(decoder.deadline().has_value());
  }
}

// With Ctrl+H listed as the Backspace sequence, DEL is no longer in the table and falls to the
// ordinary byte rule, which gives 127 on the same key (0x0E).
TEST(KeyDecoderBackspace, DelIsCtrlBackspaceWhereTheTerminalsBackspaceIsCtrlH) {
  KeyDecoder decoder(KeySequences{{"\b", backspace_key}});
  const std::vector<KeyEntry> expected{typed(127, 0x0E), typed(8, 0x0E)};
  EXPECT_EQ(decode(decoder, "\x7f\b"), expected);
}

TEST_F(KeyDecoderTest, LoneEscIsTheEscKeyOnceNothingFollowsInTime) {
  EXPECT_TRUE(decoder.feed("\033", start).empty());
  EXPECT_EQ(decoder.deadline(), start + KeyDecoder::hold_time);
  // The limit is inclusive: one millisecond before the deadline the Esc is still held, and exactly
  // at the deadline it is released.
  EXPECT_TRUE(decoder.flush(start + KeyDecoder::hold_time - milliseconds(1)).empty());
  EXPECT_EQ(decoder.flush(start + KeyDecoder::hold_time), std::vector<KeyEntry>{esc_key});
  EXPECT_FALSE(decoder.deadline().has_value());
}

// The 30 ms gap here and the 60 ms gap in the next test bracket hold_time, so changing it beyond
// either value breaks one of the two.
TEST_F(KeyDecoderTest, EscFollowedInTimeByALetterIsAltWithIt) {
  EXPECT_TRUE(decoder.feed("\033", start).empty());
  EXPECT_EQ(decoder.feed("x", start + milliseconds(30)), std::vector<KeyEntry>{extended(0x2D)});
}

TEST_F(KeyDecoderTest, EscFollowedTooLateIsEscThenTheKey) {
  EXPECT_TRUE(decoder.feed("\033", start).empty());
  // No flush came in between: the gap alone decides.
  const std::vector<KeyEntry> expected{esc_key, typed('x', 0x2D)};
  EXPECT_EQ(decoder.feed("x", start + milliseconds(60)), expected);
}

TEST_F(KeyDecoderTest, EscDecidedEarlyWhenWhatFollowsCannotContinueASequence) {
  // Esc and Esc, Esc and Enter: nothing is held for the second byte.
  const std::vector<KeyEntry> esc_then_enter{esc_key, typed(13, 0x1C)};
  EXPECT_EQ(decoder.feed("\033\r", start), esc_then_enter);
  // The first Esc is decided by the second, which then starts a wait of its own and comes out only
  // with the flush.
  EXPECT_EQ(decoder.feed("\033\033", start), std::vector<KeyEntry>{esc_key});
  EXPECT_EQ(decoder.flush(start + long_after), std::vector<KeyEntry>{esc_key});
}

// Alt yields character 0 with a scan code. Letters keep their usual code, in either case, while
// the digit row has its own run from 0x78 for '1' to 0x83 for '='. A shifted character counts as
// its key, so '!' gives 0x78 like '1'.
TEST_F(KeyDecoderTest, AltWithLettersAndTheDigitRow) {
  const ByteCase cases[] = {
      {"q", extended(0x10)}, {"p", extended(0x19)}, {"a", extended(0x1E)}, {"l", extended(0x26)},
      {"z", extended(0x2C)}, {"m", extended(0x32)}, {"Q", extended(0x10)}, {"1", extended(0x78)},
      {"9", extended(0x80)}, {"0", extended(0x81)}, {"-", extended(0x82)}, {"=", extended(0x83)},
      {"!", extended(0x78)},
  };
  for (const ByteCase& alt_case : cases) {
    EXPECT_EQ(decode(decoder, "\033" + alt_case.bytes), std::vector<KeyEntry>{alt_case.entry})
        << "Alt+" << alt_case.bytes;
  }
}

// Both bytes can begin a sequence, so feed holds them and only the flush in decode settles them as
// Alt+O and Alt+[.
TEST_F(KeyDecoderTest, IntroducerLeftAloneIsAltWithItsKey) {
  EXPECT_EQ(decode(decoder, "\033O"), std::vector<KeyEntry>{extended(0x18)});
  EXPECT_EQ(decode(decoder, "\033["), std::vector<KeyEntry>{extended(0x1A)});
}

// The trailing k shows where each sequence was taken to end: one byte too few dropped would leave
// an extra key, one too many would lose the k. The cases cover plain parameters, a leading '?',
// the single byte after Esc O, and a space before the final byte.
TEST_F(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  const std::vector<KeyEntry> just_k{typed('k', 0x25)};
  EXPECT_EQ(decode(decoder, "\033[99zk"), just_k);
  EXPECT_EQ(decode(decoder, "\033[?1;2ck"), just_k);
  EXPECT_EQ(decode(decoder, "\033Ozk"), just_k);
  EXPECT_EQ(decode(decoder, "\033[2 qk"), just_k);
  // Cut short: dropped once nothing follows; broken off: dropped up to the break.
  EXPECT_TRUE(decode(decoder, "\033[1;5").empty());
  EXPECT_EQ(decode(decoder, "\033[1;5\r"), std::vector<KeyEntry>{typed(13, 0x1C)});
}

TEST_F(KeyDecoderTest, KnownSequencesBeatTheGeneralRules) {
  const std::vector<KeyEntry> expected{extended(0x48), extended(0x3B), typed('k', 0x25)};
  EXPECT_EQ(decode(decoder, "\033[A\033OPk"), expected);
}

// A sequence that never gets its final byte must not grow the held text forever. After some length
// the decoder gives up and the remaining digits are typed as ordinary keys; the test leaves that
// length open.
TEST_F(KeyDecoderTest, EndlessParametersAreNotHeldWithoutBound) {
  const std::string flood = "\033[" + std::string(1000, '1');
  const std::vector<KeyEntry> entries = decoder.feed(flood, start);
  // An assertion that stops the test, since back() on an empty vector is undefined.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), typed('1', 0x02));
  EXPECT_FALSE(decoder.deadline().has_value());
}

TEST_F(KeyDecoderTest, DiscardForgetsHeldBytes) {
  EXPECT_TRUE(decoder.feed("\033[", start).empty());
  decoder.discard();
  EXPECT_FALSE(decoder.deadline().has_value());
  // Had the held bytes survived, this A would complete the sequence for Up and give 0x48 instead.
  EXPECT_EQ(decode(decoder, "A"), std::vector<KeyEntry>{typed('A', 0x1E)});
}

TEST(ExtendedKeyEntries, FunctionKeysWithTheirModifiers) {
  EXPECT_EQ(extended_key_entry(ExtendedKey::f1, KeyModifier::none), extended(0x3B));
  EXPECT_EQ(extended_key_entry(ExtendedKey::f10, KeyModifier::shift), extended(0x5D));
  EXPECT_EQ(extended_key_entry(ExtendedKey::f1, KeyModifier::ctrl), extended(0x5E));
  EXPECT_EQ(extended_key_entry(ExtendedKey::f10, KeyModifier::alt), extended(0x71));
  EXPECT_EQ(extended_key_entry(ExtendedKey::del, KeyModifier::none), extended(0x53));
  // The parameter is one more than a sum of Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl alone, while 8
  // stands for all three, of which only Alt is kept because an entry has room for one modifier.
  EXPECT_EQ(modifier_of_parameter(2), KeyModifier::shift);
  EXPECT_EQ(modifier_of_parameter(3), KeyModifier::alt);
  EXPECT_EQ(modifier_of_parameter(5), KeyModifier::ctrl);
  EXPECT_EQ(modifier_of_parameter(8), KeyModifier::alt);
}

}  // namespace
}  // namespace formwright
