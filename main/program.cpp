/*
 * Joins the subsystems into one program and turns the ProgramEnd thrown by the flow into a return
 * value.
 */
#include "main/program.h"

#include <utility>

namespace formwright {

Program::Program(const Devices& devices, ProgramTexts texts)
    : screen(devices.screen),
      keyboard(devices.keyboard, screen),
      printer(devices.printer),
      data_file(devices.files),
      pacing(printer, trap),
      flow(screen, keyboard, printer, data_file, record, pacing, trap, std::move(texts)) {
  keyboard.set_printer_echo_target([this](std::string_view text) {
    for (const char c : text) {
      // The carriage return alone ends the printer line and the line feed is dropped, so "ab\r\n"
      // sends a, b and one line end.
      if (c == '\r') {
        printer.end_line();
      } else if (c != '\n') {
        printer.send_text(std::string_view(&c, 1));
      }
    }
  });
}

ProgramEnd Program::run() {
  try {
    flow.run();
  } catch (ProgramEnd& end) {
    return std::move(end);
  }
}

}  // namespace formwright
