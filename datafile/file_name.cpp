/*
 * Makes a typed name into an absolute upper-case path on the one drive, or raises the number of
 * the first rule it breaks. The checks run from the empty name and devices through drive and
 * characters to the single elements, so their order decides which error a doubly wrong name gives.
 * "." and ".." are resolved on the text alone; no disk is touched. Example: "w2/person.data"
 * becomes C:\W2\PERSON.DAT.
 */
#include "datafile/file_name.h"

#include <algorithm>
#include <array>
#include <vector>

#include "errors/failure.h"

namespace formwright {

namespace {

// Counts the whole result with its "C:"; a path of exactly 129 characters still passes.
constexpr std::size_t full_path_limit = 129;
constexpr std::size_t base_name_limit = 8;
constexpr std::size_t written_extension_limit = 3;
// An extension begun by the ninth character of an element without a dot.
constexpr std::size_t inserted_extension_limit = 4;

// Each entry needs exactly four characters, since names_device compares the four before the colon.
constexpr std::array<std::string_view, 8> device_names{"KYBD", "SCRN", "CONS", "COM1",
                                                       "COM2", "LPT1", "LPT2", "LPT3"};
constexpr std::string_view pipe_device = "PIPE";
// Searched only behind a drive prefix, so the colon of "C:" passes and a later one raises 64.
constexpr std::string_view refused_characters = "\"+,:;<=>[]|";

char upper_case(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}

std::string upper_cased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), upper_case);
  return result;
}

bool is_separator(char character) { return character == '\\' || character == '/'; }

bool names_device(std::string_view name) {
  // Without the colon in fifth place, "COM1" is an ordinary file name; "com1:" and "COM1:X" are
  // devices.
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string first_four = upper_cased(name.substr(0, 4));
  return first_four == pipe_device ||
         std::find(device_names.begin(), device_names.end(), first_four) != device_names.end();
}

// One path element by the 8.3 rules; raises 64 for an element they refuse.
std::string element_of_eight_three(std::string_view element) {
  // The element must not be empty, as front() needs a character; full_path keeps empty ones, "."
  // and ".." away.
  if (element.front() == '.') raise_failure(error::bad_file_name);
  const std::size_t dot = element.find('.');
  if (dot == std::string_view::npos) {
    if (element.size() <= base_name_limit) return std::string(element);
    // "PERSONNEL" becomes "PERSONNE.L"; whatever follows the twelfth character is dropped.
    return std::string(element.substr(0, base_name_limit)) + '.' +
           std::string(element.substr(base_name_limit, inserted_extension_limit));
  }
  if (element.find('.', dot + 1) != std::string_view::npos) raise_failure(error::bad_file_name);
  // A written dot switches the splitting off: "PERSONNEL.DAT" has its dot at index 9 and raises
  // 64.
  if (dot > base_name_limit) raise_failure(error::bad_file_name);
  const std::string_view extension = element.substr(dot + 1, written_extension_limit);
  // "NAME." is the file NAME, without an extension.
  if (extension.empty()) return std::string(element.substr(0, dot));
  return std::string(element.substr(0, dot + 1)) + std::string(extension);
}

}  // namespace

std::string full_path(std::string_view typed_name) {
  if (typed_name.empty()) raise_failure(error::bad_file_name_or_number);
  // Reading the data from a device is outside this program: such a name is
  // treated like a file that is not there.
  if (names_device(typed_name)) raise_failure(error::file_not_found);
  char drive = current_drive;
  std::string_view rest = typed_name;
  if (typed_name.size() >= 2 && typed_name[1] == ':') {
    drive = upper_case(typed_name[0]);
    rest = typed_name.substr(2);
  }
  const bool from_root = !rest.empty() && is_separator(rest.front());
  // Only the one drive has a current directory (its root).
  if (!from_root && drive != current_drive) raise_failure(error::device_unavailable);
  // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
  // control characters.
  if (std::any_of(typed_name.begin(), typed_name.end(),
                  [](char character) { return static_cast<unsigned char>(character) < 0x20; })) {
    raise_failure(error::bad_file_name);
  }
  if (rest.find_first_of(refused_characters) != std::string_view::npos) {
    raise_failure(error::bad_file_name);
  }

  // `written` holds views into this string, so it must stay alive and unchanged until the elements
  // are built.
  const std::string upper_rest = upper_cased(rest);
  std::vector<std::string_view> written;
  std::size_t start = from_root ? 1 : 0;
  for (;;) {
    const auto separator = std::find_if(upper_rest.begin() + static_cast<std::ptrdiff_t>(start),
                                        upper_rest.end(), is_separator);
    const auto end = static_cast<std::size_t>(separator - upper_rest.begin());
    // The piece behind the last separator is added even when empty, so `written` has at least one
    // entry and "A\" keeps its trailing empty element.
    written.push_back(std::string_view(upper_rest).substr(start, end - start));
    if (separator == upper_rest.end()) break;
    start = end + 1;
  }
  // Tested before the 8.3 cut: "A.TXT*" raises 64 although the star would be dropped.
  if (written.back().find_first_of("*?") != std::string_view::npos) {
    raise_failure(error::bad_file_name);
  }

  std::vector<std::string> elements;
  for (const std::string_view element : written) {
    if (element == ".") continue;
    if (element == "..") {
      // "W2\..\X" gives C:\X; a ".." with nothing left to remove would climb above the root.
      if (elements.empty()) raise_failure(error::bad_file_name);
      elements.pop_back();
      continue;
    }
    // Empty elements are kept, so a doubled separator stays in the path for the host side to
    // refuse.
    elements.push_back(element.empty() ? std::string() : element_of_eight_three(element));
  }

  // "." and ".." at the end leave the path naming a folder; nothing left is the root.
  std::string path{drive, ':'};
  for (const std::string& element : elements) path += '\\' + element;
  if (elements.empty()) path += '\\';
  if (path.size() > full_path_limit) raise_failure(error::bad_file_name);
  if (drive != current_drive) raise_failure(error::device_unavailable);
  return path;
}

}  // namespace formwright
