// The program's entry: the Linux devices, the program over them, and the
// end steps after it.

#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>

#include "build_settings.h"
#include "console/linux/linux_printer.h"
#include "console/linux/stdin_keyboard.h"
#include "console/linux/terminal_keyboard.h"
#include "console/linux/terminal_screen.h"
#include "console/linux/terminal_session.h"
#include "console/linux/terminfo.h"
#include "datafile/linux/linux_host_files.h"
#include "main/program.h"

namespace formwright {
namespace {

// One write may take just part of the bytes, so the loop drops what went out and offers the rest
// again: of 10 bytes with 4 taken, the next call gets the last 6. A result of zero or below ends
// it with the rest unsent.
void write_standard_output_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written <= 0) return;  // nowhere left to report to
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Brings the screen up to date before every printer byte, so that what the
// program shows stands on the terminal while a slow printer takes its bytes.
// The screen sends nothing when nothing changed.
class ScreenBeforePrinter : public PrinterDevice {
 public:
  // The screen pointer is held by reference because this device must exist before the Program that
  // owns the screen; run() fills the pointer in later and the change is seen here.
  ScreenBeforePrinter(PrinterDevice& printer, TextScreen*& screen)
      : printer_(printer), screen_(screen) {}
  void open() override {
    present();
    printer_.open();
  }
  bool is_open() const override { return printer_.is_open(); }
  void write_byte(std::uint8_t byte) override {
    present();
    printer_.write_byte(byte);
  }
  void close() override { printer_.close(); }

 private:
  void present() {
    // Null until run() has built the Program; up to then printer calls go straight through.
    if (screen_ != nullptr) screen_->present();
  }
  PrinterDevice& printer_;
  TextScreen*& screen_;
};

class LinuxEnd : public EndServices {
 public:
  // Keeps references to both, so it has to be destroyed before them; run() sees to that by
  // declaring it last.
  LinuxEnd(Program& program, TerminalSession& session) : program_(program), session_(session) {}
  void close_all_files() override { program_.flow.close_all_files(); }
  void present_screen() override { program_.screen.present(); }
  void write_standard_output(std::string_view bytes) override {
    write_standard_output_bytes(bytes);
  }
  bool both_on_console() const override {
    return !session_.headless() && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  }
  void discard_type_ahead() override { program_.keyboard.discard_type_ahead(); }
  void wait_console_key() override {
    char key;
    // Reads from the session's descriptor, past the Keyboard and its queue. A read broken off by a
    // signal is tried again; a byte, the end of input or another error ends the wait.
    while (::read(session_.fd(), &key, 1) < 0 && errno == EINTR) {
    }
  }
  void give_back_console() override { session_.give_back(); }

 private:
  Program& program_;
  TerminalSession& session_;
};

// The order of the locals matters: later ones hold references to earlier ones, and destruction in
// reverse order takes the program and its devices down before the session.
int run() {
  TerminalSession session;
  const TerminalCapabilities capabilities = load_terminal_capabilities("");
  TerminalScreen screen_device(session, capabilities);
  std::unique_ptr<KeyboardDevice> keys;
  if (session.standard_input_is_terminal()) {
    keys = std::make_unique<TerminalKeyboard>(
        session, capabilities, [&](unsigned events) { screen_device.handle_events(events); });
  } else {
    keys = std::make_unique<StandardInputKeyboard>(STDIN_FILENO);
  }
  if (!session.headless()) session.enter_raw_mode();

  LinuxPrinter printer(build_settings::printer,
                       std::chrono::duration<double>(build_settings::printer_timeout_seconds));
  TextScreen* shown_screen = nullptr;
  ScreenBeforePrinter printer_device(printer, shown_screen);
  LinuxHostFiles files(std::filesystem::current_path());
  Program program({screen_device, *keys, printer_device, files},
                  {build_settings::author, build_settings::contact_1, build_settings::contact_2,
                   build_settings::contact_3});
  // From here on printer_device finds a screen to present, through its reference to this variable.
  shown_screen = &program.screen;
  LinuxEnd end(program, session);
  return end_program(program.run(), end);
}

}  // namespace
}  // namespace formwright

int main() {
  try {
    return formwright::run();
  } catch (const std::bad_alloc&) {
    // Unwinding has already destroyed what run() built, the session included, so the text goes
    // straight to the descriptor.
    formwright::write_standard_output_bytes("\r\nOut of memory\r\n");
    return 0;
  }
}
