#include "console/printer_channel.h"

#include "errors/failure.h"

namespace formwright {

namespace {

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t first_printable = 32;

}  // namespace

PrinterChannel::PrinterChannel(PrinterDevice& device) : device_(device) {}

void PrinterChannel::begin_line() { selected_ = true; }

void PrinterChannel::send_text(std::string_view text) {
  try {
    // A text that does not fit in the room left starts on a new line; from
    // column 0 it is sent anyway and broken at the line width.
    if (column_ != 0 && text.size() > static_cast<std::size_t>(line_width - column_)) {
      send_byte(carriage_return);
    }
    for (const char c : text) send_byte(static_cast<std::uint8_t>(c));
  } catch (const Failure&) {
    selected_ = false;
    throw;
  }
}

void PrinterChannel::end_line() {
  try {
    // A CR always brings its LF with it, so the line end is the CR alone.
    send_byte(carriage_return);
  } catch (const Failure&) {
    selected_ = false;
    throw;
  }
  selected_ = false;
}

void PrinterChannel::print_line(std::initializer_list<std::string_view> texts) {
  begin_line();
  for (const std::string_view text : texts) send_text(text);
  end_line();
}

void PrinterChannel::close() {
  if (device_.is_open()) device_.close();
}

void PrinterChannel::send_byte(std::uint8_t byte) {
  if (!device_.is_open()) device_.open();
  device_.write_byte(byte);
  // Only a byte the device took moves the column.
  if (byte >= first_printable) {
    ++column_;
  } else if (byte == carriage_return) {
    column_ = 0;
  } else if (byte == backspace && column_ > 0) {
    --column_;
  }
  carriage_return_mark_ = byte == carriage_return;
  if (byte == carriage_return) device_.write_byte(line_feed);
  if (byte >= first_printable && column_ >= line_width) send_byte(carriage_return);
}

}  // namespace formwright
