/*
 * Decides whether a failure goes to the armed handler or ends the program with a report.
 */
#include "errors/trap.h"

#include <utility>

#include "errors/program_end.h"

namespace formwright {

void Trap::arm(Handler handler) {
  // The first handler stays; arming again changes nothing.
  if (!handler_) handler_ = std::move(handler);
}

void Trap::take(const Failure& failure) {
  current_error_number_ = failure.number();
  failure_location_ = failure.where();
  if (failure.fatal() || !handler_ || handling_) {
    // A failure is never trapped twice: it goes to the report.
    handling_ = false;
    const bool short_report = failure.condition() == FatalCondition::out_of_memory_at_start;
    throw ProgramEnd{short_report ? EndKind::after_short_report : EndKind::after_failure,
                     failure_report(failure)};
  }
  handling_ = true;
  // If this throws, the resets below are skipped: handling_ stays true and the next failure goes
  // to the report.
  handler_(current_error_number_);
  // Resume.
  current_error_number_ = 0;
  handling_ = false;
}

}  // namespace formwright
