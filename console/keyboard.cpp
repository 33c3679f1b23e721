#include "console/keyboard.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ratio>
#include <thread>
#include <utility>
#include <vector>

#include "errors/failure.h"
#include "errors/program_end.h"

namespace formwright {

namespace {

constexpr std::size_t longest_line = 255;
// Keys already waiting are placed into the line at most this many at once.
constexpr std::size_t largest_group = 16;
constexpr std::size_t tab_width = 8;
constexpr int wrap_pending_column = screen_columns + 1;

constexpr KeyEntry break_entry{0, 0};

// Character codes of the keys the line editor acts on.
namespace code {
constexpr std::uint8_t ctrl_b = 2;
constexpr std::uint8_t ctrl_c = 3;
constexpr std::uint8_t ctrl_e = 5;
constexpr std::uint8_t ctrl_f = 6;
constexpr std::uint8_t ctrl_g = 7;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t ctrl_j = 10;
constexpr std::uint8_t ctrl_k = 11;
constexpr std::uint8_t ctrl_l = 12;
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t ctrl_n = 14;
constexpr std::uint8_t ctrl_r = 18;
constexpr std::uint8_t ctrl_t = 20;
constexpr std::uint8_t ctrl_u = 21;
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t ctrl_backslash = 28;
constexpr std::uint8_t ctrl_right_bracket = 29;
constexpr std::uint8_t ctrl_6 = 30;
constexpr std::uint8_t ctrl_minus = 31;
// What an enhanced keyboard gives for its separate cursor keys.
constexpr std::uint8_t enhanced_prefix = 0xE0;
constexpr std::uint8_t enhanced_prefix_alternative = 0xF0;
}  // namespace code

// Scan codes of the extended keys.
namespace scan {
constexpr std::uint8_t ctrl_2 = 0x03;
constexpr std::uint8_t shift_tab = 0x0F;
constexpr std::uint8_t home = 0x47;
constexpr std::uint8_t up = 0x48;
constexpr std::uint8_t page_up = 0x49;
constexpr std::uint8_t left = 0x4B;
constexpr std::uint8_t right = 0x4D;
constexpr std::uint8_t end = 0x4F;
constexpr std::uint8_t down = 0x50;
constexpr std::uint8_t page_down = 0x51;
constexpr std::uint8_t insert = 0x52;
constexpr std::uint8_t del = 0x53;
constexpr std::uint8_t ctrl_print_screen = 0x72;
constexpr std::uint8_t ctrl_left = 0x73;
constexpr std::uint8_t ctrl_right = 0x74;
constexpr std::uint8_t ctrl_end = 0x75;
constexpr std::uint8_t ctrl_page_down = 0x76;
constexpr std::uint8_t ctrl_home = 0x77;
constexpr std::uint8_t ctrl_page_up = 0x84;
}  // namespace scan

bool in(std::uint8_t value, std::uint8_t first, std::uint8_t last) {
  return value >= first && value <= last;
}

bool is_alt_letter(std::uint8_t scan_code) {
  return in(scan_code, 0x10, 0x19) || in(scan_code, 0x1E, 0x26) || in(scan_code, 0x2C, 0x32);
}

// F11 and F12 with Shift, Ctrl or Alt.
bool is_shifted_f11_f12(std::uint8_t scan_code) { return in(scan_code, 0x87, 0x8C); }

bool is_extended_key(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::home:
    case scan::up:
    case scan::page_up:
    case scan::left:
    case scan::right:
    case scan::end:
    case scan::down:
    case scan::page_down:
    case scan::insert:
    case scan::del:
    case scan::ctrl_page_up:
    case scan::ctrl_2:
    case scan::shift_tab:
    case scan::ctrl_print_screen:
      return true;
    default:
      return in(scan_code, 0x3B, 0x44)      // F1 to F10
             || in(scan_code, 0x54, 0x71)   // F1 to F10 with Shift, Ctrl or Alt
             || in(scan_code, 0x85, 0x8C)   // F11, F12, and with Shift, Ctrl or Alt
             || is_alt_letter(scan_code)    //
             || in(scan_code, 0x78, 0x83)   // Alt with 1 to 9, 0, minus, equals
             || in(scan_code, 0x73, 0x77);  // Ctrl with Left, Right, End, PgDn, Home
  }
}

// The key value of one queue entry; empty for an entry that poll a key discards.
std::string key_value(KeyEntry entry) {
  const bool extended = entry.character == 0 || entry.character == code::enhanced_prefix ||
                        entry.character == code::enhanced_prefix_alternative;
  if (extended && is_extended_key(entry.scan)) return {'\0', static_cast<char>(entry.scan)};
  if (entry.character != 0) return std::string(1, static_cast<char>(entry.character));
  return {};
}

enum class Action {
  add,
  enter,
  backspace,
  del,
  erase_line,
  erase_to_end,
  home,
  end,
  left,
  right,
  word_left,
  word_right,
  switch_mode,
  tab,
  switch_function_key_row,
  break_program,
  switch_printer_echo,
  nothing,  // Ctrl+J: no effect but that insert mode ends
  ignore,
  refuse,
};

Action action_of_extended_key(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::home:
      return Action::home;
    case scan::end:
      return Action::end;
    case scan::left:
      return Action::left;
    case scan::right:
      return Action::right;
    case scan::ctrl_left:
      return Action::word_left;
    case scan::ctrl_right:
      return Action::word_right;
    case scan::ctrl_end:
      return Action::erase_to_end;
    case scan::insert:
      return Action::switch_mode;
    case scan::del:
      return Action::del;
    case scan::ctrl_print_screen:
      return Action::switch_printer_echo;
    case scan::up:
    case scan::down:
    case scan::ctrl_home:
    case scan::ctrl_page_down:
      return Action::refuse;
    default:
      // The function keys, PgUp, PgDn, Shift+Tab, Ctrl+PgUp, Ctrl+2 and Alt
      // with the keys of the number row are ignored.
      return is_alt_letter(scan_code) || is_shifted_f11_f12(scan_code) ? Action::refuse
                                                                       : Action::ignore;
  }
}

