// A typed name made into a full path: either a path of the one drive by the
// 8.3 rules, or one of the name errors. Case and the kind of slash never
// change the outcome.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "datafile/file_name.h"
#include "errors/failure.h"

namespace {

using formwright::Failure;

constexpr std::size_t full_path_limit = 129;

// Aborting makes libFuzzer report the input as a crash.
void check(bool condition, const char* what, std::string_view name) {
  if (condition) return;
  std::fprintf(stderr, "file name: %s (name of %zu bytes)\n", what, name.size());
  std::abort();
}

// The path, or the error number raised.
using Outcome = std::variant<std::string, int>;

// Turns a raised Failure into a value, so that two runs compare with ==: equal means the same path
// or the same error number. Any other exception escapes and stops the fuzzer.
Outcome outcome_of(std::string_view name) {
  try {
    return formwright::full_path(name);
  } catch (const Failure& failure) {
    return failure.number();
  }
}

// ABCDEFGH.IJKL passes (dot at 8, extension of 4) but ABCDEFG.IJKL fails (dot at 7, extension of
// 4). A leading dot or a second dot fails at any length.
bool element_within_eight_three(std::string_view element) {
  if (element.empty()) return true;
  if (element.front() == '.') return false;
  const std::size_t dot = element.find('.');
  if (dot == std::string_view::npos) return element.size() <= 8;
  const std::string_view extension = element.substr(dot + 1);
  if (extension.find('.') != std::string_view::npos) return false;
  // A ninth character without a dot begins an extension of up to four.
  return dot <= 8 && (extension.size() <= 3 || (dot == 8 && extension.size() <= 4));
}

void check_path(const std::string& path, std::string_view name) {
  check(path.starts_with("C:\\"), "the path does not start with C:\\", name);
  check(path.size() <= full_path_limit, "the path is longer than 129 characters", name);
  check(std::none_of(path.begin(), path.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
        "the path holds a lower-case letter", name);
  // Without the cast, a byte of 0x80 or above would be negative where char is signed, and would
  // count as a control character.
  check(std::none_of(path.begin(), path.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
        "the path holds a control character", name);
  // The search starts at index 2 to pass over the drive's colon at index 1.
  check(path.find_first_of("\"+,:;<=>[]|/", 2) == std::string::npos,
        "the path holds a refused character", name);
  std::size_t start = 3;
  for (;;) {
    // For the last element find gives npos, which min turns into the path's size. C:\A\B.TXT gives
    // A (3 to 4), then B.TXT (5 to 10), where end equals the size and the loop stops.
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view element = std::string_view(path).substr(start, end - start);
    check(element != "." && element != "..", "the path holds a . or .. element", name);
    check(element_within_eight_three(element), "a path element breaks the 8.3 rules", name);
    if (end == path.size()) break;
    start = end + 1;
  }
}

// Changes only a to z, whatever the locale; other bytes stay as typed.
std::string upper_cased(std::string_view name) {
  std::string result(name);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string with_backslashes(std::string_view name) {
  std::string result(name);
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const Outcome outcome = outcome_of(name);
  if (const auto* path = std::get_if<std::string>(&outcome)) {
    check_path(*path, name);
  } else {
    const int number = std::get<int>(outcome);
    check(number == formwright::error::bad_file_name_or_number ||
              number == formwright::error::file_not_found ||
              number == formwright::error::bad_file_name ||
              number == formwright::error::device_unavailable,
          "an error other than 52, 53, 64 or 68", name);
    // This holds one way only: 52 demands an empty name, but an empty name may have another
    // outcome.
    check(number != formwright::error::bad_file_name_or_number || name.empty(),
          "52 for a name that is not empty", name);
  }
  // Both reruns compare the whole outcome, so a different error number fails just as a different
  // path does.
  check(outcome_of(upper_cased(name)) == outcome, "case changed the outcome", name);
  check(outcome_of(with_backslashes(name)) == outcome, "the kind of slash changed the outcome",
        name);
  return 0;
}
