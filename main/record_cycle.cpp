// The record cycle: one data file turned into forms.

#include "datafile/data_file.h"
#include "datafile/employee_record.h"
#include "errors/trap.h"
#include "form/form_layout.h"
#include "form/sheet_pacing.h"
#include "main/main_flow.h"

namespace formwright {

void MainFlow::arm_trap() {
  trap_.arm([this](int error_number) { error_trap_.handle(error_number); });
}

MainFlow::Screen MainFlow::record_cycle() {
  pacing_.reset_sheet_counter();
  arm_trap();
  // After the file-not-found dialogue the open runs again with the new name.
  trap_.run_unit([this] { data_file_.open_for_reading(data_file_name_); });
  for (;;) {
    arm_trap();
    if (record_read(record_, data_file_, trap_) == RecordOutcome::data_ended) {
      pacing_.set_end_of_data(true);
    } else {
      // Counted before the first line, so a form counts even if a failure stops it.
      pacing_.count_form();
      arm_trap();
      print_form(record_, printer_, screen_, trap_);
    }
    switch (pacing_.apply_after_form_rules()) {
      case AfterFormOutcome::next_record:
        continue;
      case AfterFormOutcome::file_over:
        return Screen::file_over_screen;
      case AfterFormOutcome::cannot_handle:
        return Screen::cannot_handle_message;
    }
  }
}

}  // namespace formwright
