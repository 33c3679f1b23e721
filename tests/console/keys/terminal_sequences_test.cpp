// What the keys of real terminals send, from their terminfo entries, decoded
// into PC key queue entries.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/linux/terminfo.h"
#include "key_test_support.h"

namespace formwright {
namespace {

using namespace key_test;

// Each terminal is loaded on first use and then kept, so the many cases do not read terminfo
// again. A std::map never moves its elements, so the returned references stay valid when other
// terminals are added. A kept entry also reflects the environment at its first load.
const TerminalCapabilities& capabilities_of(const std::string& term) {
  static std::map<std::string, TerminalCapabilities> loaded;
  auto found = loaded.find(term);
  if (found == loaded.end()) found = loaded.emplace(term, load_terminal_capabilities(term)).first;
  return found->second;
}

// The term picks the terminfo entry to decode with, while key is only a label for failure
// messages.
struct KeyCase {
  const char* term;
  const char* key;
  std::string bytes;
  KeyEntry entry;
};

// GoogleTest prints a parameter through this operator, so a failure names the terminal and key
// rather than dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& key_case) {
  return out << key_case.term << " " << key_case.key;
}

class TerminalKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, DecodeToTheirEntryWhereverTheReadsSplitThem) {
  const KeyCase& key_case = GetParam();
  const TerminalCapabilities& capabilities = capabilities_of(key_case.term);
  // Without this check, a machine lacking the terminfo entry would test the ANSI defaults under
  // the terminal's name.
  ASSERT_TRUE(capabilities.known);
  const std::vector<KeyEntry> expected{key_case.entry};
  // One decoder serves the whole sequence and all its splits, so a run that left bytes held would
  // spoil the next.
  KeyDecoder decoder(capabilities.key_sequences);
  EXPECT_EQ(decode(decoder, key_case.bytes), expected);
  // Both parts are always non-empty: "\033OA" is split after Esc and after O, and a one-byte key
  // skips the loop. The second part comes 10 ms later, within the hold time, so neither a lone Esc
  // nor Alt+O may be reported in between.
  for (std::size_t split = 1; split < key_case.bytes.size(); ++split) {
    EXPECT_EQ(decode_split(decoder, key_case.bytes, split), expected) << "split at " << split;
  }
}

// Cursor keys are listed in both application and normal form, since a terminal sends either
// depending on its mode, and both must give the same entry. In "\033[1;5D" the 5 means Ctrl and
// the D means Left, giving 0x73. Combinations without a code of their own fall back: Shift+Up
// gives plain Up, parameter 6 (Ctrl+Shift) gives Ctrl, and 7 (Ctrl+Alt) gives Alt.
const KeyCase xterm_keys[] = {
    {"xterm-256color", "Up (application)", "\033OA", extended(0x48)},
    {"xterm-256color", "Up (normal)", "\033[A", extended(0x48)},
    {"xterm-256color", "Down", "\033OB", extended(0x50)},
    {"xterm-256color", "Left", "\033OD", extended(0x4B)},
    {"xterm-256color", "Right (normal)", "\033[C", extended(0x4D)},
    {"xterm-256color", "Home (application)", "\033OH", extended(0x47)},
    {"xterm-256color", "Home (normal)", "\033[H", extended(0x47)},
    {"xterm-256color", "End (normal)", "\033[F", extended(0x4F)},
    {"xterm-256color", "PgUp", "\033[5~", extended(0x49)},
    {"xterm-256color", "PgDn", "\033[6~", extended(0x51)},
    {"xterm-256color", "Ins", "\033[2~", extended(0x52)},
    {"xterm-256color", "Del", "\033[3~", extended(0x53)},
    {"xterm-256color", "Ctrl+Left", "\033[1;5D", extended(0x73)},
    {"xterm-256color", "Ctrl+Right", "\033[1;5C", extended(0x74)},
    {"xterm-256color", "Ctrl+End", "\033[1;5F", extended(0x75)},
    {"xterm-256color", "Ctrl+PgDn", "\033[6;5~", extended(0x76)},
    {"xterm-256color", "Ctrl+Home", "\033[1;5H", extended(0x77)},
    {"xterm-256color", "Ctrl+PgUp", "\033[5;5~", extended(0x84)},
    {"xterm-256color", "Ctrl+Up", "\033[1;5A", extended(0x8D)},
    {"xterm-256color", "Shift+Up is Up", "\033[1;2A", extended(0x48)},
    {"xterm-256color", "Alt+Left", "\033[1;3D", extended(0x9B)},
    {"xterm-256color", "F1", "\033OP", extended(0x3B)},
    {"xterm-256color", "F4", "\033OS", extended(0x3E)},
    {"xterm-256color", "F5", "\033[15~", extended(0x3F)},
    {"xterm-256color", "F10", "\033[21~", extended(0x44)},
    {"xterm-256color", "F11", "\033[23~", extended(0x85)},
    {"xterm-256color", "F12", "\033[24~", extended(0x86)},
    {"xterm-256color", "Shift+F1", "\033[1;2P", extended(0x54)},
    {"xterm-256color", "Shift+F5", "\033[15;2~", extended(0x58)},
    {"xterm-256color", "Ctrl+F10", "\033[21;5~", extended(0x67)},
    {"xterm-256color", "Alt+F2", "\033[1;3Q", extended(0x69)},
    {"xterm-256color", "Alt+F10", "\033[21;3~", extended(0x71)},
    {"xterm-256color", "Shift+F11", "\033[23;2~", extended(0x87)},
    {"xterm-256color", "Shift+F12", "\033[24;2~", extended(0x88)},
    {"xterm-256color", "Ctrl+F11", "\033[23;5~", extended(0x89)},
    {"xterm-256color", "Ctrl+F12", "\033[24;5~", extended(0x8A)},
    {"xterm-256color", "Alt+F11", "\033[23;3~", extended(0x8B)},
    {"xterm-256color", "Alt+F12", "\033[24;3~", extended(0x8C)},
    {"xterm-256color", "Ctrl+Shift+F1 is Ctrl+F1", "\033[1;6P", extended(0x5E)},
    {"xterm-256color", "Ctrl+Alt+F1 is Alt+F1", "\033[1;7P", extended(0x68)},
    {"xterm-256color", "Shift+Tab", "\033[Z", extended(0x0F)},
    {"xterm-256color", "Backspace (DEL)", "\x7f", typed(8, 0x0E)},
    {"xterm-256color", "keypad Enter", "\033OM", typed(13, 0x1C)},
};

