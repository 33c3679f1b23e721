#pragma once
// What the terminal can do, and the key sequences it sends, from the terminfo
// database. Only terminfo.cpp includes the terminfo headers: their macros
// clash with ordinary names.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/keyboard_device.h"

namespace formwright {

struct TerminalCapabilities {
  std::string term_name;
  bool known = false;  // the terminfo database has an entry for it
  // Moves the cursor to a row and column counted from 0 (cup).
  std::function<std::string(int row, int column)> cursor_address;
  std::string exit_attributes;   // sgr0
  std::string cursor_invisible;  // civis
  std::string cursor_normal;     // cnorm
  std::string bell;              // bel
  std::string keypad_transmit;   // smkx
  std::string keypad_local;      // rmkx
  // DECSCUSR: sets a cursor style (Ss, with its parameter), and the terminal's own (Se).
  std::function<std::string(int style)> set_cursor_style;
  std::string reset_cursor_style;
  int colours = 8;
  bool direct_colour = false;  // 24-bit SGR colours
  bool blink = false;
  // Every sequence a key sends, with the key queue entry it stands for.
  std::vector<std::pair<std::string, KeyEntry>> key_sequences;
};

// Loads the entry of `term_name` ($TERM when empty); an unknown terminal
// gives ANSI defaults with known = false.
TerminalCapabilities load_terminal_capabilities(const std::string& term_name);

}  // namespace formwright
