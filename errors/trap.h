#pragma once
// The trap: carries a failure to the program's handler, or, when no handler
// may take it, to the failure report and the end of the program.

#include <functional>

#include "errors/failure.h"

namespace formwright {

class Trap {
 public:
  // Entered in the handling state with the current error number. Returning
  // resumes: the failed unit of retry runs again from its beginning. The
  // handler leaves without resume by throwing.
  using Handler = std::function<void(int error_number)>;

  // Makes the handler the one that takes failures; touches nothing else.
  void arm(Handler handler);

  bool armed() const { return static_cast<bool>(handler_); }
  bool handling() const { return handling_; }
  int current_error_number() const { return current_error_number_; }
  FailureLocation failure_location() const { return failure_location_; }

  // Runs one unit of retry: the step, run again from its beginning after
  // every resume. Returns what the step returns once it succeeds.
  template <class Step>
  decltype(auto) run_unit(Step&& step) {
    for (;;) {
      try {
        return step();
      } catch (const Failure& failure) {
        take(failure);
      }
    }
  }

  // Takes a failure: returns only after the handler resumed; otherwise
  // throws ProgramEnd with the failure report (or whatever the handler throws).
  void take(const Failure& failure);

 private:
  Handler handler_;
  bool handling_ = false;
  int current_error_number_ = 0;
  FailureLocation failure_location_;
};

}  // namespace formwright
