#pragma once
// File number 1, the open data file, and its three reads: the end test, the
// item read and the line read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datafile/host_files.h"

namespace formwright {

class DataFile {
 public:
  static constexpr std::size_t buffer_size = 512;
  // The memory for texts: a longer text raises 14.
  static constexpr std::size_t text_limit = 64u << 20;
  // The byte that ends the data wherever it stands (CTRL+Z).
  static constexpr std::uint8_t end_of_file_mark = 0x1A;

  explicit DataFile(HostFiles& host);

  // Open for reading: raises 55 when file number 1 is open, and every error
  // of the name rules and of the host; a failed open leaves it closed.
  void open_for_reading(std::string_view name);
  void close();
  bool is_open() const { return source_ != nullptr; }

  // Inline: the record read makes one before every field.
  bool end_test() {
    if (take() == end_of_data) return true;
    put_back();
    return false;
  }
  std::string item_read();
  std::string line_read();
  // The line read, without a copy: the text stays valid until the next read
  // or the close.
  std::string_view line_read_view();

 private:
  static constexpr int end_of_data = -1;

  // Takes the byte at the read position: a byte, or end_of_data. Inline: most
  // takes are a byte of the buffer that is not the mark.
  int take() {
    if (!end_met_ && position_ < buffered_ && buffer_[position_] != end_of_file_mark) {
      return buffer_[position_++];
    }
    return take_at_buffer_end();
  }
  // A take that finds the buffer used up, the mark or the end already met.
  int take_at_buffer_end();
  // Moves the read position back over the byte just taken.
  void put_back() { --position_; }
  // Reads the next buffer from the host; false at the physical end.
  bool refill();
  // Takes the bytes of the buffer up to the first of the `Stops` into `text`;
  // true when it took any.
  template <class Stops>
  bool take_run(std::string& text);
  // The line read of a line that is not wholly in the buffer, or that holds
  // a byte with a meaning of its own before its end.
  std::string_view collect_line();
  // After a CR that ends a line or an item: an LF directly after it goes with it.
  void take_line_feed_after_carriage_return();
  std::string quoted_item();
  std::string raw_plain_item(int first);

  HostFiles& host_;
  std::unique_ptr<DataSource> source_;
  std::array<std::uint8_t, buffer_size> buffer_{};
  std::size_t buffered_ = 0;
  std::size_t position_ = 0;
  bool end_met_ = false;
  // A line that is not given straight from the buffer is collected here.
  std::string collected_line_;
};

}  // namespace formwright
