#include "form/sheet_pacing.h"

#include "console/printer_channel.h"
#include "errors/trap.h"

namespace formwright {

AfterFormOutcome SheetPacing::apply_after_form_rules() {
  // The first rule that holds decides.
  const AfterFormOutcome outcome_after_lines =
      end_of_data_ ? AfterFormOutcome::file_over : AfterFormOutcome::next_record;
  if (sheet_counter_ == 0 && end_of_data_) return AfterFormOutcome::file_over;
  if (sheet_counter_ == 1) {
    for (int line = 0; line < spacing_lines_after_first_form; ++line) send_spacing_line();
    return outcome_after_lines;
  }
  if (sheet_counter_ == 2) {
    send_form_feed_line();
    // Only once the feed went through, so a retried feed does not lower it twice.
    sheet_counter_ -= 2;
    return outcome_after_lines;
  }
  return AfterFormOutcome::cannot_handle;
}

void SheetPacing::send_file_over_feed() { send_form_feed_line(); }

void SheetPacing::send_closing_feed() {
  if (sheet_counter_ != 0) send_form_feed_line();
}

void SheetPacing::send_spacing_line() {
  trap_.run_unit([this] { printer_.print_line({"    "}); });
}

void SheetPacing::send_form_feed_line() {
  trap_.run_unit([this] { printer_.print_line({"\f"}); });
}

}  // namespace formwright
