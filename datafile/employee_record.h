#pragma once
// The employee record: 38 fields, 36 of them of fixed width.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace formwright {

class DataFile;
class Trap;

class EmployeeRecord {
 public:
  static constexpr int field_count = 38;
  // The width of each field, 1-based; 0 for fields 22 and 27 (any length).
  static constexpr std::array<std::size_t, field_count + 1> widths{
      0,  32, 32, 32, 15, 15, 15, 1, 15, 15, 15, 15, 15, 15, 15, 15, 15, 12, 15, 15,
      15, 15, 0,  8,  15, 15, 15, 0, 32, 32, 32, 15, 15, 9,  9,  9,  9,  10, 9};

  EmployeeRecord();
  // Field n (1 to 38); a fixed-width field is always its width.
  const std::string& field(int n) const;
  // Stores a text into field n: cut or padded with blanks to a fixed width, whole otherwise.
  void store(int n, std::string_view text);
  // Field 7.
  char box_6_selector() const { return field(7)[0]; }

 private:
  std::array<std::string, field_count + 1> fields_;
};

enum class RecordOutcome { complete, data_ended };

// Record read: fields 1 to 38 from file number 1, each read only while the
// end test says that data remains; each field read is a unit of retry.
RecordOutcome record_read(EmployeeRecord& record, DataFile& file, Trap& trap);

}  // namespace formwright
