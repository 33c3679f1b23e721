// What the renderer sends to the terminal for each screen change, beside
// the least that the same change needs: the changed cells' characters and
// the cursor moves (attributes not counted). The terminal screen makes one
// write call for each present that has anything to send, so the write
// calls of a change are the presents that sent bytes.
//
// The changes: the title screen drawn on a terminal whose content is not
// known, the file-name question after it, one typed character in the line
// editor, and one scroll of the title screen's text area with a line shown
// at its bottom.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/linux/terminfo.h"
#include "console/renderer.h"
#include "console/text_screen.h"
#include "datafile/linux/linux_host_files.h"
#include "errors/program_end.h"
#include "main/program.h"

namespace formwright {
namespace {

constexpr const char* terminal_name = "xterm-256color";

std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>(row * screen_columns + column);
}

std::size_t glyph_size(const Cell& cell) { return cp437_glyph(cell.character).size(); }

struct Change {
  std::size_t bytes = 0;
  int write_calls = 0;
  std::size_t least_bytes = 0;
};

// The least bytes that bring a terminal showing `before` (cursor at
// `cursor`, or unknown) to `after`: every changed cell's glyph, and between
// two of them either a cursor address or the glyphs of the cells in
// between, whichever is shorter; then the move to the picture's cursor.
std::size_t least_bytes_for(const CellGrid& before, const ScreenPicture& after,
                            std::optional<TerminalPosition>& cursor,
                            const TerminalCapabilities& capabilities) {
  std::size_t total = 0;
  const auto move = [&](TerminalPosition to) {
    if (cursor == to) return;
    std::size_t cost = capabilities.cursor_address(to.row, to.column).size();
    if (cursor && cursor->row == to.row && cursor->column < to.column) {
      std::size_t glyphs = 0;
      for (int column = cursor->column; column < to.column; ++column) {
        glyphs += glyph_size(after.cells[cell_index(to.row, column)]);
      }
      cost = std::min(cost, glyphs);
    }
    total += cost;
    cursor = to;
  };
  for (int row = 0; row < screen_rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      const std::size_t index = cell_index(row, column);
      const Cell& cell = after.cells[index];
      if (!cell.written || (before[index].written && before[index] == cell)) continue;
      move({row, column});
      total += glyph_size(cell);
      if (column + 1 < screen_columns) {
        cursor = TerminalPosition{row, column + 1};
      } else {
        cursor.reset();
      }
    }
  }
  move({after.cursor_row - 1, after.cursor_column - 1});
  return total;
}

// A screen device that renders as the terminal screen does, and keeps the
// figures of every present.
class MeasuredTerminal : public ScreenDevice {
 public:
  explicit MeasuredTerminal(const TerminalCapabilities& capabilities)
      : capabilities_(capabilities) {}

  void present(const ScreenPicture& picture) override {
    Change change;
    change.least_bytes = least_bytes_for(shown_, picture, least_cursor_, capabilities_);
    const std::string bytes = render(view_, picture, TerminalSize{}, capabilities_);
    change.bytes = bytes.size();
    change.write_calls = bytes.empty() ? 0 : 1;
    shown_ = picture.cells;
    changes.push_back(change);
  }
  void beep() override {}

  std::vector<Change> changes;

 private:
  const TerminalCapabilities& capabilities_;
  TerminalView view_;
  CellGrid shown_{};
  std::optional<TerminalPosition> least_cursor_;
};

// Keys one at a time; when they are used up the run ends.
class KeysThenEnd : public KeyboardDevice {
 public:
  explicit KeysThenEnd(std::string keys) : keys_(std::move(keys)) {}
  Fetch fetch(KeyQueue& queue, std::optional<std::chrono::milliseconds>) override {
    if (next_ == keys_.size()) throw ProgramEnd{};
    queue.push_back({static_cast<std::uint8_t>(keys_[next_++]), 0});
    return Fetch::keys;
  }
  void discard_type_ahead() override {}
  bool is_console() const override { return true; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

class NoPrinter : public PrinterDevice {
 public:
  void open() override {}
  bool is_open() const override { return true; }
  void write_byte(std::uint8_t) override {}
  void close() override {}
};

void print_change(const char* name, const Change& change) {
  const double ratio = change.least_bytes == 0 ? 0.0
                                               : static_cast<double>(change.bytes) /
                                                     static_cast<double>(change.least_bytes);
  std::printf("%-26s %6zu bytes %2d write call%s   least %6zu bytes   ratio %5.2f\n", name,
              change.bytes, change.write_calls, change.write_calls == 1 ? " " : "s",
              change.least_bytes, ratio);
}

// The title, a key, the file-name question, one typed character.
std::vector<Change> program_changes(const TerminalCapabilities& capabilities) {
  MeasuredTerminal terminal(capabilities);
  KeysThenEnd keys(" p");
  NoPrinter printer;
  LinuxHostFiles files;
  Program program({terminal, keys, printer, files},
                  {"A. N. Author", "Formwright", "1 Main Street", "Springfield"});
  program.run();
  return terminal.changes;
}

// The title screen's text area full of lines, then one more line at its bottom.
Change scroll_change(const TerminalCapabilities& capabilities) {
  MeasuredTerminal terminal(capabilities);
  TextScreen screen(terminal);
  screen.clear_text_area(TextScreen::clear_mode_2);
  screen.set_text_area(6, 19);
  for (int line = 1; line <= 13; ++line) {
    screen.show_line("Line " + std::to_string(line) + " of the text area, as the program shows it");
  }
  screen.show("Do you wish to input another? (Y/N)? x");
  screen.present();
  screen.show_line("");
  screen.show("Invalid response");
  screen.present();
  return terminal.changes.back();
}

}  // namespace
}  // namespace formwright

int main() {
  using namespace formwright;
  const TerminalCapabilities capabilities = load_terminal_capabilities(terminal_name);
  std::printf("terminal %s%s\n", terminal_name, capabilities.known ? "" : " (not in terminfo)");
  const std::vector<Change> changes = program_changes(capabilities);
  if (changes.size() < 3) {
    std::fprintf(stderr, "the program presented %zu times, not 3\n", changes.size());
    return 1;
  }
  print_change("title screen", changes[0]);
  print_change("file-name question", changes[1]);
  print_change("one typed character", changes[2]);
  print_change("scroll of the text area", scroll_change(capabilities));
  return 0;
}
