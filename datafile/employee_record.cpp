#include "datafile/employee_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "datafile/data_file.h"
#include "errors/trap.h"

namespace formwright {

namespace {

// Fields 1 and 4 are items; every other field is a line.
bool is_item_field(int n) { return n == 1 || n == 4; }

// Apart from the store into a fixed-width field, which then needs no set-up
// for a text that may have to grow its field.
[[gnu::noinline]] void store_whole(std::string& field, std::string_view text) {
  field.assign(text);
}

// A fixed-width field is short: its text and its blanks are copied in two
// pieces of a fixed size that may overlap, which costs less than a library
// call for each.
constexpr std::size_t widest = 32;
static_assert(*std::max_element(EmployeeRecord::widths.begin(), EmployeeRecord::widths.end()) <=
              widest);
constexpr std::array<char, widest> blanks = [] {
  std::array<char, widest> all{};
  all.fill(' ');
  return all;
}();

// Both pieces are read before either is written, so that a text taken from
// the field itself is copied right.
template <class Piece>
bool copy_in_two_pieces(char* to, const char* from, std::size_t count) {
  if (count < sizeof(Piece)) return false;
  Piece head;
  Piece tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
  return true;
}

// Copies at most `widest` bytes.
void copy_short(char* to, const char* from, std::size_t count) {
  if (copy_in_two_pieces<std::array<std::uint64_t, 2>>(to, from, count) ||
      copy_in_two_pieces<std::uint64_t>(to, from, count) ||
      copy_in_two_pieces<std::uint32_t>(to, from, count) || count == 0) {
    return;
  }
  const char first = from[0];
  const char middle = from[count / 2];
  const char last = from[count - 1];
  to[0] = first;
  to[count / 2] = middle;
  to[count - 1] = last;
}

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
    store_whole(field, text);
    return;
  }
  // The field already holds its width: overwrite it in place.
  const std::size_t kept = std::min(text.size(), width);
  copy_short(field.data(), text.data(), kept);
  copy_short(field.data() + kept, blanks.data(), width - kept);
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
