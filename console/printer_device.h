#pragma once
// The device side of the printer channel: the first parallel printer.

#include <cstdint>

namespace formwright {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Opens the connection; raises 68 when the printer is not there.
  virtual void open() = 0;
  virtual bool is_open() const = 0;
  // Hands one byte to the printer; a failure raises its error number and
  // the byte counts as not sent.
  virtual void write_byte(std::uint8_t byte) = 0;
  virtual void close() = 0;
};

}  // namespace formwright
