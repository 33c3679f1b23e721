#pragma once
// The first parallel printer on Linux: a character device opened for
// writing, one write call a byte, each byte bounded by a deadline, and the
// kernel's printer reports turned into the program's error numbers.

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "console/printer_device.h"

namespace formwright {

// The error number for a byte the device did not take: the errno of the
// failed write (ignored once the deadline has passed), the printer's status
// byte where the device reports one, and whether the byte's deadline passed.
int printer_error_for(int errno_value, std::optional<int> status, bool deadline_passed);

class LinuxPrinter : public PrinterDevice {
 public:
  // `path` names the character device; `timeout` bounds how long one byte may
  // wait for a printer that does not take it.
  LinuxPrinter(std::string path, std::chrono::duration<double> timeout);
  ~LinuxPrinter() override;
  LinuxPrinter(const LinuxPrinter&) = delete;
  LinuxPrinter& operator=(const LinuxPrinter&) = delete;

  void open() override;
  bool is_open() const override { return fd_ >= 0; }
  void write_byte(std::uint8_t byte) override;
  void close() override;

 private:
  [[noreturn]] void fail_byte(int errno_value, bool deadline_passed);
  // Closes the connection, then raises 68.
  [[noreturn]] void fail_unavailable();

  std::string path_;
  std::chrono::steady_clock::duration timeout_;
  int fd_ = -1;
  // The settings a terminal device had before it was put in raw mode.
  std::optional<termios> terminal_settings_;
};

}  // namespace formwright
