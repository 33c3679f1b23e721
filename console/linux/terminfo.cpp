#include "console/linux/terminfo.h"

#include <curses.h>
#include <term.h>

// The terminfo header names its capabilities by macros; these clash with the
// fields of TerminalCapabilities, which ask for the capabilities by name.
#undef bell
#undef cursor_address
#undef cursor_invisible
#undef cursor_normal
#undef keypad_local

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"

namespace formwright {
namespace {

// Where the capabilities come from: the terminal's terminfo entry, or what an
// ANSI terminal understands when the database has no entry for it.
class CapabilitySource {
 public:
  explicit CapabilitySource(bool known) : known_(known) {}

  std::string string(const char* name, const char* ansi_default) const {
    if (!known_) return ansi_default == nullptr ? std::string() : ansi_default;
    const char* value = tigetstr(name);
    // tigetstr gives (char*)-1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
  }
  int number(const char* name, int ansi_default) const {
    return known_ ? std::max(tigetnum(name), 0) : ansi_default;
  }
  bool flag(const char* name) const { return known_ && tigetflag(name) > 0; }

 private:
  bool known_;
};

// Fills a capability's parameters; an unusable capability sends nothing.
template <typename... Parameters>
std::string with_parameters(const std::string& capability, Parameters... parameters) {
  if (capability.empty()) return {};
  const char* filled = tiparm(capability.c_str(), parameters...);
  return filled == nullptr ? std::string() : filled;
}

constexpr ExtendedKey function_keys[] = {
    ExtendedKey::f1, ExtendedKey::f2,  ExtendedKey::f3,  ExtendedKey::f4,
    ExtendedKey::f5, ExtendedKey::f6,  ExtendedKey::f7,  ExtendedKey::f8,
    ExtendedKey::f9, ExtendedKey::f10, ExtendedKey::f11, ExtendedKey::f12,
};
constexpr const char* function_key_defaults[] = {
    "\033OP",   "\033OQ",   "\033OR",   "\033OS",   "\033[15~", "\033[17~",
    "\033[18~", "\033[19~", "\033[20~", "\033[21~", "\033[23~", "\033[24~",
};

struct EditingKeyCapability {
  const char* name;
  ExtendedKey key;
  const char* ansi_default;
};
constexpr EditingKeyCapability editing_keys[] = {
    {"kcuu1", ExtendedKey::up, "\033[A"},
    {"kcud1", ExtendedKey::down, "\033[B"},
    {"kcub1", ExtendedKey::left, "\033[D"},
    {"kcuf1", ExtendedKey::right, "\033[C"},
    {"khome", ExtendedKey::home, "\033[H"},
    {"kend", ExtendedKey::end, "\033[F"},
    {"kpp", ExtendedKey::page_up, "\033[5~"},
    {"knp", ExtendedKey::page_down, "\033[6~"},
    {"kich1", ExtendedKey::insert, "\033[2~"},
    {"kdch1", ExtendedKey::del, "\033[3~"},
    // The corners of the keypad are Home, PgUp, End and PgDn, as on a PC.
    {"ka1", ExtendedKey::home, nullptr},
    {"ka3", ExtendedKey::page_up, nullptr},
    {"kc1", ExtendedKey::end, nullptr},
    {"kc3", ExtendedKey::page_down, nullptr},
};

// The stems of the capabilities of editing keys with modifiers: k<stem> is the
// key with Shift, k<stem><parameter> with the modifiers of the xterm parameter.
struct ModifiedKeyStem {
  const char* stem;
  ExtendedKey key;
};
constexpr ModifiedKeyStem modified_key_stems[] = {
    {"UP", ExtendedKey::up},       {"DN", ExtendedKey::down},       {"LFT", ExtendedKey::left},
    {"RIT", ExtendedKey::right},   {"HOM", ExtendedKey::home},      {"END", ExtendedKey::end},
    {"PRV", ExtendedKey::page_up}, {"NXT", ExtendedKey::page_down}, {"IC", ExtendedKey::insert},
    {"DC", ExtendedKey::del},
};

constexpr int first_modifier_parameter = 2;
constexpr int last_modifier_parameter = 8;

// Function keys 13 to 63 of terminfo are F1 to F12 with, by twelves, Shift,
// Ctrl, Ctrl+Shift, Alt and Alt+Shift: these are their xterm parameters.
constexpr int function_key_group_parameters[] = {2, 5, 6, 3, 4};

// The forms xterm gives a key with modifiers, CSI n;m ~ and CSI 1;m X, and
// for a cursor key both its normal (CSI X) and its application (SS3 X) form.
void add_xterm_forms(const std::string& plain, ExtendedKey key, KeySequences& sequences) {
  const std::string_view bytes = plain;
  const bool control_sequence = bytes.size() >= 3 && bytes.starts_with("\033[");
  if (control_sequence && bytes.ends_with('~') &&
      std::all_of(bytes.begin() + 2, bytes.end() - 1,
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const std::string number(bytes.substr(2, bytes.size() - 3));
    for (int parameter = first_modifier_parameter; parameter <= last_modifier_parameter;
         ++parameter) {
      sequences.emplace_back("\033[" + number + ";" + std::to_string(parameter) + "~",
                             extended_key_entry(key, modifier_of_parameter(parameter)));
    }
    return;
  }
  const bool single_letter = bytes.size() == 3 && bytes[0] == '\033' &&
                             (bytes[1] == '[' || bytes[1] == 'O') && bytes[2] >= 'A' &&
                             bytes[2] <= 'Z';
  if (!single_letter) return;
  const char letter = bytes[2];
  for (int parameter = first_modifier_parameter; parameter <= last_modifier_parameter;
       ++parameter) {
    sequences.emplace_back("\033[1;" + std::to_string(parameter) + letter,
                           extended_key_entry(key, modifier_of_parameter(parameter)));
  }
  if (std::string_view("ABCDHF").find(letter) != std::string_view::npos) {
    sequences.emplace_back(std::string("\033") + (bytes[1] == '[' ? 'O' : '[') + letter,
                           extended_key_entry(key, KeyModifier::none));
  }
}

KeySequences key_sequences_of(const CapabilitySource& source) {
  // The terminal's own sequences come first: where a derived form is the same
  // sequence, the terminal's meaning counts.
  KeySequences sequences;
  std::vector<std::pair<std::string, ExtendedKey>> plain_keys;
  auto add_plain = [&](const std::string& bytes, ExtendedKey key) {
    if (bytes.empty()) return;
    sequences.emplace_back(bytes, extended_key_entry(key, KeyModifier::none));
    plain_keys.emplace_back(bytes, key);
  };
  for (const EditingKeyCapability& capability : editing_keys) {
    add_plain(source.string(capability.name, capability.ansi_default), capability.key);
  }
  for (std::size_t i = 0; i < std::size(function_keys); ++i) {
    const std::string name = "kf" + std::to_string(i + 1);
    add_plain(source.string(name.c_str(), function_key_defaults[i]), function_keys[i]);
  }

  auto add_modified = [&](const std::string& name, ExtendedKey key, int parameter) {
    const std::string bytes = source.string(name.c_str(), nullptr);
    if (!bytes.empty()) {
      sequences.emplace_back(bytes, extended_key_entry(key, modifier_of_parameter(parameter)));
    }
  };
  for (std::size_t group = 0; group < std::size(function_key_group_parameters); ++group) {
    for (std::size_t i = 0; i < std::size(function_keys); ++i) {
      const std::size_t number = 13 + group * std::size(function_keys) + i;
      add_modified("kf" + std::to_string(number), function_keys[i],
                   function_key_group_parameters[group]);
    }
  }
  for (const ModifiedKeyStem& stem : modified_key_stems) {
    add_modified(std::string("k") + stem.stem, stem.key, first_modifier_parameter);
    for (int parameter = first_modifier_parameter + 1; parameter <= last_modifier_parameter;
         ++parameter) {
      add_modified(std::string("k") + stem.stem + std::to_string(parameter), stem.key, parameter);
    }
  }

  auto add_key = [&](const char* name, const char* ansi_default, KeyEntry entry) {
    const std::string bytes = source.string(name, ansi_default);
    if (!bytes.empty()) sequences.emplace_back(bytes, entry);
  };
  add_key("kcbt", "\033[Z", shift_tab_key);
  add_key("kent", "\033OM", enter_key);
  // The key the terminal calls Backspace, usually DEL: a PC's Backspace is 8.
  add_key("kbs", "\x7f", backspace_key);

  for (const auto& [bytes, key] : plain_keys) add_xterm_forms(bytes, key, sequences);
  return sequences;
}

bool colour_variable_says_direct() {
  const char* colour_term = std::getenv("COLORTERM");
  if (colour_term == nullptr) return false;
  const std::string_view value = colour_term;
  return value == "truecolor" || value == "24bit";
}

}  // namespace

TerminalCapabilities load_terminal_capabilities(const std::string& term_name) {
  TerminalCapabilities capabilities;
  capabilities.term_name = term_name;
  if (capabilities.term_name.empty()) {
    const char* term = std::getenv("TERM");
    if (term != nullptr) capabilities.term_name = term;
  }

  // The descriptor only serves ncurses' own screen handling, which is not
  // used: -1 keeps it away from the terminal. The error result keeps
  // setupterm from printing and exiting when there is no entry; a generic
  // entry (error result 0) is too thin to draw with.
  int result = 0;
  const bool known = !capabilities.term_name.empty() &&
                     setupterm(capabilities.term_name.c_str(), -1, &result) == OK && result == 1;
  capabilities.known = known;
  const CapabilitySource source(known);

  const std::string cursor_address = source.string("cup", "\033[%i%p1%d;%p2%dH");
  capabilities.cursor_address = [cursor_address](int row, int column) {
    return with_parameters(cursor_address, row, column);
  };
  capabilities.exit_attributes = source.string("sgr0", "\033[0m");
  capabilities.cursor_invisible = source.string("civis", "\033[?25l");
  capabilities.cursor_normal = source.string("cnorm", "\033[?25h");
  capabilities.bell = source.string("bel", "\a");
  capabilities.keypad_transmit = source.string("smkx", nullptr);
  capabilities.keypad_local = source.string("rmkx", nullptr);
  const std::string set_cursor_style = source.string("Ss", "\033[%p1%d q");
  capabilities.set_cursor_style = [set_cursor_style](int style) {
    return with_parameters(set_cursor_style, style);
  };
  capabilities.reset_cursor_style = source.string("Se", "\033[0 q");
  capabilities.colours = source.number("colors", 8);
  capabilities.direct_colour =
      source.flag("RGB") || source.number("RGB", 0) > 0 || colour_variable_says_direct();
  capabilities.blink = !source.string("blink", "\033[5m").empty();
  capabilities.key_sequences = key_sequences_of(source);

  // Everything is copied out; the parameters are filled later without the entry.
  if (known) del_curterm(cur_term);
  return capabilities;
}

}  // namespace formwright
