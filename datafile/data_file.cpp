#include "datafile/data_file.h"

#include <algorithm>

#include "datafile/file_name.h"
#include "errors/failure.h"

namespace formwright {

namespace {

constexpr int end_of_data = -1;
constexpr int nul = 0x00;
constexpr int line_feed = 0x0A;
constexpr int carriage_return = 0x0D;
constexpr int blank = 0x20;
constexpr int double_quote = 0x22;
constexpr int comma = 0x2C;
constexpr std::uint8_t end_of_file_mark = 0x1A;

// Bytes that stop a run of ordinary characters: each is handled one at a
// time. NUL and 1Ah stop every run.
class ByteSet {
 public:
  constexpr ByteSet(std::initializer_list<int> bytes) {
    for (const int byte : bytes) members_[static_cast<std::size_t>(byte)] = true;
    members_[nul] = true;
    members_[end_of_file_mark] = true;
  }
  constexpr bool contains(std::uint8_t byte) const { return members_[byte]; }

 private:
  std::array<bool, 256> members_{};
};

constexpr ByteSet line_stops{carriage_return, line_feed};
constexpr ByteSet plain_item_stops{carriage_return, line_feed, comma};
constexpr ByteSet quoted_item_stops{double_quote};

// Appends within the memory for texts, growing the text at most to its limit.
void append(std::string& text, const std::uint8_t* bytes, std::size_t count) {
  const std::size_t needed = text.size() + count;
  if (needed > DataFile::text_limit) raise_failure(error::out_of_string_space);
  if (needed > text.capacity()) {
    text.reserve(std::min(std::max(needed, 2 * text.capacity()), DataFile::text_limit));
  }
  text.append(reinterpret_cast<const char*>(bytes), count);
}

void add(std::string& text, int byte) {
  const auto character = static_cast<std::uint8_t>(byte);
  append(text, &character, 1);
}

// The value of a plain item: leading blanks and tabs ignored; then either the
// text after a double quote up to the next one, or the rest without its
// trailing blanks.
std::string value_of_plain_item(std::string raw) {
  const std::size_t start = std::min(raw.find_first_not_of(" \t"), raw.size());
  if (start < raw.size() && raw[start] == '"') {
    const std::size_t close = raw.find('"', start + 1);
    return raw.substr(start + 1,
                      close == std::string::npos ? std::string::npos : close - start - 1);
  }
  const std::size_t last = raw.find_last_not_of(' ');
  if (last == std::string::npos || last < start) return {};
  raw.resize(last + 1);
  raw.erase(0, start);
  return raw;
}

}  // namespace

DataFile::DataFile(HostFiles& host) : host_(host) {}

void DataFile::open_for_reading(std::string_view name) {
  if (is_open()) raise_failure(error::file_already_open);
  std::unique_ptr<DataSource> source = host_.open_for_reading(full_path(name));
  source_ = std::move(source);
  buffered_ = 0;
  position_ = 0;
  end_met_ = false;
}

void DataFile::close() {
  source_.reset();
  buffered_ = 0;
  position_ = 0;
  end_met_ = false;
}

int DataFile::take() {
  if (end_met_) return end_of_data;
  if (position_ == buffered_ && !refill()) {
    end_met_ = true;
    return end_of_data;
  }
  const std::uint8_t byte = buffer_[position_];
  if (byte == end_of_file_mark) {
    // The mark stays unread; nothing after it is ever read.
    end_met_ = true;
    return end_of_data;
  }
  ++position_;
  return byte;
}

void DataFile::put_back() { --position_; }

bool DataFile::refill() {
  if (!is_open()) raise_failure(error::bad_file_name_or_number);
  // A refused read raises here and leaves the position after what was taken.
  const std::size_t count = std::min(source_->read(buffer_), buffer_size);
  buffered_ = count;
  position_ = 0;
  return count > 0;
}

template <class Stops>
bool DataFile::take_run(std::string& text, const Stops& stops) {
  if (end_met_) return false;
  std::size_t run_end = position_;
  while (run_end < buffered_ && !stops.contains(buffer_[run_end])) ++run_end;
  if (run_end == position_) return false;
  append(text, &buffer_[position_], run_end - position_);
  position_ = run_end;
  return true;
}

void DataFile::take_line_feed_after_carriage_return() {
  const int next = take();
  if (next != line_feed && next != end_of_data) put_back();
}

bool DataFile::end_test() {
  if (take() == end_of_data) return true;
  put_back();
  return false;
}

std::string DataFile::line_read() {
  int character = take();
  if (character == end_of_data) raise_failure(error::input_past_end);
  std::string line;
  bool after_line_feed = false;
  for (; character != end_of_data; character = take()) {
    if (character == carriage_return && !after_line_feed) {
      take_line_feed_after_carriage_return();
      break;
    }
    if (character != nul) add(line, character);
    after_line_feed = character == line_feed;
    if (take_run(line, line_stops)) after_line_feed = false;
  }
  return line;
}

std::string DataFile::item_read() {
  int character = take();
  while (character == blank) character = take();
  if (character == end_of_data) raise_failure(error::input_past_end);
  if (character == double_quote) return quoted_item();
  return value_of_plain_item(raw_plain_item(character));
}

std::string DataFile::quoted_item() {
  std::string text;
  int character = take();
  for (; character != end_of_data && character != double_quote; character = take()) {
    if (character != nul) add(text, character);
    take_run(text, quoted_item_stops);
  }
  if (character == end_of_data) return text;
  do {
    character = take();
  } while (character == blank);
  if (character == carriage_return) {
    take_line_feed_after_carriage_return();
  } else if (character != comma && character != end_of_data) {
    // Left for the next read.
    put_back();
  }
  return text;
}

std::string DataFile::raw_plain_item(int first) {
  std::string raw;
  bool after_line_feed = false;
  for (int character = first; character != end_of_data && character != comma; character = take()) {
    if (character == carriage_return && !after_line_feed) {
      take_line_feed_after_carriage_return();
      break;
    }
    // A CR after an LF is dropped like the LF itself.
    if (character != carriage_return && character != line_feed && character != nul) {
      add(raw, character);
    }
    after_line_feed = character == line_feed;
    if (take_run(raw, plain_item_stops)) after_line_feed = false;
  }
  return raw;
}

}  // namespace formwright
