// Keys from a redirected standard input, through a pipe.

#include "console/linux/stdin_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "key_test_support.h"

namespace formwright {
namespace {

using namespace key_test;
using std::chrono::milliseconds;

// The pipe is made before the keyboard that reads its end.
struct Pipe {
  // EXPECT is used because the ASSERT macros return from the function and so cannot be used in a
  // constructor.
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  int ends[2] = {-1, -1};
};

class StandardInputKeyboardTest : public testing::Test {
 protected:
  // The fixture closes both ends. This body runs before the members are destroyed, and the write
  // end may already have been closed by the test.
  ~StandardInputKeyboardTest() override {
    close(read_end_);
    close_write_end();
  }

  void write_bytes(std::string_view bytes) {
    // A failed ASSERT leaves only this helper, not the calling test. The strings written are far
    // smaller than a pipe's buffer, so the write does not wait for a reader.
    ASSERT_EQ(write(write_end_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_write_end() {
    if (write_end_ >= 0) close(write_end_);
    // Marking the end as closed makes a second call do nothing, so the destructor cannot close a
    // descriptor number that has since been reused.
    write_end_ = -1;
  }
  // Every key until the end of the input, each fetched on its own.
  std::vector<KeyEntry> keys_to_the_end() {
    std::vector<KeyEntry> keys;
    KeyQueue queue;
    // Close the write end first, as the loop ends on end_of_input and the fetches have no time
    // limit. The bound turns an end that is never reported into a failed comparison instead of an
    // endless loop.
    for (int fetches = 0; fetches < 1000; ++fetches) {
      const KeyboardDevice::Fetch result = keyboard_.fetch(queue, std::nullopt);
      if (result == KeyboardDevice::Fetch::end_of_input) break;
      EXPECT_EQ(result, KeyboardDevice::Fetch::keys);
      EXPECT_EQ(queue.size(), 1u) << "one key a fetch";
      keys.insert(keys.end(), queue.begin(), queue.end());
      queue.clear();
    }
    return keys;
  }

  // Members are initialised in the order they are declared: the pipe, then its two ends, then the
  // keyboard. Reordering them would hand the keyboard an unset descriptor.
  Pipe pipe_;
  int read_end_ = pipe_.ends[0];
  int write_end_ = pipe_.ends[1];
  StandardInputKeyboard keyboard_{read_end_};
};

// After d come "\r", "\r\n" and "\n", which make three Enters: a line feed is swallowed only
// directly after a carriage return.
TEST_F(StandardInputKeyboardTest, EveryLineEndIsOneEnter) {
  write_bytes("a\nb\rc\r\nd\r\r\n\n");
  close_write_end();
  const std::vector<KeyEntry> expected{
      typed('a', 0x1E), enter_key,        typed('b', 0x30), enter_key, typed('c', 0x2E),
      enter_key,        typed('d', 0x20), enter_key,        enter_key, enter_key,
  };
  EXPECT_EQ(keys_to_the_end(), expected);
}

TEST_F(StandardInputKeyboardTest, CarriageReturnAndLineFeedInSeparateReadsAreOneEnter) {
  KeyQueue queue;
  write_bytes("x\r");
  EXPECT_EQ(keyboard_.fetch(queue, std::nullopt), KeyboardDevice::Fetch::keys);
  // The carriage return gives its Enter at once, without waiting to see whether a line feed
  // follows. The line feed that arrives later must then be dropped, leaving only y.
  EXPECT_EQ(keyboard_.fetch(queue, std::nullopt), KeyboardDevice::Fetch::keys);
  EXPECT_EQ(keyboard_.fetch(queue, milliseconds(0)), KeyboardDevice::Fetch::timeout);
  write_bytes("\ny");
  close_write_end();
  const std::vector<KeyEntry> first{typed('x', 0x2D), enter_key};
  EXPECT_EQ(std::vector<KeyEntry>(queue.begin(), queue.end()), first);
  EXPECT_EQ(keys_to_the_end(), std::vector<KeyEntry>{typed('y', 0x15)});
}

// Unlike the terminal decoder, this keyboard holds no Esc and knows no sequences, so DEL stays 127
// instead of becoming Backspace.
TEST_F(StandardInputKeyboardTest, SequencesAreJustBytes) {
  write_bytes("\033[A\x7f");
  close_write_end();
  const std::vector<KeyEntry> expected{esc_key, typed('[', 0x1A), typed('A', 0x1E),
                                       typed(127, 0x0E)};
  EXPECT_EQ(keys_to_the_end(), expected);
}

TEST_F(StandardInputKeyboardTest, EndOfInputStaysAndNothingIsConsole) {
  close_write_end();
  KeyQueue queue;
  EXPECT_EQ(keyboard_.fetch(queue, std::nullopt), KeyboardDevice::Fetch::end_of_input);
  // The end is reported again on each fetch, and with a zero wait it takes precedence over a
  // timeout.
  EXPECT_EQ(keyboard_.fetch(queue, milliseconds(0)), KeyboardDevice::Fetch::end_of_input);
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(keyboard_.is_console());
}

TEST_F(StandardInputKeyboardTest, DiscardingTypeAheadKeepsTheFilesBytes) {
  write_bytes("ab");
  close_write_end();
  KeyQueue queue;
  EXPECT_EQ(keyboard_.fetch(queue, std::nullopt), KeyboardDevice::Fetch::keys);
  // Only a has been fetched, so b is still unread. Redirected input is data rather than keys typed
  // ahead, so it must survive the discard.
  keyboard_.discard_type_ahead();
  EXPECT_EQ(keys_to_the_end(), std::vector<KeyEntry>{typed('b', 0x30)});
}

}  // namespace
}  // namespace formwright
