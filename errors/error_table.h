#pragma once
// The fixed text of every error number and fatal condition.

#include <string_view>

#include "errors/failure.h"

namespace formwright {

// The text of an error number; "Unprintable error" for a number without one.
std::string_view error_text(int number);
std::string_view fatal_text(FatalCondition condition);

}  // namespace formwright