Action action_of(const std::string& key) {
  if (key.size() == 2) return action_of_extended_key(static_cast<std::uint8_t>(key[1]));
  switch (static_cast<std::uint8_t>(key[0])) {
    case code::enter:
      return Action::enter;
    case code::backspace:
      return Action::backspace;
    case code::escape:
    case code::ctrl_u:
      return Action::erase_line;
    case code::ctrl_e:
      return Action::erase_to_end;
    case code::ctrl_k:
      return Action::home;
    case code::ctrl_n:
      return Action::end;
    case code::ctrl_right_bracket:
      return Action::left;
    case code::ctrl_backslash:
      return Action::right;
    case code::ctrl_b:
      return Action::word_left;
    case code::ctrl_f:
      return Action::word_right;
    case code::ctrl_r:
      return Action::switch_mode;
    case code::tab:
      return Action::tab;
    case code::ctrl_t:
      return Action::switch_function_key_row;
    case code::ctrl_c:
      return Action::break_program;
    case code::ctrl_j:
      return Action::nothing;
    case code::ctrl_g:
    case code::ctrl_l:
    case code::ctrl_6:
    case code::ctrl_minus:
      return Action::refuse;
    default:
      return Action::add;
  }
}

bool ends_insert_mode(Action action) {
  switch (action) {
    case Action::enter:
    case Action::erase_line:
    case Action::erase_to_end:
    case Action::home:
    case Action::end:
    case Action::left:
    case Action::right:
    case Action::word_left:
    case Action::word_right:
    case Action::break_program:
    case Action::nothing:
      return true;
    default:
      return false;
  }
}

