// Read a typed line: the line editor's keys, the echo, the limit, the break,
// the one-text-item rule and the console keys.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "errors/failure.h"
#include "errors/program_end.h"
#include "keyboard_fixture.h"

namespace formwright::testing {
namespace {

using Keys = std::vector<KeyEntry>;

// The left side is taken by value, so a chain grows one list: K("ab") + home + K("X") gives four
// entries.
Keys operator+(Keys keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}
Keys operator+(Keys keys, KeyEntry more) {
  keys.push_back(more);
  return keys;
}
Keys K(const std::string& text) { return keys_of(text); }
// Control codes lie 0x40 below their letters: 'K' (0x4B) gives 0x0B and ']' (0x5D) gives 0x1D.
KeyEntry ctrl(char letter) { return typed(static_cast<char>(letter - '@')); }

struct EditCase {
  const char* name;
  Keys keys;         // typed one at a time, then Enter
  std::string line;  // what the row shows after "? "
  int beeps = 0;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class LineEditorKeyTest : public KeyboardTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditorKeyTest, GivesTheLine) {
  const EditCase& c = GetParam();
  type_one_by_one(c.keys + key::enter);
  keyboard.read_typed_line("");
  // Checks the echo on the screen, not the returned text. row() drops trailing blanks, so a case
  // that adds blanks types a visible character after them.
  EXPECT_EQ(row(1), "? " + c.line);
  EXPECT_EQ(screen_device.beeps, c.beeps);
}

using namespace key;

// Lines start in overwrite mode. Cursor movements end insert mode, while deleting, Tab, Ctrl+T and
// ignored keys keep it. Tab counts from the start of the line, not of the row: after "ab" it adds
// 6 blanks to reach 8, and from 8 it goes on to 16. Word moves skip what is no word: in "ab..cd"
// two lefts stand on c, and Ctrl+B passes the dots and lands on a. RefusedKeysBeep sends 11
// refused keys between b and c, hence 11 beeps.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorKeyTest,
    ::testing::Values(
        EditCase{"TypedCharacters", K("abc"), "abc"},
        EditCase{"OverwriteReplaces", K("abc") + home + K("X"), "Xbc"},
        EditCase{"OverwriteExtendsAtTheEnd", K("abc") + left + K("XYZ"), "abXYZ"},
        EditCase{"InsertMovesTheRestRight", K("abc") + home + insert + K("XY"), "XYabc"},
        EditCase{"CtrlRSwitchesToInsert", K("abc") + ctrl('K') + ctrl('R') + K("X"), "Xabc"},
        EditCase{"InsSwitchesBack", K("abc") + home + insert + insert + K("X"), "Xbc"},
        EditCase{"RightEndsInsertMode", K("abc") + home + insert + right + K("X"), "aXc"},
        EditCase{"HomeEndsInsertMode", K("abc") + insert + home + K("X"), "Xbc"},
        EditCase{"EndEndsInsertMode", K("abc") + home + insert + end + left + K("X"), "abX"},
        EditCase{"CtrlJEndsInsertModeOnly", K("abc") + home + insert + ctrl('J') + K("X"), "Xbc"},
        EditCase{"DelKeepsInsertMode", K("abc") + home + insert + del + K("X"), "Xbc"},
        EditCase{"BackspaceKeepsInsertMode",
                 K("abcd") + home + insert + K("X") + backspace + K("Y"), "Yabcd"},
        EditCase{"TabKeepsInsertMode", K("ab") + home + insert + tab + K("X"), "        Xab"},
        EditCase{"CtrlTKeepsInsertMode", K("ab") + home + insert + ctrl('T') + K("X"), "Xab"},
        EditCase{"IgnoredKeysKeepInsertMode",
                 K("ab") + home + insert + extended(0x3B) + extended(0x45) + K("X"), "Xab"},
        EditCase{"BackspaceDeletesBefore", K("abc") + left + backspace, "ac"},
        EditCase{"BackspaceAtTheStartDeletesTheFirst", K("abc") + home + backspace, "bc"},
        EditCase{"BackspaceOnAnEmptyLine", Keys{backspace} + K("a"), "a"},
        EditCase{"DelDeletesAtThePosition", K("abc") + home + del, "bc"},
        EditCase{"DelAtTheEndDoesNothing", K("abc") + del + K("d"), "abcd"},
        EditCase{"EscErasesTheLine", K("abc") + left + escape + K("d"), "d"},
        EditCase{"CtrlUErasesTheLine", K("abc") + ctrl('U') + K("d"), "d"},
        EditCase{"CtrlEndErasesToTheEnd", K("abcdef") + home + right + right + ctrl_end, "ab"},
        EditCase{"CtrlEErasesToTheEnd", K("abcdef") + home + right + ctrl('E') + K("X"), "aX"},
        EditCase{"EndGoesToTheEnd", K("abc") + home + end + K("d"), "abcd"},
        EditCase{"CtrlKAndCtrlN", K("abc") + ctrl('K') + K("X") + ctrl('N') + K("Y"), "XbcY"},
        EditCase{"LeftAtTheStartStays", K("ab") + home + left + K("X"), "Xb"},
        EditCase{"CtrlRightBracketIsLeft", K("abc") + ctrl(']') + K("X"), "abX"},
        EditCase{"RightMovesOn", K("abc") + home + right + K("X"), "aXc"},
        EditCase{"RightAtTheEndAddsABlank", K("ab") + right + K("c"), "ab c"},
        EditCase{"CtrlBackslashIsRight", K("ab") + ctrl('\\') + K("c"), "ab c"},
        EditCase{"CtrlLeftToThePreviousWord", K("one two") + ctrl_left + K("X"), "one Xwo"},
        EditCase{"CtrlLeftTwice", K("one two") + ctrl_left + ctrl_left + K("X"), "Xne two"},
        EditCase{"CtrlBSkipsWhatIsNoWord", K("ab..cd") + left + left + ctrl('B') + K("X"),
                 "Xb..cd"},
        EditCase{"CtrlRightToTheNextWord", K("one two") + home + ctrl_right + K("X"), "one Xwo"},
        EditCase{"CtrlRightAfterTheLastWordToTheEnd",
                 K("one two") + home + ctrl_right + ctrl_right + K("X"), "one twoX"},
        EditCase{"CtrlFSkipsWhatIsNoWord", K("ab. cd") + home + ctrl('F') + K("X"), "ab. Xd"},
        EditCase{"TabToTheNextMultipleOfEight", K("ab") + tab + K("c"), "ab      c"},
        EditCase{"TabAtAMultipleOfEight", K("abcdefgh") + tab + K("x"), "abcdefgh        x"},
        EditCase{"ControlCharactersAreAdded",
                 Keys{ctrl('A'), ctrl('D'), ctrl('O'), ctrl('Z'), typed('\x7f')},
                 "\x01\x04\x0f\x1a\x7f"},
        EditCase{"RefusedKeysBeep",
                 K("ab") + up + down + extended(0x77) + extended(0x76) + extended(0x1E) +
                     extended(0x87) + extended(0x8C) + ctrl('G') + ctrl('L') + ctrl('^') +
                     ctrl('_') + K("c"),
                 "abc", 11},
        EditCase{"IgnoredKeys",
                 K("ab") + extended(0x3B) + extended(0x44) + extended(0x85) + extended(0x86) +
                     extended(0x49) + extended(0x51) + extended(0x0F) + extended(0x84) +
                     extended(0x03) + extended(0x78) + extended(0x5E) + extended(0x71) + K("c"),
                 "abc"},
        EditCase{"ExtendedKeysOutsideTheTableAreDiscarded",
                 K("ab") + extended(0x45) + extended(0x01) + K("c"), "abc"},
        EditCase{"EnhancedCursorKeys",
                 K("abc") + KeyEntry{0xE0, 0x4B} + KeyEntry{0xF0, 0x4B} + K("X"), "aXc"},
        EditCase{"EnhancedPrefixAloneIsACharacter", Keys{KeyEntry{0xE0, 0}}, "\xE0"}),
    [](const ::testing::TestParamInfo<EditCase>& param_info) {
      return std::string(param_info.param.name);
    });

class LineEditorTest : public KeyboardTest {};

TEST_F(LineEditorTest, CtrlTSwitchesTheFunctionKeyRowAtOnce) {
  std::vector<std::string> last_rows;
  // Notes row 25 at each fetch, so entry 1 is what stood there after the first Ctrl+T and before
  // the second.
  keys.on_fetch = [&] { last_rows.push_back(row(25)); };
  type_one_by_one(Keys{ctrl('T'), ctrl('T'), enter});
  keyboard.read_typed_line("");
  ASSERT_EQ(last_rows.size(), 3u);
  EXPECT_EQ(last_rows[1].substr(0, 10), "1       2 ");
  // The labels stand 8 columns apart, so the tenth starts at offset 9 * 8 = 72. As trailing blanks
  // are dropped, "10" also shows that no text follows it.
  EXPECT_EQ(last_rows[1].substr(72), "10");
  EXPECT_FALSE(screen.function_key_row());
  EXPECT_EQ(row(25), "");
}

// The "? " takes 2 of the 80 columns, leaving 78 characters for row 1 and 22 for row 2. Home
// brings the cursor back to row 1, so Enter ends at row 2 and not at row 3.
TEST_F(LineEditorTest, LongLineWrapsAfterColumn80) {
  keys.add(K(std::string(100, 'a')));
  type_one_by_one(Keys{home, enter});
  EXPECT_EQ(keyboard.read_typed_line(""), std::string(100, 'a'));
  EXPECT_EQ(row(1), "? " + std::string(78, 'a'));
  EXPECT_EQ(row(2), std::string(22, 'a'));
  // The line end is made from where the cursor stood at Enter.
  expect_cursor(2, 1);
}

// 2 + 78 characters fill the row exactly. The wrap stays pending until another character comes, so
// Enter moves down one row and not two.
TEST_F(LineEditorTest, LineEndingInColumn80LeavesNoEmptyRow) {
  keys.add(K(std::string(78, 'a')));
  type_one_by_one(Keys{enter});
  keyboard.read_typed_line("");
  expect_cursor(2, 1);
}

// The line end after "above" scrolls it from row 19 to 18, and the prompt starts in row 19. The
// 102 columns of prompt and text need a second row, which scrolls once more: "above" goes to 17
// and the line start to 18. Home has to follow that move, or X would land in the wrong row.
TEST_F(LineEditorTest, EchoScrollsTheTextAreaAndTheLineStartMovesUp) {
  screen.set_text_area(6, 19);
  screen.place_cursor(19, 1);
  screen.show("above");
  screen.line_end();
  keys.add(K(std::string(100, 'a')));
  type_one_by_one(Keys{home, typed('X'), enter});
  keyboard.read_typed_line("");
  EXPECT_EQ(row(17), "above");
  EXPECT_EQ(row(18), "? X" + std::string(77, 'a'));
  EXPECT_EQ(row(19), std::string(22, 'a'));
  expect_cursor(19, 1);
}

// Del shortens the tail in row 2 and Esc empties the line over both rows; cells the line no longer
// covers must be blanked, or old characters would stay in row 2.
TEST_F(LineEditorTest, FreedCellsAreBlanked) {
  keys.add(K(std::string(100, 'a')));
  type_one_by_one(Keys{home, del, escape, typed('b'), enter});
  keyboard.read_typed_line("");
  EXPECT_EQ(row(1), "? b");
  EXPECT_EQ(row(2), "");
}

// The cursor as the display was shown it at a wait for a key.
struct Seen {
  int row;
  int column;
  CursorShape shape;
  friend bool operator==(const Seen&, const Seen&) = default;
};

TEST_F(LineEditorTest, CursorShowsTheEditingPositionAndModeWhileWaiting) {
  std::vector<Seen> seen;
  // Runs at each fetch and so records what the user sees while the editor waits.
  keys.on_fetch = [&] {
    seen.push_back({screen.cursor_row(), screen.cursor_column(), screen_device.last_shape});
  };
  keys.add(K("abc"));
  type_one_by_one(Keys{left, insert, enter});
  keyboard.read_typed_line("");
  // One entry for each of the four waits: after the prompt, after "abc", after Left, and after
  // Ins, which changes the shape but not the place.
  const std::vector<Seen> expected = {{1, 3, CursorShape::underline},
                                      {1, 6, CursorShape::underline},
                                      {1, 5, CursorShape::underline},
                                      {1, 5, CursorShape::lower_half}};
  EXPECT_EQ(seen, expected);
  // The shape goes back to hidden once the line is read, which the device learns at the next
  // present.
  screen.present();
  EXPECT_EQ(screen_device.last_shape, CursorShape::hidden);
}

// 50 + 40 characters pass column 80, and the prompt is split into 30 and 10 where it stands
// instead of moving to a new row as a whole.
TEST_F(LineEditorTest, PromptIsShownWithoutTheFitRule) {
  screen.show(std::string(50, 'x'));
  type_one_by_one("a\r");
  keyboard.read_typed_line(std::string(40, 'p'));
  EXPECT_EQ(row(1), std::string(50, 'x') + std::string(30, 'p'));
  EXPECT_EQ(row(2), std::string(10, 'p') + "? a");
}

// The three keys arrive in one fetch; the wait takes a, while b and c stay queued and go into the
// line ahead of d.
TEST_F(LineEditorTest, KeysTypedAheadStartTheLine) {
  keys.add(K("abc"));
  keyboard.wait_for_any_key();
  type_one_by_one("d\r");
  EXPECT_EQ(keyboard.read_typed_line(""), "bcd");
}

struct LimitCase {
  const char* name;
  std::size_t typed_first;  // this many "a" in one batch
  std::vector<Keys> then;   // batches that follow, then Enter
  std::string line;
  int beeps;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class LineLimitTest : public KeyboardTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LineLimitTest, HoldsAtMost255Characters) {
  const LimitCase& c = GetParam();
  // With a count of 0 this adds an empty batch, a fetch without keys that the editor waits past.
  keys.add(K(std::string(c.typed_first, 'a')));
  // Each inner list arrives as one fetch. That grouping matters, since characters waiting together
  // are accepted or refused together.
  for (const Keys& batch : c.then) keys.add(batch);
  keys.add({key::enter});
  EXPECT_EQ(keyboard.read_typed_line(""), c.line);
  EXPECT_EQ(screen_device.beeps, c.beeps);
}

// Sends the keys singly so that the 256th alone is refused. In one batch, the last group of 16
// would lead from 240 to 256 and be refused as a whole.
std::vector<Keys> one_by_one(const Keys& keys) {
  std::vector<Keys> batches;
  for (const KeyEntry& entry : keys) batches.push_back({entry});
  return batches;
}

const std::string a255(255, 'a');

// A step that would pass 255 is refused whole with one beep. Tab at 250 would go to 256, and 16
// more characters would make 266, so both leave 250; 5 more make exactly 255 and are taken. In the
// last case the 20 characters split into 16 and 4: 245 + 16 is too many, but the remaining 4 still
// fit and give 249.
INSTANTIATE_TEST_SUITE_P(
    Limits, LineLimitTest,
    ::testing::Values(
        LimitCase{"The255thIsAccepted", 254, {{typed('b')}}, std::string(254, 'a') + "b", 0},
        LimitCase{"The256thBeeps", 0, one_by_one(K(std::string(256, 'a'))), a255, 1},
        LimitCase{"OverwriteAtTheLimit", 255, {{home}, {typed('X')}}, "X" + a255.substr(1), 0},
        LimitCase{"InsertAtTheLimitBeeps", 255, {{home}, {insert}, {typed('X')}}, a255, 1},
        LimitCase{"RightAtTheLimitBeeps", 255, {{right}}, a255, 1},
        LimitCase{"TabPastTheLimitIsRefusedWhole", 250, {{tab}}, std::string(250, 'a'), 1},
        LimitCase{"GroupReachingTheLimit", 250, {K("bbbbb")}, std::string(250, 'a') + "bbbbb", 0},
        LimitCase{"GroupPassingTheLimitIsRefusedWhole",
                  250,
                  {K(std::string(16, 'b'))},
                  std::string(250, 'a'),
                  1},
        LimitCase{
            "GroupsHoldUpTo16", 245, {K(std::string(20, 'b'))}, std::string(245, 'a') + "bbbb", 1}),
    [](const ::testing::TestParamInfo<LimitCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct ItemCase {
  std::string typed;
  std::optional<std::string> value;  // none: "Redo from start"
};

void PrintTo(const ItemCase& c, std::ostream* out) { *out << '"' << c.typed << '"'; }

class OneTextItemTest : public KeyboardTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(OneTextItemTest, TakesTheLineAsOneText) {
  const ItemCase& c = GetParam();
  keys.add(K(c.typed + "\r"));
  // Answers the second prompt of a refused line; for an accepted line it is never read.
  keys.add(K("ok\r"));
  const std::string value = keyboard.read_typed_line("");
  if (c.value) {
    EXPECT_EQ(value, *c.value);
    // An empty row under the answer shows that no message and no second prompt came.
    EXPECT_EQ(row(2), "");
    return;
  }
  EXPECT_EQ(value, "ok");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Redo from start");
  EXPECT_EQ(row(4), "? ok");
}

// Blanks around the text are dropped, and a typed Tab counts among them since the editor turns it
// into blanks. An opening quote keeps commas and blanks, and the closing one may be missing, which
// keeps trailing blanks too. A comma outside quotes, or anything but blanks after the closing
// quote, makes the line more than one text. Quotes inside a text, as in the case a "b" c, are
// plain characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, OneTextItemTest,
    ::testing::Values(ItemCase{"  a:person.dat  ", "a:person.dat"},
                      ItemCase{"\"  a b, c  \"", "  a b, c  "},
                      ItemCase{"\"no closing quote, here ", "no closing quote, here "},
                      ItemCase{"  \"quoted\"   ", "quoted"}, ItemCase{"\"\"", ""},
                      ItemCase{"\"quoted\"x", std::nullopt}, ItemCase{"\"quoted\" ,", std::nullopt},
                      ItemCase{"a,b", std::nullopt}, ItemCase{"name,", std::nullopt},
                      ItemCase{"", ""}, ItemCase{"     ", ""}, ItemCase{" y ", "y"},
                      ItemCase{"a \"b\" c", "a \"b\" c"}, ItemCase{"\tname\t", "name"}));

// The refused line stands in row 10, a blank row and the message follow, and the whole question
// comes again in row 13. The echo keeps the blank typed before y, although the returned value has
// lost it.
TEST_F(LineEditorTest, RedoFromStartAsksTheQuestionAgain) {
  const std::string question = "Do you wish to input another? (Y/N)";
  screen.place_cursor(10, 1);
  keys.add(K("y,n\r"));
  keys.add(K(" y \r"));
  EXPECT_EQ(keyboard.read_typed_line(question), "y");
  EXPECT_EQ(row(10), question + "? y,n");
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(row(12), "Redo from start");
  EXPECT_EQ(row(13), question + "?  y");
  expect_cursor(14, 1);
}

class BreakTest : public KeyboardTest {
 protected:
  // Returns the end as a value so that a test can go on to look at the keyboard and the screen as
  // the break left them.
  ProgramEnd read_until_break() {
    try {
      keyboard.read_typed_line("");
    } catch (const ProgramEnd& end) {
      return end;
    }
    ADD_FAILURE() << "no break";
    return {};
  }
  // Whatever raised the break, keys already queued and keys still in the device must both be gone,
  // so that nothing typed earlier answers a later question.
  void expect_break(const ProgramEnd& end) {
    EXPECT_EQ(end.kind, EndKind::after_break);
    EXPECT_EQ(end.standard_output, "*Break*");
    EXPECT_TRUE(keyboard.queue().empty());
    EXPECT_TRUE(keys.batches.empty());
    EXPECT_EQ(keys.discards, 1);
    screen.present();
    EXPECT_EQ(screen_device.last_shape, CursorShape::hidden);
  }
};

// Home and Ins leave the cursor on the a in insert mode, and the break first moves it behind the
// text: 2 columns of prompt and 3 letters put it in column 6. The x is fetched along with Ctrl+C
// and "more" is not yet fetched; both are thrown away.
TEST_F(BreakTest, CtrlCMovesToTheEndAndThrowsTheTypeAheadAway) {
  keys.add(K("abc"));
  type_one_by_one(Keys{key::home, key::insert});
  keys.add({key::ctrl_c, typed('x')});
  keys.add(K("more\r"));
  expect_break(read_until_break());
  EXPECT_EQ(row(1), "? abc");
  // "*Break*" follows the typed text.
  expect_cursor(1, 6);
}

// The prompt is shown before the queue is looked at, so it stands on the row when the break comes.
// row() drops its blank, but the cursor in column 3 shows that it was written.
TEST_F(BreakTest, BreakKeyEntryQueuedEarlierBreaksAtThePrompt) {
  keyboard.queue().push_back(key::break_key);
  keys.add(K("abc\r"));
  expect_break(read_until_break());
  EXPECT_EQ(row(1), "?");
  expect_cursor(1, 3);
}

// The characters ahead of the break entry are still put into the line and echoed; the c behind it
// is not.
TEST_F(BreakTest, BreakKeyEntryEndsAGroupOfQueuedKeys) {
  keys.add({typed('a'), typed('b'), key::break_key, typed('c')});
  expect_break(read_until_break());
  EXPECT_EQ(row(1), "? ab");
}

// A Failure is thrown here, not the ProgramEnd that a poll or a wait gives, so the trap around
// MainFlow's reads can take it. The cursor must be hidden on this way out as well.
TEST_F(LineEditorTest, EndOfRedirectedInputIsInputPastEnd) {
  keys.console = false;
  keys.add(K("ab"));
  try {
    keyboard.read_typed_line("");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), error::input_past_end);
  }
  screen.present();
  EXPECT_EQ(screen_device.last_shape, CursorShape::hidden);
}

