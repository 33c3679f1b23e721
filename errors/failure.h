#pragma once
// Raising a failure: an operation that fails throws its error number and
// stops. What it had already done stays done; the trap decides what follows.

#include <cstdint>
#include <source_location>
#include <string>

namespace formwright {

// Where a failure was raised, as the failure report shows it: a stable pair
// of numbers derived from the source file and line of the raising call.
struct FailureLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  static FailureLocation of(const std::source_location& where);
  // "XXXX:XXXX", upper-case hexadecimal.
  std::string text() const;
  friend bool operator==(const FailureLocation&, const FailureLocation&) = default;
};

// Conditions that no handler can take; they carry a text but no error number.
enum class FatalCondition {
  none,
  string_space_corrupt,  // failure report
  out_of_stack_space,    // failure report
  out_of_memory_at_start,  // short report
};

class Failure {
 public:
  Failure(int number, FailureLocation where) : number_(number), where_(where) {}
  Failure(FatalCondition condition, FailureLocation where)
      : number_(0), condition_(condition), where_(where) {}

  int number() const { return number_; }
  FatalCondition condition() const { return condition_; }
  bool fatal() const { return condition_ != FatalCondition::none; }
  FailureLocation where() const { return where_; }

 private:
  int number_;
  FatalCondition condition_ = FatalCondition::none;
  FailureLocation where_;
};

// Throws Failure(number); never returns.
[[noreturn]] void raise_failure(int number,
                                const std::source_location& where = std::source_location::current());
[[noreturn]] void raise_fatal(FatalCondition condition,
                              const std::source_location& where = std::source_location::current());

// Error numbers this program raises.
namespace error {
inline constexpr int illegal_function_call = 5;
inline constexpr int out_of_string_space = 14;
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_name_or_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_media_error = 72;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace error

}  // namespace formwright