bool is_word_character(char character) {
  const auto c = static_cast<unsigned char>(character);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

struct Place {
  int row;
  int column;
};

// The line, the editing position and the mode of one typed line, and its
// echo on the screen from where the editing began.
class LineEditor {
 public:
  explicit LineEditor(TextScreen& screen)
      : screen_(screen), start_{screen.cursor_row(), screen.cursor_column()} {}

  const std::string& line() const { return line_; }
  CursorShape cursor_shape() const {
    return insert_ ? CursorShape::lower_half : CursorShape::underline;
  }

  // Places characters at the editing position; a line that would grow past
  // its limit stays as it is and beeps once.
  void add(std::string_view characters) {
    const std::size_t length = insert_ ? line_.size() + characters.size()
                                       : std::max(line_.size(), position_ + characters.size());
    if (length > longest_line) {
      screen_.beep();
      return;
    }
    if (insert_) {
      line_.insert(position_, characters);
    } else {
      line_.replace(position_, characters.size(), characters);
    }
    position_ += characters.size();
    redraw();
  }

  void act(Action action) {
    if (ends_insert_mode(action)) insert_ = false;
    switch (action) {
      case Action::backspace:
        if (position_ > 0) {
          --position_;
          line_.erase(position_, 1);
        } else if (!line_.empty()) {
          line_.erase(0, 1);
        }
        break;
      case Action::del:
        if (position_ < line_.size()) line_.erase(position_, 1);
        break;
      case Action::erase_line:
        line_.clear();
        position_ = 0;
        break;
      case Action::erase_to_end:
        line_.erase(position_);
        break;
      case Action::home:
        position_ = 0;
        break;
      case Action::end:
        position_ = line_.size();
        break;
      case Action::left:
        if (position_ > 0) --position_;
        break;
      case Action::right:
        if (position_ == line_.size()) {
          add(" ");
          return;
        }
        ++position_;
        break;
      case Action::word_left:
        while (position_ > 0 && !is_word_character(line_[position_ - 1])) --position_;
        while (position_ > 0 && is_word_character(line_[position_ - 1])) --position_;
        break;
      case Action::word_right:
        while (position_ < line_.size() && is_word_character(line_[position_])) ++position_;
        while (position_ < line_.size() && !is_word_character(line_[position_])) ++position_;
        break;
      case Action::switch_mode:
        insert_ = !insert_;
        break;
      case Action::tab:
        add(std::string(tab_width - position_ % tab_width, ' '));
        return;
      case Action::switch_function_key_row:
        screen_.toggle_function_key_row();
        break;
      case Action::refuse:
        screen_.beep();
        break;
      default:
        break;
    }
    redraw();
  }

  void move_to_end() {
    position_ = line_.size();
    redraw();
  }

 private:
  // Draws the line from its start, blanks the cells it no longer covers and
  // puts the cursor at the editing position. Cells that scrolled away above
  // the text area are gone and are not drawn again.
  void redraw() {
    const std::size_t cell_count = std::max(line_.size(), shown_);
    std::size_t first = 0;
    while (first < places_.size() && places_[first].row < screen_.text_top()) ++first;
    const Place from = first < places_.size() ? places_[first] : start_;
    places_.resize(first);
    screen_.move_cursor(from.row, from.column);
    for (std::size_t i = first; i < cell_count; ++i) write(i < line_.size() ? line_[i] : ' ');
    shown_ = line_.size();
    const Place cursor = cursor_place();
    screen_.move_cursor(cursor.row, cursor.column);
  }

  void write(char character) {
    const bool scrolls =
        screen_.cursor_column() == wrap_pending_column &&
        (screen_.cursor_row() == screen_.text_bottom() || screen_.cursor_row() == screen_rows);
    if (scrolls) follow_scroll();
    screen_.write_character(static_cast<std::uint8_t>(character));
    places_.push_back({screen_.cursor_row(), screen_.cursor_column() - 1});
  }

  // What stood in the text area has moved up one row.
  void follow_scroll() {
    const auto move_up = [this](Place& place) {
      if (place.row >= screen_.text_top() && place.row <= screen_.text_bottom()) --place.row;
    };
    move_up(start_);
    for (Place& place : places_) move_up(place);
  }

  // At the end of the line the cursor stands after its last character,
  // which is the wrap pending column when that character is in the last one.
  Place cursor_place() const {
    Place place = start_;
    if (position_ < line_.size()) {
      place = places_[position_];
    } else if (position_ > 0) {
      place = {places_[position_ - 1].row, places_[position_ - 1].column + 1};
    }
    if (place.row < screen_.text_top()) place = {screen_.text_top(), 1};
    return place;
  }

  TextScreen& screen_;
  std::string line_;
  std::size_t position_ = 0;
  bool insert_ = false;
  Place start_;
  // Where each character of the echo stands, and how many cells hold the line.
  std::vector<Place> places_;
  std::size_t shown_ = 0;
};

// The cursor is visible only while the line editor waits for a key.
class CursorHiddenAtExit {
 public:
  explicit CursorHiddenAtExit(TextScreen& screen) : screen_(screen) {}
  ~CursorHiddenAtExit() { screen_.set_cursor_shape(CursorShape::hidden); }
  CursorHiddenAtExit(const CursorHiddenAtExit&) = delete;
  CursorHiddenAtExit& operator=(const CursorHiddenAtExit&) = delete;

 private:
  TextScreen& screen_;
};

bool is_blank(char character) { return character == ' ' || character == '\t'; }

// The line taken as one text item: a quoted text, or everything up to the
// end without its trailing blanks. Nothing when the line holds more than one item.
std::optional<std::string> one_text_item(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && is_blank(line[start])) ++start;
  if (start < line.size() && line[start] == '"') {
    const std::size_t closing = line.find('"', start + 1);
    if (closing == std::string_view::npos) return std::string(line.substr(start + 1));
    std::size_t after = closing + 1;
    while (after < line.size() && is_blank(line[after])) ++after;
    if (after != line.size()) return std::nullopt;
    return std::string(line.substr(start + 1, closing - start - 1));
  }
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(start);
  value.remove_suffix(value.size() - (value.find_last_not_of(' ') + 1));
  return std::string(value);
}

}  // namespace

