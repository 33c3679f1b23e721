// A key sequence into read a typed line: the line editor and the rule that
// takes the line as one text item. The accepted value is at most 255
// characters and is the one text item of the line that was typed; the cursor
// stays on the grid; shown text stays in the text area; only the break, the
// end of the input (error 62) or a returned value ends the read.
//
// Input: a set-up byte (text area, prompt, whether to watch the typed line
// through the printer echo), a byte for the starting column, then key
// entries as pairs of bytes (character, scan code), where a character of
//   FFh takes an editing key from a table by the scan byte,
//   FEh ends the batch of keys the device hands over at once,
//   FDh repeats the entry before it as often as the scan byte says.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "errors/failure.h"
#include "errors/program_end.h"
#include "support/fakes.h"

namespace {

using formwright::CellGrid;
using formwright::CursorShape;
using formwright::Failure;
using formwright::KeyEntry;
using formwright::ProgramEnd;
using formwright::screen_columns;
using formwright::screen_rows;
using formwright::ScreenPicture;
using formwright::TextScreen;

constexpr std::size_t longest_line = 255;
constexpr std::uint8_t print_screen_scan = 0x72;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "line editor: %s\n", what);
  std::abort();
}

// Every picture drawn has its cursor on the grid.
class CheckedScreenDevice : public formwright::testing::FakeScreenDevice {
 public:
  void present(const ScreenPicture& picture) override {
    check(picture.cursor_row >= 1 && picture.cursor_row <= screen_rows &&
              picture.cursor_column >= 1 && picture.cursor_column <= screen_columns,
          "a picture with its cursor off the grid");
    FakeScreenDevice::present(picture);
  }
};

// The keys of the line editor that a PC keyboard gives as (0, scan code),
// and Ctrl+Break.
constexpr std::array<std::uint8_t, 26> editing_scans{
    0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x84, 0x3B, 0x44, 0x85, 0x8C, 0x1E, 0x78, 0x0F, 0x03, 0x72, 0x00};

constexpr std::uint8_t editing_key = 0xFF;
constexpr std::uint8_t batch_end = 0xFE;
constexpr std::uint8_t repeat = 0xFD;
constexpr std::size_t most_repeats = 64;

bool is_printer_echo_key(KeyEntry entry) {
  const bool extended = entry.character == 0 || entry.character == 0xE0 || entry.character == 0xF0;
  return extended && entry.scan == print_screen_scan;
}

// The key batches of the input; with `keep_echo`, no key switches the printer echo.
std::deque<std::vector<KeyEntry>> key_batches(std::span<const std::uint8_t> bytes, bool keep_echo) {
  std::deque<std::vector<KeyEntry>> batches(1);
  std::optional<KeyEntry> previous;
  auto add = [&](KeyEntry entry) {
    if (keep_echo && is_printer_echo_key(entry)) entry = {'e', 0x12};
    batches.back().push_back(entry);
    previous = entry;
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint8_t character = bytes[i];
    const std::uint8_t scan = bytes[i + 1];
    if (character == editing_key) {
      add({0, editing_scans[scan % editing_scans.size()]});
    } else if (character == batch_end) {
      batches.emplace_back();
    } else if (character == repeat) {
      for (std::size_t n = 0; previous && n < scan % most_repeats; ++n) add(*previous);
    } else {
      add({character, scan});
    }
  }
  return batches;
}

// A line taken as one text item: blanks and tabs skipped; a quoted text up
// to its closing quote, after which only blanks and tabs may stand; or the
// text up to the end without its trailing blanks, when it holds no comma.
std::optional<std::string> text_item(std::string_view line) {
  const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
  line.remove_prefix(start);
  if (line.starts_with('"')) {
    const std::size_t closing = line.find('"', 1);
    if (closing == std::string_view::npos) return std::string(line.substr(1));
    if (line.find_first_not_of(" \t", closing + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(1, closing - 1));
  }
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  const std::size_t end = line.find_last_not_of(' ');
  return std::string(line.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

bool rows_same_outside(const CellGrid& before, const CellGrid& after, int top, int bottom) {
  for (int row = 1; row < screen_rows; ++row) {
    if (row >= top && row <= bottom) continue;
    for (int column = 1; column <= screen_columns; ++column) {
      const auto index = static_cast<std::size_t>((row - 1) * screen_columns + column - 1);
      if (!(before[index] == after[index])) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t setup = data[0];
  const bool program_text_area = setup & 1;
  const bool with_prompt = setup & 2;
  // The printer echo shows the typed line whole when Enter ends it.
  const bool watch_line = setup & 4;

  CheckedScreenDevice screen_device;
  TextScreen screen(screen_device);
  if (program_text_area) screen.set_text_area(6, 19);
  const int top = screen.text_top();
  const int bottom = screen.text_bottom();
  screen.move_cursor(top + (setup >> 3) % (bottom - top + 1), 1 + data[1] % screen_columns);

  formwright::testing::FakeKeyboardDevice keyboard_device;
  keyboard_device.batches = key_batches({data + 2, size - 2}, watch_line);
  formwright::Keyboard keyboard(keyboard_device, screen);
  std::vector<std::string> echoed;
  keyboard.set_printer_echo_target([&echoed](std::string_view text) { echoed.emplace_back(text); });
  if (watch_line) keyboard.note_printer_echo_request();

  const CellGrid before = screen.cells();
  std::optional<std::string> value;
  try {
    value = keyboard.read_typed_line(with_prompt ? "Do you wish to input another? (Y/N)" : "");
  } catch (const ProgramEnd& end) {
    check(end.kind == formwright::EndKind::after_break && end.standard_output == "*Break*",
          "the program ended other than by the break");
  } catch (const Failure& failure) {
    check(failure.number() == formwright::error::input_past_end, "a failure other than 62 escaped");
  }

  check(screen.cursor_row() >= 1 && screen.cursor_row() <= screen_rows &&
            screen.cursor_column() >= 1 && screen.cursor_column() <= screen_columns + 1,
        "the cursor is off the grid");
  check(screen.text_top() == top && screen.text_bottom() == bottom, "the text area moved");
  check(rows_same_outside(before, screen.cells(), top, bottom),
        "a row outside the text area changed");
  screen.present();
  check(screen_device.last_shape == CursorShape::hidden, "the cursor is visible after the line");

  if (value) {
    check(value->size() <= longest_line, "the value is longer than 255 characters");
    if (watch_line) {
      // The last line typed, then the line end after it.
      check(echoed.size() >= 2 && echoed.back() == "\r\n", "the typed line was not echoed");
      const std::string& line = echoed[echoed.size() - 2];
      check(line.size() <= longest_line, "the line is longer than 255 characters");
      check(text_item(line) == value, "the value is not the one text item of the line");
    }
  }
  return 0;
}
