#pragma once
// The three ways the program ends, and the reports written on the way out.

#include <string>
#include <string_view>

#include "errors/failure.h"

namespace formwright {

// after_short_report: the start-up and memory conditions; no return-to-system wait.
enum class EndKind { normal, after_failure, after_break, after_short_report };

// Thrown to end the program; caught once, at the entry, which makes the end
// steps. `standard_output` is written first, from where the cursor stands.
struct ProgramEnd {
  EndKind kind = EndKind::normal;
  std::string standard_output;
};

// CR LF, the text, " in line 0 of module VARN     at address XXXX:XXXX", CR LF;
// the short report (CR LF, text, CR LF) for the conditions that have one.
std::string failure_report(const Failure& failure);

// What the end steps need of the program and its devices.
class EndServices {
 public:
  virtual ~EndServices() = default;
  virtual void close_all_files() = 0;
  // The screen drawn and the terminal's cursor where the model's stands.
  virtual void present_screen() = 0;
  virtual void write_standard_output(std::string_view bytes) = 0;
  // Neither standard input nor standard output redirected away from the console.
  virtual bool both_on_console() const = 0;
  // The return-to-system wait's parts: throw away type-ahead, then one key
  // read straight from the console without echo.
  virtual void discard_type_ahead() = 0;
  virtual void wait_console_key() = 0;
  // Hooks, terminal settings and cursor given back.
  virtual void give_back_console() = 0;
};

// The end steps in their order; returns the exit status (always 0).
int end_program(const ProgramEnd& end, EndServices& services);

}  // namespace formwright
