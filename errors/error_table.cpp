/*
 * Turns error numbers and fatal conditions into fixed message texts, by a table search for the
 * numbers and a switch for the conditions, with one shared fallback so that both lookups return a
 * text for every input.
 */
#include "errors/error_table.h"

#include <array>
#include <utility>

namespace formwright {

namespace {
// The size must match the rows: a larger one would add zero-filled rows, and number 0 would then
// find an empty text.
constexpr std::array<std::pair<int, std::string_view>, 44> texts{{
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, "Unprintable error"},
}};
constexpr std::string_view unprintable = "Unprintable error";
}  // namespace

// The view refers to a string literal, so it stays valid for the whole run and callers need not
// copy it.
std::string_view error_text(int number) {
  for (const auto& [known, text] : texts) {
    if (known == number) return text;
  }
  // Reached by gaps in the table such as 8, and by 0, the number a fatal Failure carries.
  return unprintable;
}

std::string_view fatal_text(FatalCondition condition) {
  switch (condition) {
    case FatalCondition::string_space_corrupt:
      return "String space corrupt";
    case FatalCondition::out_of_stack_space:
      return "Out of stack space";
    case FatalCondition::out_of_memory_at_start:
      return "Out of memory";
    // Not a failure, so it shares the fallback below.
    case FatalCondition::none:
      break;
  }
  return unprintable;
}

}  // namespace formwright
