#pragma once
// The name rules: a typed name made into a full path such as C:\W2\PERSON.DAT.

#include <string>
#include <string_view>

namespace formwright {

// The one drive there is; its current directory is its root.
inline constexpr char current_drive = 'C';

// Raises 52 for an empty name, 53 for a device name, 68 for a drive that is
// not there and 64 for a name the rules refuse.
std::string full_path(std::string_view typed_name);

}  // namespace formwright