// Home and End use the numbered form when plain but the letter form with a modifier, so the
// modified sequences cannot be derived by adding a parameter to the plain ones.
const KeyCase tmux_keys[] = {
    {"tmux-256color", "Home", "\033[1~", extended(0x47)},
    {"tmux-256color", "End", "\033[4~", extended(0x4F)},
    {"tmux-256color", "Ctrl+Home", "\033[1;5H", extended(0x77)},
    {"tmux-256color", "Ctrl+End", "\033[1;5F", extended(0x75)},
    {"tmux-256color", "Up (application)", "\033OA", extended(0x48)},
    {"tmux-256color", "Up (normal)", "\033[A", extended(0x48)},
    {"tmux-256color", "Ctrl+Left", "\033[1;5D", extended(0x73)},
    {"tmux-256color", "Ctrl+PgUp", "\033[5;5~", extended(0x84)},
    {"tmux-256color", "F1", "\033OP", extended(0x3B)},
    {"tmux-256color", "Ctrl+F1", "\033[1;5P", extended(0x5E)},
    {"tmux-256color", "Alt+F9", "\033[20;3~", extended(0x70)},
    {"tmux-256color", "Shift+Tab", "\033[Z", extended(0x0F)},
    {"tmux-256color", "Backspace (DEL)", "\x7f", typed(8, 0x0E)},
};

// Two entries here depend on the table being tried before the general rules. In "\033[[A" the
// second bracket could by itself end a sequence and leave a stray A, and "\033\t" would otherwise
// be Esc followed by another key. The console numbers shifted function keys onwards from 12, so
// its key 13 is Shift+F1, 0x54.
const KeyCase linux_keys[] = {
    {"linux", "Up (normal)", "\033[A", extended(0x48)},
    {"linux", "Up (application)", "\033OA", extended(0x48)},
    {"linux", "Left", "\033[D", extended(0x4B)},
    {"linux", "Home", "\033[1~", extended(0x47)},
    {"linux", "End", "\033[4~", extended(0x4F)},
    {"linux", "PgDn", "\033[6~", extended(0x51)},
    {"linux", "Del", "\033[3~", extended(0x53)},
    {"linux", "F1", "\033[[A", extended(0x3B)},
    {"linux", "F5", "\033[[E", extended(0x3F)},
    {"linux", "F6", "\033[17~", extended(0x40)},
    {"linux", "F12", "\033[24~", extended(0x86)},
    {"linux", "function key 13 is Shift+F1", "\033[25~", extended(0x54)},
    {"linux", "Shift+Tab", "\033\t", extended(0x0F)},
    {"linux", "Backspace (DEL)", "\x7f", typed(8, 0x0E)},
};

// The prefixes keep the three runs apart in the test names, so one terminal's cases can be
// selected with a filter.
INSTANTIATE_TEST_SUITE_P(Xterm, TerminalKeys, testing::ValuesIn(xterm_keys));
INSTANTIATE_TEST_SUITE_P(Tmux, TerminalKeys, testing::ValuesIn(tmux_keys));
INSTANTIATE_TEST_SUITE_P(LinuxConsole, TerminalKeys, testing::ValuesIn(linux_keys));

