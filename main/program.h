#pragma once
// The whole program over its devices: every subsystem's state, owned once.

#include "console/keyboard.h"
#include "console/printer_channel.h"
#include "console/text_screen.h"
#include "datafile/data_file.h"
#include "datafile/employee_record.h"
#include "errors/program_end.h"
#include "errors/trap.h"
#include "form/sheet_pacing.h"
#include "main/main_flow.h"

namespace formwright {

struct Devices {
  ScreenDevice& screen;
  KeyboardDevice& keyboard;
  PrinterDevice& printer;
  HostFiles& files;
};

class Program {
 public:
  Program(const Devices& devices, ProgramTexts texts);

  // Runs from the title screen to the end; gives the end that was thrown.
  ProgramEnd run();

  TextScreen screen;
  Keyboard keyboard;
  PrinterChannel printer;
  DataFile data_file;
  EmployeeRecord record;
  Trap trap;
  SheetPacing pacing;
  MainFlow flow;
};

}  // namespace formwright