class ConsoleKeyTest : public KeyboardTest {
 protected:
  ConsoleKeyTest() {
    // Collects the raw echo with its CR and LF; in the program the target set by Program turns
    // these into line ends.
    keyboard.set_printer_echo_target([this](std::string_view text) { printed += text; });
  }
  std::string printed;
};

// The echo is sent from the finished line, so the b that Backspace removed is never printed. In
// the second read it is already on: the prompt, the refused line, the message and the repeated
// prompt are all printed.
TEST_F(ConsoleKeyTest, PrinterEchoSendsTheTypedLineOnceAtEnter) {
  keyboard.note_printer_echo_request();
  type_one_by_one("ab");
  type_one_by_one(Keys{key::backspace, typed('c'), key::enter});
  keyboard.read_typed_line("Name");
  // The prompt was shown before the editor took the request.
  EXPECT_EQ(printed, "ac\r\n");
  keys.add(K("a,b\r"));
  keys.add(K("d\r"));
  keyboard.read_typed_line("Name");
  EXPECT_EQ(printed, "ac\r\nName? a,b\r\n\r\nRedo from start\r\nName? d\r\n");
}

// The key takes effect inside the editor, after the prompt, so the first "? " is missing from the
// print. In the second read the prompt is still printed, then the key turns the echo off before
// Enter and "cd" is not sent. While it is on, text shown outside the editor is echoed too.
TEST_F(ConsoleKeyTest, CtrlPrtScSwitchesThePrinterEchoOnAndOff) {
  type_one_by_one(Keys{key::ctrl_print_screen} + K("ab") + key::enter);
  keyboard.read_typed_line("");
  EXPECT_EQ(printed, "ab\r\n");
  EXPECT_EQ(row(1), "? ab");
  screen.show_line("shown");
  EXPECT_EQ(printed, "ab\r\nshown\r\n");
  type_one_by_one(Keys{key::ctrl_print_screen} + K("cd") + key::enter);
  keyboard.read_typed_line("");
  screen.show_line("not echoed");
  EXPECT_EQ(printed, "ab\r\nshown\r\n? ");
}

// The x only ends the requested pause and is dropped; the line starts with the key after it.
TEST_F(ConsoleKeyTest, PauseRequestDropsTheNextKey) {
  keyboard.note_pause_request();
  type_one_by_one("xab\r");
  EXPECT_EQ(keyboard.read_typed_line(""), "ab");
}

}  // namespace
}  // namespace formwright::testing