// Ordinary bytes, known sequences and an unknown one stand back to back, so an error in finding
// any sequence's end shows up in its neighbours. "\033[99x" is dropped whole, which is why z is
// followed directly by q.
TEST(TerminalKeyStream, DecodesTheSameWhereverTheReadsSplitIt) {
  KeyDecoder decoder(capabilities_of("xterm-256color").key_sequences);
  const std::string stream = "a\033OA\033[1;5Cb\x7f\r\033[15;2~z\033[99xq";
  const std::vector<KeyEntry> expected{
      typed('a', 0x1E), extended(0x48), extended(0x74),   typed('b', 0x30), typed(8, 0x0E),
      typed(13, 0x1C),  extended(0x58), typed('z', 0x2C), typed('q', 0x10),
  };
  EXPECT_EQ(decode(decoder, stream), expected);
  for (std::size_t split = 1; split < stream.size(); ++split) {
    EXPECT_EQ(decode_split(decoder, stream, split), expected) << "split at " << split;
  }
  std::vector<KeyEntry> byte_by_byte;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    // The time rises by one millisecond a byte, so the gap after any Esc stays well within the
    // hold time even though every byte is a read of its own.
    append(byte_by_byte, decoder.feed(stream.substr(i, 1), start + std::chrono::milliseconds(i)));
  }
  append(byte_by_byte, decoder.flush(start + long_after));
  EXPECT_EQ(byte_by_byte, expected);
}

TEST(TerminalCapabilities, UnknownTerminalGetsAnsiDefaults) {
  const TerminalCapabilities capabilities = load_terminal_capabilities("formwright-no-such-term");
  EXPECT_FALSE(capabilities.known);
  // Row and column are counted from 0 by the caller and from 1 in the sequence, so (24, 79), the
  // last cell of a 25 by 80 screen, becomes 25;80.
  EXPECT_EQ(capabilities.cursor_address(0, 0), "\033[1;1H");
  EXPECT_EQ(capabilities.cursor_address(24, 79), "\033[25;80H");
  EXPECT_EQ(capabilities.set_cursor_style(4), "\033[4 q");
  EXPECT_EQ(capabilities.colours, 8);
  KeyDecoder decoder(capabilities.key_sequences);
  // The defaults accept Up in both its normal and application forms, then F1, Ctrl+Left, F12,
  // Shift+Tab and DEL as Backspace. All arrive in one string, so each must end exactly where the
  // next begins.
  const std::vector<KeyEntry> expected{extended(0x48), extended(0x48), extended(0x3B),
                                       extended(0x73), extended(0x86), extended(0x0F),
                                       typed(8, 0x0E)};
  EXPECT_EQ(decode(decoder, "\033[A\033OA\033OP\033[1;5D\033[24~\033[Z\x7f"), expected);
}

TEST(TerminalCapabilities, KnownTerminalsDrawWithTheirOwnSequences) {
  const TerminalCapabilities& xterm = capabilities_of("xterm-256color");
  EXPECT_EQ(xterm.term_name, "xterm-256color");
  // Here too the arguments count from 0: row 4, column 9 is sent as 5;10.
  EXPECT_EQ(xterm.cursor_address(4, 9), "\033[5;10H");
  EXPECT_EQ(xterm.set_cursor_style(4), "\033[4 q");
  EXPECT_EQ(xterm.reset_cursor_style, "\033[2 q");
  EXPECT_EQ(xterm.cursor_invisible, "\033[?25l");
  EXPECT_EQ(xterm.colours, 256);
  EXPECT_TRUE(xterm.blink);

  // The console has no cursor styles of this kind and eight colours.
  const TerminalCapabilities& console = capabilities_of("linux");
  // This separates the console's own eight colours from the same number in the defaults for an
  // unknown terminal.
  EXPECT_TRUE(console.known);
  EXPECT_EQ(console.set_cursor_style(4), "");
  EXPECT_EQ(console.colours, 8);
}

TEST(TerminalCapabilities, EmptyNameMeansTheTermVariable) {
  // This must precede the load, and the last argument replaces a value already set. TERM stays
  // changed for the rest of the process, so the other tests name their terminal explicitly.
  setenv("TERM", "linux", 1);
  const TerminalCapabilities capabilities = load_terminal_capabilities("");
  EXPECT_EQ(capabilities.term_name, "linux");
  EXPECT_TRUE(capabilities.known);
}

TEST(TerminalCapabilities, DirectColourFromTheColourTermVariable) {
  // The developer's own shell may have this variable set, so it is cleared before checking the
  // case without it.
  unsetenv("COLORTERM");
  EXPECT_FALSE(load_terminal_capabilities("xterm-256color").direct_colour);
  for (const char* value : {"truecolor", "24bit"}) {
    setenv("COLORTERM", value, 1);
    // The entry is loaded afresh each time: capabilities_of would return the one kept from its
    // first load and miss the change of variable.
    EXPECT_TRUE(load_terminal_capabilities("xterm-256color").direct_colour) << value;
  }
  // Cleared again so that terminals loaded by later tests in the same process do not pick up
  // direct colour.
  unsetenv("COLORTERM");
}

}  // namespace
}  // namespace formwright
