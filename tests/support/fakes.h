#pragma once
// Fakes of the devices, for tests of the models.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/keyboard_device.h"
#include "console/printer_device.h"
#include "console/screen_device.h"
#include "errors/failure.h"

namespace formwright::testing {

// Runs `step` and gives the error number it raised (0 when none).
template <typename Step>
int failure_of(Step step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

class FakeScreenDevice : public ScreenDevice {
 public:
  void present(const ScreenPicture& picture) override {
    ++presents;
    last_shape = picture.cursor_shape;
    if (keep_pictures) pictures.push_back(picture.cells);
  }
  // The row of a kept picture, without its trailing blanks.
  std::string picture_row(std::size_t picture, int row) const {
    std::string text;
    for (int column = 1; column <= screen_columns; ++column) {
      text += static_cast<char>(pictures.at(picture)[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)].character);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  void beep() override { ++beeps; }
  int presents = 0;
  int beeps = 0;
  bool keep_pictures = false;
  std::vector<CellGrid> pictures;
  CursorShape last_shape = CursorShape::hidden;
};

// Keys given in batches: each fetch hands over the next batch; an empty
// batch is a timeout. After the last batch, end_of_input (or, when
// `endless`, a timeout every time). `on_fetch`, when set, runs at the start
// of every fetch, to look at the screen as it waits.
class FakeKeyboardDevice : public KeyboardDevice {
 public:
  void add(std::vector<KeyEntry> batch) { batches.push_back(std::move(batch)); }
  void add_text(const std::string& text) {
    std::vector<KeyEntry> batch;
    for (const char c : text) batch.push_back({static_cast<std::uint8_t>(c), 0});
    add(batch);
  }
  void add_keys_one_by_one(const std::string& text) {
    for (const char c : text) add({{static_cast<std::uint8_t>(c), 0}});
  }
  Fetch fetch(KeyQueue& queue, std::optional<std::chrono::milliseconds> timeout) override {
    ++fetches;
    last_timeout = timeout;
    if (on_fetch) on_fetch();
    if (batches.empty()) return endless ? Fetch::timeout : Fetch::end_of_input;
    auto batch = std::move(batches.front());
    batches.pop_front();
    if (batch.empty()) return Fetch::timeout;
    queue.insert(queue.end(), batch.begin(), batch.end());
    return Fetch::keys;
  }
  void discard_type_ahead() override {
    batches.clear();
    ++discards;
  }
  bool is_console() const override { return console; }

  std::deque<std::vector<KeyEntry>> batches;
  bool console = true;
  bool endless = false;
  int fetches = 0;
  int discards = 0;
  std::optional<std::optional<std::chrono::milliseconds>> last_timeout;
  std::function<void()> on_fetch;
};

// Records every byte taken. A failure can be scheduled at the n-th write
// call (counted from 0 over the whole life of the fake) or at the next open.
class FakePrinterDevice : public PrinterDevice {
 public:
  void open() override {
    ++opens;
    if (open_failure) {
      const int number = *open_failure;
      if (!keep_failing) open_failure.reset();
      raise_failure(number);
    }
    open_ = true;
  }
  bool is_open() const override { return open_; }
  void write_byte(std::uint8_t byte) override {
    const auto call = writes++;
    if (auto found = failures.find(call); found != failures.end()) raise_failure(found->second);
    bytes.push_back(static_cast<char>(byte));
  }
  void close() override {
    if (open_) ++closes;
    open_ = false;
  }
  // Fails the write call `call` with `number`.
  void fail_write(std::size_t call, int number) { failures[call] = number; }

  std::string bytes;
  std::size_t writes = 0;
  std::map<std::size_t, int> failures;
  std::optional<int> open_failure;
  bool keep_failing = false;
  int opens = 0;
  int closes = 0;

 private:
  bool open_ = false;
};

}  // namespace formwright::testing
