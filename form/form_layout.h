#pragma once
// The form: 21 printer lines, every value at its fixed column, the box-6 mark.

namespace formwright {

class EmployeeRecord;
class PrinterChannel;
class TextScreen;
class Trap;

// Sends the lines of one form; each printer line is a unit of retry. An
// invalid box-6 selector sends no line 2 and shows the box-6 message.
void print_form(const EmployeeRecord& record, PrinterChannel& printer, TextScreen& screen,
                Trap& trap);

}  // namespace formwright