Keyboard::Keyboard(KeyboardDevice& device, TextScreen& screen) : device_(device), screen_(screen) {}

void Keyboard::end_at_end_of_input() { throw ProgramEnd{EndKind::normal, ""}; }

std::string Keyboard::take_queued_key() {
  while (!queue_.empty()) {
    const KeyEntry entry = queue_.front();
    queue_.pop_front();
    if (std::string key = key_value(entry); !key.empty()) return key;
  }
  return {};
}

std::string Keyboard::poll_key() {
  if (std::string key = take_queued_key(); !key.empty()) return key;
  if (device_.fetch(queue_, std::chrono::milliseconds{0}) == KeyboardDevice::Fetch::end_of_input) {
    end_at_end_of_input();
  }
  return take_queued_key();
}

std::string Keyboard::wait_for_any_key() {
  screen_.present();
  for (;;) {
    if (std::string key = take_queued_key(); !key.empty()) return key;
    if (device_.fetch(queue_, std::nullopt) == KeyboardDevice::Fetch::end_of_input) {
      end_at_end_of_input();
    }
  }
}

std::optional<std::uint32_t> pause_ticks(std::uint32_t seconds) {
  constexpr std::uint32_t first_unarmed = 131072;
  if (seconds == 0 || seconds >= first_unarmed) return std::nullopt;
  const std::uint32_t rounding = seconds % 5 >= 3 ? 1 : 0;
  return 18 * seconds + seconds / 5 + rounding;
}

