// The name rules: typed names made into full paths, or refused.

#include "datafile/file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/failure.h"

namespace formwright {
namespace {

// The full path, or "!" and the error number.
std::string outcome_of(const std::string& typed_name) {
  try {
    return full_path(typed_name);
  } catch (const Failure& failure) {
    // Full paths begin with the drive, so a result with "!" in front cannot be mistaken for one.
    return "!" + std::to_string(failure.number());
  }
}

struct NameCase {
  std::string typed;
  std::string outcome;
};

// Used by the test framework to print the parameter, so that a failing case shows the name as
// typed, with its blanks visible between the quotes.
std::ostream& operator<<(std::ostream& out, const NameCase& name_case) {
  return out << '"' << name_case.typed << '"';
}

class NameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameRules, MakeTheFullPath) { EXPECT_EQ(outcome_of(GetParam().typed), GetParam().outcome); }

using namespace std::string_literals;

// The order of the checks shows in the last cases: "d:a+b" fails on the drive before its
// characters are looked at, while "d:\a+b" fails on the plus sign first.
INSTANTIATE_TEST_SUITE_P(
    Drives, NameRules,
    ::testing::Values(NameCase{"", "!52"}, NameCase{"person.dat", "C:\\PERSON.DAT"},
                      NameCase{"c:person.dat", "C:\\PERSON.DAT"},
                      NameCase{"C:\\person.dat", "C:\\PERSON.DAT"},
                      NameCase{"c:/w2/person.dat", "C:\\W2\\PERSON.DAT"},
                      NameCase{"w2\\Person.Dat", "C:\\W2\\PERSON.DAT"}, NameCase{"C:", "C:\\"},
                      // Another drive: no current directory, or no drive at all.
                      NameCase{"a:person.dat", "!68"}, NameCase{"d:\\person.dat", "!68"},
                      NameCase{"1:x", "!68"}, NameCase{"d:a+b", "!68"}, NameCase{"d:\\a+b", "!64"},
                      // A blank before the drive makes its colon a refused character.
                      NameCase{" a:person.dat", "!64"}));

// A device name counts only with its colon, in upper or lower case and whatever follows it.
// Without the colon, "LPT1" is an ordinary file name, and "LPT4:" is not a known device, so its
// colon is a refused character.
INSTANTIATE_TEST_SUITE_P(Devices, NameRules,
                         ::testing::Values(NameCase{"LPT1:", "!53"},
                                           NameCase{"lpt1:person.dat", "!53"},
                                           NameCase{"Cons:", "!53"}, NameCase{"kybd:", "!53"},
                                           NameCase{"SCRN:", "!53"}, NameCase{"COM1:", "!53"},
                                           NameCase{"com2:", "!53"}, NameCase{"LPT2:", "!53"},
                                           NameCase{"LPT3:", "!53"}, NameCase{"pipe:", "!53"},
                                           NameCase{"LPT1", "C:\\LPT1"}, NameCase{"LPT4:", "!64"}));

// Two literals need care: "\x01" stands apart from "A" because the escape would otherwise take the
// letter in as a hex digit, and the s suffix keeps the text after the zero byte. In "c:a:b" the
// first colon belongs to the drive and the second is refused.
INSTANTIATE_TEST_SUITE_P(
    Characters, NameRules,
    ::testing::Values(NameCase{"A\"B", "!64"}, NameCase{"A+B", "!64"}, NameCase{"A,B", "!64"},
                      NameCase{"AB:C", "!64"}, NameCase{"c:a:b", "!64"}, NameCase{"A;B", "!64"},
                      NameCase{"A<B", "!64"}, NameCase{"A=B", "!64"}, NameCase{"A>B", "!64"},
                      NameCase{"A[B", "!64"}, NameCase{"A]B", "!64"}, NameCase{"A|B", "!64"},
                      NameCase{"\x01"
                               "A",
                               "!64"},
                      NameCase{"A\tB", "!64"}, NameCase{"A\x1f", "!64"}, NameCase{"A\0B"s, "!64"},
                      NameCase{"*.DAT", "!64"}, NameCase{"W2\\P?.DAT", "!64"},
                      // Wildcards are refused only in the last element.
                      NameCase{"W*\\X.DAT", "C:\\W*\\X.DAT"},
                      // Only a to z are upper-cased; other bytes pass unchanged.
                      NameCase{"\xe9t\xe9.dat", "C:\\\xe9T\xe9.DAT"},
                      NameCase{"a~b!c", "C:\\A~B!C"}));

// The rules hold for each element of the path, folders included. More than eight characters before
// a dot, a second dot or a leading dot are refused, while characters after the third of a typed
// extension are dropped. That is also how the blank at the end of "person.dat " goes away; blanks
// elsewhere stay.
INSTANTIATE_TEST_SUITE_P(
    EightThree, NameRules,
    ::testing::Values(
        NameCase{"abcdefgh", "C:\\ABCDEFGH"}, NameCase{"abcdefghi", "C:\\ABCDEFGH.I"},
        NameCase{"abcdefghijklmnop", "C:\\ABCDEFGH.IJKL"},
        NameCase{"person.data", "C:\\PERSON.DAT"}, NameCase{"person.dat ", "C:\\PERSON.DAT"},
        NameCase{"person.d x", "C:\\PERSON.D X"}, NameCase{" person.dat", "C:\\ PERSON.DAT"},
        NameCase{"person.", "C:\\PERSON"}, NameCase{"folder.ext\\a.b", "C:\\FOLDER.EXT\\A.B"},
        NameCase{"abcdefghi.dat", "!64"}, NameCase{"abcdefghijklm.x", "!64"},
        NameCase{"a.b.c", "!64"}, NameCase{"w2.x.y\\a", "!64"}, NameCase{".profile", "!64"},
        NameCase{"...", "!64"}, NameCase{"w2\\.x", "!64"}));

// A single dot is dropped, and two dots remove the element before them: "a\b\..\..\c" goes from
// A\B to A, to the root and then to C. Two dots at the root are refused. An empty element is kept,
// so a doubled backslash stays doubled.
INSTANTIATE_TEST_SUITE_P(
    Elements, NameRules,
    ::testing::Values(NameCase{".", "C:\\"}, NameCase{".\\person.dat", "C:\\PERSON.DAT"},
                      NameCase{"w2\\.", "C:\\W2"}, NameCase{"w2\\..\\person.dat", "C:\\PERSON.DAT"},
                      NameCase{"a\\b\\..\\..\\c", "C:\\C"}, NameCase{"a\\b\\..", "C:\\A"},
                      NameCase{"w2\\", "C:\\W2\\"}, NameCase{"\\\\x", "C:\\\\X"},
                      NameCase{"..", "!64"}, NameCase{"\\..\\x", "!64"},
                      NameCase{"w2\\..\\..", "!64"}, NameCase{"c:..\\x", "!64"}));

// "C:" and thirteen folders of eight letters make 119 characters; the file
// name brings the full path to 129 or 130.
const std::string thirteen_folders = [] {
  std::string folders;
  // Nine characters each, 117 in all. With the drive and its backslash that is 120, which leaves
  // nine for the file name.
  for (int count = 0; count < 13; ++count) folders += "abcdefgh\\";
  return folders;
}();

TEST(NameRules, AllowFullPathsOfUpTo129Characters) {
  EXPECT_EQ(outcome_of(thirteen_folders + "bbbbb.dat").size(), 129u);
  // One letter more makes 130, which is refused with the same number as a bad character.
  EXPECT_EQ(outcome_of(thirteen_folders + "bbbbbb.dat"), "!64");
  // Dropped characters do not count.
  EXPECT_EQ(outcome_of(thirteen_folders + "bbbbb.datxyz").size(), 129u);
}

}  // namespace
}  // namespace formwright
