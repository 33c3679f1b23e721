#include "datafile/employee_record.h"

#include <algorithm>

#include "datafile/data_file.h"
#include "errors/trap.h"

namespace formwright {

namespace {

// Fields 1 and 4 are items; every other field is a line.
bool is_item_field(int n) { return n == 1 || n == 4; }

}  // namespace

EmployeeRecord::EmployeeRecord() {
  for (std::size_t n = 1; n <= field_count; ++n) fields_[n].assign(widths[n], ' ');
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
  // The field already holds its width: overwrite it in place.
  const std::size_t kept = std::min(text.size(), width);
  std::copy_n(text.begin(), kept, field.begin());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(kept), field.end(), ' ');
}

RecordOutcome record_read(EmployeeRecord& record, DataFile& file, Trap& trap) {
  for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
    // Once the end test is true it stays true: every later field keeps its old value.
    if (file.end_test()) continue;
    if (is_item_field(n)) {
      record.store(n, trap.run_unit([&] { return file.item_read(); }));
    } else {
      record.store(n, trap.run_unit([&] { return file.line_read_view(); }));
    }
  }
  return file.end_test() ? RecordOutcome::data_ended : RecordOutcome::complete;
}

}  // namespace formwright
