#pragma once
// The main flow: the title screen, the file-name dialogue, the record cycle,
// the file-over screen, the another-file question, the cannot-handle message
// and the closing sequence, each leading into the next.

#include <string>

#include "errors/handler/error_trap.h"

namespace formwright {

class TextScreen;
class Keyboard;
class PrinterChannel;
class DataFile;
class EmployeeRecord;
class SheetPacing;
class Trap;

// The texts that are build settings.
struct ProgramTexts {
  std::string author;  // at most 41 characters
  std::string contact_1;
  std::string contact_2;
  std::string contact_3;
};

class MainFlow {
 public:
  MainFlow(TextScreen& screen, Keyboard& keyboard, PrinterChannel& printer, DataFile& data_file,
           EmployeeRecord& record, SheetPacing& pacing, Trap& trap, ProgramTexts texts);

  // From the title screen to the end of the program, which is thrown as ProgramEnd.
  [[noreturn]] void run();

  // Closes the data file and the printer connection.
  void close_all_files();

  const std::string& data_file_name() const { return data_file_name_; }
  const ErrorTrap& error_trap() const { return error_trap_; }

 private:
  enum class Screen {
    file_name_dialogue,
    record_cycle,
    file_over_screen,
    another_file_question,
    cannot_handle_message,
    closing_sequence
  };

  Screen run_screen(Screen screen);
  void title_screen();
  Screen file_name_dialogue();
  Screen record_cycle();
  Screen file_over_screen();
  Screen another_file_question();
  Screen cannot_handle_message();
  [[noreturn]] void closing_sequence();

  void show_file_name_question();
  std::string read_typed_line(const std::string& prompt);
  void arm_trap();

  TextScreen& screen_;
  Keyboard& keyboard_;
  PrinterChannel& printer_;
  DataFile& data_file_;
  EmployeeRecord& record_;
  SheetPacing& pacing_;
  Trap& trap_;
  ProgramTexts texts_;
  std::string data_file_name_;
  std::string another_file_answer_;
  ErrorTrap error_trap_;
};

}  // namespace formwright
