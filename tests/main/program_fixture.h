#pragma once
// The whole program over fake devices: keys in, screen rows and printer bytes out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "form/form_layout.h"
#include "main/program.h"
#include "support/fakes.h"
#include "support/memory_files.h"

namespace formwright::testing {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : program({screen_device, keys, printer_device, files}, texts()) {}

  static ProgramTexts texts() { return {"Jane Q. Developer", "Formwright Software", "PO Box 12", "Anytown"}; }

  // Each call is one batch of keys that arrives at one wait.
  void type(const std::string& text) { keys.add_text(text); }
  void press_key() { keys.add_text(" "); }
  void press_ctrl_c() { keys.add_text("\x03"); }

  ProgramEnd run() {
    end = program.run();
    return *end;
  }

  // Row text without its trailing blanks.
  std::string row(int number) const {
    std::string text = program.screen.row_text(number);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::uint8_t attribute(int row_number, int column) const {
    return program.screen.cell(row_number, column).attribute;
  }
  const std::string& paper() const { return printer_device.bytes; }
  // The first picture the screen was shown in which the row reads `text`.
  std::size_t picture_showing(int row_number, const std::string& text) const {
    for (std::size_t i = 0; i < screen_device.pictures.size(); ++i) {
      if (screen_device.picture_row(i, row_number) == text) return i;
    }
    ADD_FAILURE() << "no picture shows \"" << text << "\" on row " << row_number;
    return 0;
  }
  std::string picture_row(std::size_t picture, int row_number) const {
    if (picture >= screen_device.pictures.size()) return "<no picture>";
    return screen_device.picture_row(picture, row_number);
  }

  FakeScreenDevice screen_device;
  FakeKeyboardDevice keys;
  FakePrinterDevice printer_device;
  MemoryHostFiles files;
  Program program;
  std::optional<ProgramEnd> end;
};

// A data file of employee records written as a producer writes them.
struct DataFileBuilder {
  // One record of 38 lines; field 1 is a quoted name, field 7 the selector.
  DataFileBuilder& record(const std::string& name, char selector = '1') {
    for (int field = 1; field <= 38; ++field) {
      if (field == 1) {
        bytes += '"' + name + '"';
      } else if (field == 7) {
        bytes += selector;
      } else {
        bytes += "F" + std::to_string(field);
      }
      bytes += "\r\n";
    }
    return *this;
  }
  DataFileBuilder& then(const std::string& more) {
    bytes += more;
    return *this;
  }
  std::string bytes;
};

// The bytes print_form sends for each record of a data file, read by the
// program's own reader, up to where the reader completes no more records or
// stops with a failure: the flow tests check the pacing around the forms,
// the form tests check the forms themselves.
inline std::vector<std::string> forms_of(const std::string& data) {
  MemoryHostFiles host;
  host.add("C:\\PERSON.DAT", data);
  DataFile file(host);
  file.open_for_reading("person.dat");
  EmployeeRecord record;
  Trap trap;
  FakePrinterDevice device;
  PrinterChannel channel(device);
  FakeScreenDevice screen_device;
  TextScreen screen(screen_device);
  std::vector<std::string> forms;
  try {
    while (record_read(record, file, trap) == RecordOutcome::complete) {
      device.bytes.clear();
      print_form(record, channel, screen, trap);
      forms.push_back(device.bytes);
    }
  } catch (const ProgramEnd&) {
    // The reader's failure: no handler is armed here.
  }
  return forms;
}

inline std::string spacing_lines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "    \r\n";
  return bytes;
}
inline const std::string form_feed_line = "\x0c\r\n";

}  // namespace formwright::testing
