#include "datafile/employee_record.h"

#include "datafile/data_file.h"
#include "errors/trap.h"

namespace formwright {

namespace {

// Fields 1 and 4 are items; every other field is a line.
bool is_item_field(int n) { return n == 1 || n == 4; }

}  // namespace

EmployeeRecord::EmployeeRecord() {
  for (int n = 1; n <= field_count; ++n) store(n, {});
}

const std::string& EmployeeRecord::field(int n) const {
  return fields_.at(static_cast<std::size_t>(n));
}

void EmployeeRecord::store(int n, std::string_view text) {
  std::string& field = fields_.at(static_cast<std::size_t>(n));
  const std::size_t width = widths[static_cast<std::size_t>(n)];
  if (width == 0) {
    field.assign(text);
    return;
  }
  field.assign(text.substr(0, width));
  field.resize(width, ' ');
}

RecordOutcome record_read(EmployeeRecord& record, DataFile& file, Trap& trap) {
  for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
    // Once the end test is true it stays true: every later field keeps its old value.
    if (file.end_test()) continue;
    const std::string text =
        trap.run_unit([&] { return is_item_field(n) ? file.item_read() : file.line_read(); });
    record.store(n, text);
  }
  return file.end_test() ? RecordOutcome::data_ended : RecordOutcome::complete;
}

}  // namespace formwright
