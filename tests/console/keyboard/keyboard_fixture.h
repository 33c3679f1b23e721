#pragma once
// The keyboard over a fake key device and a text screen over a fake display.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "support/fakes.h"

namespace formwright::testing {

inline KeyEntry typed(char character) { return {static_cast<std::uint8_t>(character), 0}; }
inline KeyEntry extended(std::uint8_t scan) { return {0, scan}; }

// Keys by name, as the keyboard gives them.
namespace key {
inline const KeyEntry enter = typed('\r');
inline const KeyEntry backspace = typed('\b');
inline const KeyEntry escape = typed('\x1b');
inline const KeyEntry tab = typed('\t');
inline const KeyEntry ctrl_c = typed('\x03');
inline const KeyEntry break_key{0, 0};
inline const KeyEntry home = extended(0x47);
inline const KeyEntry up = extended(0x48);
inline const KeyEntry left = extended(0x4B);
inline const KeyEntry right = extended(0x4D);
inline const KeyEntry end = extended(0x4F);
inline const KeyEntry down = extended(0x50);
inline const KeyEntry insert = extended(0x52);
inline const KeyEntry del = extended(0x53);
inline const KeyEntry ctrl_print_screen = extended(0x72);
inline const KeyEntry ctrl_left = extended(0x73);
inline const KeyEntry ctrl_right = extended(0x74);
inline const KeyEntry ctrl_end = extended(0x75);
}  // namespace key

// Each key its own batch, as keys typed one at a time arrive.
inline std::vector<KeyEntry> keys_of(const std::string& text) {
  std::vector<KeyEntry> entries;
  for (const char c : text) entries.push_back(typed(c));
  return entries;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void type_one_by_one(const std::vector<KeyEntry>& entries) {
    for (const KeyEntry& entry : entries) keys.add({entry});
  }
  void type_one_by_one(const std::string& text) { type_one_by_one(keys_of(text)); }

  // Row text without its trailing blanks.
  std::string row(int number) const {
    std::string text = screen.row_text(number);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The timeout of the last fetch (none: waits as long as it takes).
  std::optional<std::chrono::milliseconds> last_timeout() const {
    EXPECT_TRUE(keys.last_timeout.has_value()) << "no fetch";
    return keys.last_timeout.value_or(std::nullopt);
  }
  void expect_cursor(int row_number, int column) const {
    EXPECT_EQ(screen.cursor_row(), row_number);
    EXPECT_EQ(screen.cursor_column(), column);
  }

  FakeScreenDevice screen_device;
  TextScreen screen{screen_device};
  FakeKeyboardDevice keys;
  Keyboard keyboard{keys, screen};
};

}  // namespace formwright::testing
