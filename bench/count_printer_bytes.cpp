// Counts the printer bytes of a whole run, so that the floor program can make
// exactly that many write calls: the program over a screen that draws
// nothing, the keys of standard input, the data files of the current folder
// and a printer that only counts. Prints the count.

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "console/linux/stdin_keyboard.h"
#include "datafile/linux/linux_host_files.h"
#include "main/program.h"

namespace formwright {
namespace {

class NoScreen : public ScreenDevice {
 public:
  void present(const ScreenPicture&) override {}
  void beep() override {}
};

class CountingPrinter : public PrinterDevice {
 public:
  void open() override { open_ = true; }
  bool is_open() const override { return open_; }
  void write_byte(std::uint8_t) override { ++bytes_; }
  void close() override { open_ = false; }
  long long bytes() const { return bytes_; }

 private:
  bool open_ = false;
  long long bytes_ = 0;
};

int count() {
  NoScreen screen;
  StandardInputKeyboard keys(STDIN_FILENO);
  CountingPrinter printer;
  LinuxHostFiles files;
  Program program({screen, keys, printer, files}, {"", "", "", ""});
  program.run();
  std::printf("%lld\n", printer.bytes());
  return 0;
}

}  // namespace
}  // namespace formwright

int main() { return formwright::count(); }
