#include "datafile/data_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "datafile/file_name.h"
#include "errors/failure.h"

namespace formwright {

namespace {

constexpr std::uint8_t nul = 0x00;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t double_quote = 0x22;
constexpr std::uint8_t comma = 0x2C;

// Bytes that stop a run of ordinary characters: each is handled one at a
// time.
static_assert(std::endian::native == std::endian::little,
              "runs are searched eight bytes at a time");

// A set of stops: NUL, 1Ah and `members`. A word of eight bytes is searched
// at once for every control byte (below 1Bh) and for the members that are not
// control bytes; the few control bytes that are not stops (a tab, or a CR in a
// quoted item) are then passed over one at a time.
template <std::uint8_t... members>
class ByteSet {
 public:
  // The index of the first stop in bytes[from, to), or `to`.
  static std::size_t first_in(const std::uint8_t* bytes, std::size_t from, std::size_t to) {
    std::size_t index = from;
    for (;;) {
      index = first_candidate_in(bytes, index, to);
      if (index == to || contains(bytes[index])) return index;
      ++index;
    }
  }

 private:
  static constexpr std::uint8_t lowest_ordinary = DataFile::end_of_file_mark + 1;
  static constexpr std::uint64_t ones = 0x0101010101010101u;
  static constexpr std::uint64_t high_bits = ones << 7;

  static bool contains(std::uint8_t byte) {
    return byte == nul || byte == DataFile::end_of_file_mark || ((byte == members) || ...);
  }
  static bool is_candidate(std::uint8_t byte) {
    return byte < lowest_ordinary || ((byte == members) || ...);
  }

  // The high bit of each byte of the word below `bound`; exact up to the
  // lowest such byte, the one that counts.
  static std::uint64_t bytes_below(std::uint64_t word, std::uint8_t bound) {
    return (word - ones * bound) & ~word & high_bits;
  }
  static std::uint64_t bytes_equal(std::uint64_t word, std::uint8_t byte) {
    return bytes_below(word ^ (ones * byte), 1);
  }

  // The index of the first candidate in bytes[from, to), or `to`. Eight
  // bytes at a time, without a branch for each byte.
  static std::size_t first_candidate_in(const std::uint8_t* bytes, std::size_t from,
                                        std::size_t to) {
    std::size_t index = from;
    for (; index + sizeof(std::uint64_t) <= to; index += sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, bytes + index, sizeof word);
      const std::uint64_t found = (bytes_below(word, lowest_ordinary) | ... |
                                   (members < lowest_ordinary ? 0 : bytes_equal(word, members)));
      if (found != 0) return index + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
    while (index < to && !is_candidate(bytes[index])) ++index;
    return index;
  }
};

using LineStops = ByteSet<carriage_return, line_feed>;
using PlainItemStops = ByteSet<carriage_return, line_feed, comma>;
using QuotedItemStops = ByteSet<double_quote>;

// Makes room for `count` more bytes within the memory for texts, growing the
// text at most to its limit.
void make_room(std::string& text, std::size_t count) {
  const std::size_t needed = text.size() + count;
  if (needed > DataFile::text_limit) raise_failure(error::out_of_string_space);
  text.reserve(std::min(std::max(needed, 2 * text.capacity()), DataFile::text_limit));
}

// What a text takes before it has to grow: never past the memory for texts,
// though the allocation may have given it more than was reserved.
std::size_t room_left(const std::string& text) {
  return std::min(text.capacity(), DataFile::text_limit) - text.size();
}

void append(std::string& text, const std::uint8_t* bytes, std::size_t count) {
  if (count > room_left(text)) make_room(text, count);
  text.append(reinterpret_cast<const char*>(bytes), count);
}

void add(std::string& text, int byte) {
  if (room_left(text) == 0) make_room(text, 1);
  text.push_back(static_cast<char>(byte));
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
  collected_line_ = std::string();
  buffered_ = 0;
  position_ = 0;
  end_met_ = false;
}

int DataFile::take_at_buffer_end() {
  if (!end_met_ && position_ == buffered_ && refill()) return take();
  // The physical end, or the mark, which stays unread: nothing after it is
  // ever read.
  end_met_ = true;
  return end_of_data;
}

bool DataFile::refill() {
  if (!is_open()) raise_failure(error::bad_file_name_or_number);
  // A refused read raises here and leaves the position after what was taken.
  const std::size_t count = std::min(source_->read(buffer_), buffer_size);
  buffered_ = count;
  position_ = 0;
  return count > 0;
}

template <class Stops>
bool DataFile::take_run(std::string& text) {
  if (end_met_) return false;
  const std::size_t run_end = Stops::first_in(buffer_.data(), position_, buffered_);
  if (run_end == position_) return false;
  append(text, &buffer_[position_], run_end - position_);
  position_ = run_end;
  return true;
}

void DataFile::take_line_feed_after_carriage_return() {
  const int next = take();
  if (next != line_feed && next != end_of_data) put_back();
}

std::string DataFile::line_read() { return std::string(line_read_view()); }

std::string_view DataFile::line_read_view() {
  // Most lines are ordinary bytes ended by CR LF, all within the buffer: they
  // are given straight from it. Such a line begins with a byte that is not
  // the end of the data.
  if (!end_met_) {
    const std::size_t run_end = LineStops::first_in(buffer_.data(), position_, buffered_);
    if (run_end + 1 < buffered_ && buffer_[run_end] == carriage_return &&
        buffer_[run_end + 1] == line_feed) {
      const std::string_view line(reinterpret_cast<const char*>(&buffer_[position_]),
                                  run_end - position_);
      position_ = run_end + 2;
      return line;
    }
  }
  return collect_line();
}

std::string_view DataFile::collect_line() {
  if (take() == end_of_data) raise_failure(error::input_past_end);
  put_back();
  std::string& line = collected_line_;
  line.clear();
  bool after_line_feed = false;
  for (;;) {
    if (take_run<LineStops>(line)) after_line_feed = false;
    const int character = take();
    if (character == end_of_data) break;
    if (character == carriage_return && !after_line_feed) {
      take_line_feed_after_carriage_return();
      break;
    }
    if (character != nul) add(line, character);
    after_line_feed = character == line_feed;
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
    take_run<QuotedItemStops>(text);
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
    if (take_run<PlainItemStops>(raw)) after_line_feed = false;
  }
  return raw;
}

}  // namespace formwright
