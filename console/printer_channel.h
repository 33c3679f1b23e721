#pragma once
// The printer channel: printer lines sent one byte at a time, the column
// count, the 80-column rules and the CR LF line end.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "console/printer_device.h"

namespace formwright {

class PrinterChannel {
 public:
  static constexpr int line_width = 80;

  explicit PrinterChannel(PrinterDevice& device);

  // A printer line: begin, any number of texts, end. A failure raises its
  // error number, leaves the line unfinished and returns the output to the
  // screen.
  void begin_line();
  void send_text(std::string_view text);
  void end_line();
  // begin_line, send_text for each text, end_line.
  void print_line(std::initializer_list<std::string_view> texts);

  // Part of close all files: closes the connection, keeps the column count.
  void close();

  int column() const { return column_; }
  bool carriage_return_mark() const { return carriage_return_mark_; }
  // True between begin_line and the line end or a failure.
  bool selected() const { return selected_; }

 private:
  void send_byte(std::uint8_t byte);

  PrinterDevice& device_;
  int column_ = 0;
  bool carriage_return_mark_ = false;
  bool selected_ = false;
};

}  // namespace formwright