void Keyboard::pause(std::uint32_t seconds) {
  const std::optional<std::uint32_t> ticks = pause_ticks(seconds);
  if (!ticks) {
    // Ends at a key, or where the input is used up and no key can come.
    while (device_.fetch(queue_, std::nullopt) == KeyboardDevice::Fetch::timeout) {
    }
    return;
  }
  using tick = std::chrono::duration<std::int64_t, std::ratio<10, 182>>;
  const auto duration = std::chrono::ceil<std::chrono::milliseconds>(tick{*ticks});
  const auto deadline = std::chrono::steady_clock::now() + duration;
  // The device waits the whole time unless a key arrives; entries already
  // queued do not count, and the one that ends the pause stays queued.
  if (device_.fetch(queue_, duration) == KeyboardDevice::Fetch::end_of_input) {
    // No key can end it now; the pause still takes its time.
    std::this_thread::sleep_until(deadline);
  }
}

void Keyboard::line_end() { screen_.show_unfitted("\r"); }

std::string Keyboard::read_typed_line(std::string_view prompt) {
  for (;;) {
    screen_.show_unfitted(prompt);
    screen_.show_unfitted("? ");
    const std::string line = edit_line();
    if (std::optional<std::string> value = one_text_item(line)) return std::move(*value);
    line_end();
    screen_.show_unfitted("Redo from start");
    line_end();
  }
}

std::string Keyboard::take_queued_characters(std::string group) {
  while (group.size() < largest_group && !queue_.empty() && queue_.front() != break_entry) {
    const std::string key = key_value(queue_.front());
    if (!key.empty() && action_of(key) != Action::add) break;
    group += key;
    queue_.pop_front();
  }
  return group;
}

std::string Keyboard::edit_line() {
  LineEditor editor(screen_);
  const CursorHiddenAtExit hidden(screen_);
  for (;;) {
    if (queue_.empty()) {
      wait_in_line_editor(editor.cursor_shape());
      continue;
    }
    const KeyEntry entry = queue_.front();
    queue_.pop_front();
    const std::string key = key_value(entry);
    const Action action = entry == break_entry ? Action::break_program
                          : key.empty()        ? Action::ignore
                                               : action_of(key);
    switch (action) {
      case Action::add:
        editor.add(take_queued_characters(key));
        break;
      case Action::enter:
        if (printer_echo_ && printer_echo_target_) printer_echo_target_(editor.line());
        line_end();
        return editor.line();
      case Action::break_program:
        editor.move_to_end();
        discard_type_ahead();
        throw ProgramEnd{EndKind::after_break, "*Break*"};
      case Action::switch_printer_echo:
        toggle_printer_echo();
        break;
      default:
        editor.act(action);
        break;
    }
  }
}

void Keyboard::wait_in_line_editor(CursorShape shape) {
  if (printer_echo_request_) {
    printer_echo_request_ = false;
    toggle_printer_echo();
  }
  screen_.set_cursor_shape(shape);
  screen_.present();
  fetch_for_line_editor();
  if (pause_request_) {
    // Held until this key, which is dropped.
    pause_request_ = false;
    queue_.pop_front();
  }
}

void Keyboard::fetch_for_line_editor() {
  while (queue_.empty()) {
    if (device_.fetch(queue_, std::nullopt) == KeyboardDevice::Fetch::end_of_input) {
      raise_failure(error::input_past_end);
    }
  }
}

void Keyboard::set_printer_echo_target(std::function<void(std::string_view)> target) {
  printer_echo_target_ = std::move(target);
  if (printer_echo_) screen_.set_echo(printer_echo_target_);
}

void Keyboard::toggle_printer_echo() {
  printer_echo_ = !printer_echo_;
  screen_.set_echo(printer_echo_ ? printer_echo_target_ : nullptr);
}

void Keyboard::note_pause_request() { pause_request_ = true; }

void Keyboard::note_printer_echo_request() { printer_echo_request_ = true; }

void Keyboard::discard_type_ahead() {
  queue_.clear();
  device_.discard_type_ahead();
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 0x20);
  }
  return upper;
}

bool texts_equal(std::string_view a, std::string_view b) { return a == b; }

}  // namespace formwright
