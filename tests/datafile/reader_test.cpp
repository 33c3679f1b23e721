// The three reads of the data file over byte strings: every byte rule, the
// buffer of 512 bytes, the end of the data, and the errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/scripted_host.h"
#include "errors/failure.h"

namespace formwright {
namespace {

using testing::ScriptedHost;

// E: end test, I: item read, L: line read. An error is shown as "!" and its number.
struct Step {
  char operation;
  std::string outcome;
};

std::string run_step(DataFile& file, char operation) {
  try {
    switch (operation) {
      case 'E':
        return file.end_test() ? "true" : "false";
      case 'I':
        return file.item_read();
      default:
        return file.line_read();
    }
  } catch (const Failure& failure) {
    return "!" + std::to_string(failure.number());
  }
}

struct ReaderCase {
  // Also the source of the test's name, so two titles must still differ once test_name has reduced
  // them to letters, digits and underscores.
  const char* title;
  std::string bytes;
  std::vector<Step> steps;
};

// GoogleTest prints a parameter through this operator, so a failure shows the title instead of the
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ReaderCase& reader_case) {
  return out << reader_case.title;
}

// The title as a test name: letters and digits, words joined by underscores.
std::string test_name(const char* title) {
  std::string name;
  for (const char* character = title; *character != 0; ++character) {
    // The cast is needed because isalnum is undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(*character))) {
      // A run of other characters gives one underscore, and none at the start: "CR LF, lone CR"
      // becomes "CR_LF_lone_CR".
      name += *character;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

// All steps of a case run on one open file, so each read starts where the one before it stopped.
// That is how a case checks what a read consumed as well as what it returned.
TEST_P(ReaderTable, GivesTheReadsInTurn) {
  ScriptedHost host;
  host.script.bytes = GetParam().bytes;
  DataFile file(host);
  file.open_for_reading("T.DAT");
  for (std::size_t index = 0; index < GetParam().steps.size(); ++index) {
    const Step& step = GetParam().steps[index];
    // EXPECT rather than ASSERT, so the steps after a wrong one are still run and reported with
    // their number.
    EXPECT_EQ(run_step(file, step.operation), step.outcome)
        << "step " << index + 1 << " (" << step.operation << ")";
  }
}

using namespace std::string_literals;

// Cases with a NUL carry the s suffix, because a plain literal would be cut at its first NUL on
// becoming a std::string. Literals are split after \x1a where a hex digit follows, which would
// otherwise join the escape. In a line read, a CR straight after an LF is text: in "A\n\r\rB" the
// first CR stays and the second ends the line. A plain item drops both LF and such a CR. It loses
// blanks and tabs in front but only blanks behind, so "  \t Doe \tX \t  " gives "Doe \tX \t".
INSTANTIATE_TEST_SUITE_P(
    Bytes, ReaderTable,
    ::testing::Values(
        // The end of the data.
        ReaderCase{"empty file", "", {{'E', "true"}, {'L', "!62"}, {'I', "!62"}, {'E', "true"}}},
        ReaderCase{"only 1Ah bytes", "\x1a\x1a", {{'E', "true"}, {'L', "!62"}}},
        ReaderCase{"1Ah first hides the rest",
                   "\x1a"
                   "A\r\n",
                   {{'E', "true"}, {'I', "!62"}}},
        ReaderCase{"1Ah ends a line and stays unread",
                   "AB\x1a"
                   "CD\r\n",
                   {{'L', "AB"}, {'E', "true"}, {'L', "!62"}, {'E', "true"}}},
        ReaderCase{"1Ah ends a plain item", "AB\x1a,C", {{'I', "AB"}, {'E', "true"}}},
        ReaderCase{"1Ah ends a quoted item", "\"A,B\x1a\"", {{'I', "A,B"}, {'E', "true"}}},
        ReaderCase{
            "last line without line end", "ABC", {{'E', "false"}, {'L', "ABC"}, {'E', "true"}}},
        ReaderCase{"a final CR LF goes with the last line", "A\r\n", {{'L', "A"}, {'E', "true"}}},
        ReaderCase{"one more CR LF is data",
                   "A\r\n\r\n",
                   {{'L', "A"}, {'E', "false"}, {'L', ""}, {'E', "true"}}},
        // CR and LF in a line read.
        ReaderCase{"CR LF, lone CR and CR 1Ah end lines alike",
                   "A\r\nB\rC\r\x1a",
                   {{'L', "A"}, {'L', "B"}, {'L', "C"}, {'E', "true"}}},
        ReaderCase{"CR CR LF is a line end and an empty line",
                   "A\r\r\nB",
                   {{'L', "A"}, {'L', ""}, {'L', "B"}}},
        ReaderCase{
            "LF-only line ends stay in the line", "A\nB\nC\r\nD", {{'L', "A\nB\nC"}, {'L', "D"}}},
        ReaderCase{"CR after LF is text, the next CR ends the line",
                   "A\n\r\rB\n\n\rC",
                   {{'L', "A\n\r"}, {'L', "B\n\n\rC"}}},
        ReaderCase{"CR LF LF keeps the second LF", "A\r\n\nB\r\n", {{'L', "A"}, {'L', "\nB"}}},
        ReaderCase{"a line keeps commas, quotes, blanks and tabs",
                   " \tDoe, \"Jane\" \t\r\n",
                   {{'L', " \tDoe, \"Jane\" \t"}, {'E', "true"}}},
        ReaderCase{"an empty line is an empty text", "\r\nX", {{'L', ""}, {'L', "X"}}},
        ReaderCase{"NULs are dropped from lines", "\0A\0B\0\r\n"s, {{'L', "AB"}, {'E', "true"}}},
        ReaderCase{
            "a NUL alone is data but no text", "\0"s, {{'E', "false"}, {'L', ""}, {'E', "true"}}},
        ReaderCase{"a NUL between LF and CR: the CR ends the line",
                   "A\n\0\rB"s,
                   {{'L', "A\n"}, {'L', "B"}}},
        ReaderCase{"a NUL after the ending CR is left for the next read",
                   "A\r\0\nB"s,
                   {{'L', "A"}, {'L', "\nB"}}},
        // Plain items.
        ReaderCase{"plain item ends at CR LF", "Doe\r\nX", {{'I', "Doe"}, {'L', "X"}}},
        ReaderCase{"plain item with a comma leaves the rest of the line",
                   "Doe, Jane\r\nX",
                   {{'I', "Doe"}, {'L', " Jane"}, {'L', "X"}}},
        ReaderCase{"comma at the end of the line leaves an empty rest",
                   "Doe,\r\nX",
                   {{'I', "Doe"}, {'L', ""}, {'L', "X"}}},
        ReaderCase{"plain item drops leading blanks and tabs, trailing blanks only",
                   "  \t Doe \tX \t  \r\n",
                   {{'I', "Doe \tX \t"}, {'E', "true"}}},
        ReaderCase{"plain item drops LFs and runs on to the next CR",
                   "A\nB\nC\r\nD",
                   {{'I', "ABC"}, {'L', "D"}}},
        ReaderCase{"plain item drops a CR after LFs", "A\n\n\rB\n\r\rC", {{'I', "AB"}, {'L', "C"}}},
        ReaderCase{
            "a NUL between LF and CR: the CR ends the item", "A\n\0\rB"s, {{'I', "A"}, {'L', "B"}}},
        ReaderCase{
            "double quote inside a plain item is a character", "A\"B\" C\r\n", {{'I', "A\"B\" C"}}},
        ReaderCase{"tab before a quote: collected plain, formed quoted",
                   "\t\"Doe, Jane\"\r\n",
                   {{'I', "Doe"}, {'L', " Jane\""}}},
        ReaderCase{"tab before a quote without a closing one",
                   "\t\"Doe\r\n",
                   {{'I', "Doe"}, {'E', "true"}}},
        ReaderCase{
            "NUL before a quote makes a plain item", "\0\"A,B\"\r\n"s, {{'I', "A"}, {'L', "B\""}}},
        ReaderCase{"NULs are dropped from items", "D\0o\0e\r\n"s, {{'I', "Doe"}}},
        ReaderCase{"an empty line as an item", "\r\nX", {{'I', ""}, {'L', "X"}}},
        ReaderCase{"a line of blanks as an item", "    \r\nX", {{'I', ""}, {'L', "X"}}},
        ReaderCase{"blanks before the end of the data",
                   "A\r\n   ",
                   {{'L', "A"}, {'E', "false"}, {'I', "!62"}, {'E', "true"}}},
        ReaderCase{"blanks before 1Ah",
                   "   \x1a"
                   "A",
                   {{'E', "false"}, {'I', "!62"}}},
        ReaderCase{"blanks before the end read as a line", "   ", {{'L', "   "}, {'E', "true"}}},
        ReaderCase{"plain item at the end of the data", "Doe", {{'I', "Doe"}, {'E', "true"}}},
        ReaderCase{"CR ending an item, then another byte", "A\rB", {{'I', "A"}, {'L', "B"}}},
        // Quoted items.
        ReaderCase{"quoted item keeps commas and blanks",
                   "\"Doe, Jane \"\r\nX",
                   {{'I', "Doe, Jane "}, {'L', "X"}}},
        ReaderCase{"blanks before a quoted item are skipped",
                   "   \" A\"\r\n",
                   {{'I', " A"}, {'E', "true"}}},
        ReaderCase{"quoted item keeps tabs, CR and LF",
                   "\"\tA\r\nB\"\r\n",
                   {{'I', "\tA\r\nB"}, {'E', "true"}}},
        ReaderCase{"blanks and the line end after the closing quote are consumed",
                   "\"A\"    \r\nX",
                   {{'I', "A"}, {'L', "X"}}},
        ReaderCase{"lone CR after the closing quote", "\"A\"\rX", {{'I', "A"}, {'L', "X"}}},
        ReaderCase{"comma after the closing quote leaves the rest",
                   "\"A\"  , B\r\nX",
                   {{'I', "A"}, {'L', " B"}, {'L', "X"}}},
        ReaderCase{"comma after the closing quote, empty rest",
                   "\"A\",\r\nX",
                   {{'I', "A"}, {'L', ""}, {'L', "X"}}},
        ReaderCase{"another character after the closing quote begins the next read",
                   "\"A\"  B,C\r\nX",
                   {{'I', "A"}, {'L', "B,C"}, {'L', "X"}}},
        ReaderCase{"missing closing quote runs to the end of the data",
                   "\"A\r\nB,C\r\n",
                   {{'I', "A\r\nB,C\r\n"}, {'E', "true"}}},
        ReaderCase{"missing closing quote runs to the next quote",
                   "\"A\r\nB\"\r\nC",
                   {{'I', "A\r\nB"}, {'L', "C"}}},
        ReaderCase{"empty quoted item", "\"\"\r\nX", {{'I', ""}, {'L', "X"}}},
        ReaderCase{"NULs are dropped from quoted items", "\"A\0B\"\r\n"s, {{'I', "AB"}}},
        ReaderCase{"quoted item at the end of the data", "\"A\"", {{'I', "A"}, {'E', "true"}}}),
    [](const auto& param_info) { return test_name(param_info.param.title); });

// Bytes next to the ones with a meaning of their own, which a search of
// several bytes at a time must not take for them.
const std::string near_misses = "a\xff\x8d\x8a\x9a\x80\x0e\x0c\x1b\x19\x01\x2d\x23\x21\x20";

// Steps of 7 through the 15 near misses visit each one once before repeating, as 7 and 15 share no
// factor. The text begins with a, 0Ch, blank, 0Eh, so neighbours vary and the same length always
// gives the same text.
std::string filler(std::size_t length) {
  std::string text;
  for (std::size_t index = 0; index < length; ++index) {
    text += near_misses[(index * 7) % near_misses.size()];
  }
  return text;
}

TEST(Reader, FindsLineEndsAtEveryPlaceInTheBuffer) {
  // Lines of every length from 0 to 40, so that the line ends fall at every
  // offset of the buffer and across its end.
  std::string bytes;
  std::vector<std::string> lines;
  for (std::size_t round = 0; round < 30; ++round) {
    for (std::size_t length = 0; length <= 40; ++length) {
      // The round is added to the length: round 0 makes lines of 0 to 40 bytes, round 29 lines of
      // 29 to 69. The line ends therefore fall differently in each round.
      lines.push_back(filler(length + round));
      bytes += lines.back() + "\r\n";
    }
  }
  ScriptedHost host;
  host.script.bytes = bytes;
  DataFile file(host);
  file.open_for_reading("T.DAT");
  // ASSERT stops at the first wrong line, since the reads after it would probably be out of step
  // too.
  for (const std::string& line : lines) ASSERT_EQ(file.line_read(), line);
  EXPECT_TRUE(file.end_test());
}

TEST(Reader, FindsEachMeaningfulByteAtEveryOffset) {
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string text = filler(length);
    // The x keeps the text from being empty. At length 0 a 1Ah would otherwise be the first byte
    // of the file, and the line read would fail with 62 instead of returning a text.
    const std::string plain = "x" + text;
    // A plain item loses its trailing blanks, and the filler ends in a blank at lengths 3 and 18.
    // At length 3 the item is x, a, 0Ch without the blank after them. The x also guarantees that
    // the search finds something.
    const std::string plain_value = plain.substr(0, plain.find_last_not_of(' ') + 1);
    // In the LF case the B separates the LF from the CR, because a CR right after an LF would not
    // end the line. The quoted case expects the whole text, as blanks inside quotes are kept.
    const std::vector<ReaderCase> cases = {
        {"CR", text + "\rB", {{'L', text}, {'L', "B"}}},
        {"LF", text + "\nB\r\n", {{'L', text + "\nB"}}},
        {"NUL", text + std::string(1, '\0') + "B\r\n", {{'L', text + "B"}}},
        {"1Ah", plain + "\x1a" + "B", {{'L', plain}, {'E', "true"}}},
        {"comma", plain + ",B", {{'I', plain_value}, {'L', "B"}}},
        {"quote", "\"" + text + "\"B", {{'I', text}, {'L', "B"}}},
    };
    for (const ReaderCase& reader_case : cases) {
      // Each case gets its own host and file, so nothing buffered by one can reach the next.
      ScriptedHost host;
      host.script.bytes = reader_case.bytes;
      DataFile file(host);
      file.open_for_reading("T.DAT");
      for (const Step& step : reader_case.steps) {
        EXPECT_EQ(run_step(file, step.operation), step.outcome)
            << reader_case.title << " after " << length << " bytes";
      }
    }
  }
}

TEST(Reader, ReadsThroughRequestsOfTheBufferSize) {
  ScriptedHost host;
  // Longer than the buffer, so one line has to be put together over several refills.
  const std::string long_line(5000, 'x');
  host.script.bytes = long_line + "\r\nB";
  DataFile file(host);
  file.open_for_reading("T.DAT");
  EXPECT_EQ(file.line_read(), long_line);
  EXPECT_EQ(file.line_read(), "B");
  EXPECT_TRUE(file.end_test());
  // Each request asks for a whole buffer; the last one finds the physical end.
  const std::vector<std::size_t> expected(host.script.bytes.size() / DataFile::buffer_size + 2,
                                          DataFile::buffer_size);
  // The file has 5000 + 2 + 1 = 5003 bytes. With a buffer of 512 that is 9 full requests, one that
  // returns the remaining 395 bytes and one that returns 0, 11 in all. The size asked for stays
  // the same even when less is left.
  EXPECT_EQ(host.script.request_sizes, expected);
}

TEST(Reader, PutsBackAcrossTheEndOfABuffer) {
  // With a buffer of 512 the CR is at offset 511, the last byte of the first buffer, or at 512,
  // the first byte of the second. In the first case the B must be fetched by a refill before it
  // can be put back.
  for (const std::size_t line_length : {DataFile::buffer_size - 1, DataFile::buffer_size}) {
    ScriptedHost host;
    // The CR is the last byte of one buffer or the first of the next; the byte
    // after it is looked at and put back.
    host.script.bytes = std::string(line_length, 'a') + "\rB";
    DataFile file(host);
    file.open_for_reading("T.DAT");
    EXPECT_EQ(file.line_read(), std::string(line_length, 'a'));
    // The B was only looked at, to see whether an LF follows the CR, so it must still count as
    // data and come out of the next read.
    EXPECT_FALSE(file.end_test());
    EXPECT_EQ(file.item_read(), "B");
  }
}

TEST(Reader, EndStaysMetWhenTheFileGrows) {
  ScriptedHost host;
  host.script.bytes = "A";
  DataFile file(host);
  file.open_for_reading("T.DAT");
  EXPECT_EQ(file.line_read(), "A");
  EXPECT_TRUE(file.end_test());
  // The source reads the script by reference, so a further request would find these bytes. The
  // reads below show that an end once met is remembered and the file is not asked again.
  host.script.bytes += "\r\nMORE\r\n";
  EXPECT_TRUE(file.end_test());
  EXPECT_EQ(run_step(file, 'L'), "!62");
}

TEST(Reader, RefusedReadLeavesTheFileOpenAfterWhatWasTaken) {
  ScriptedHost host;
  host.script.bytes = std::string(DataFile::buffer_size, 'a') + "bc\r\nD";
  // Requests count from 0: the first delivers a buffer full of a, and the second, needed to find
  // the end of the line, is refused.
  host.script.refused_request = 1;
  host.script.refusal_number = error::disk_not_ready;
  DataFile file(host);
  file.open_for_reading("T.DAT");
  // The bytes already collected for this line are lost with the failure; they are neither returned
  // nor put back.
  EXPECT_EQ(run_step(file, 'L'), "!71");
  EXPECT_TRUE(file.is_open());
  // Run again, the read goes on from where the refused one stopped.
  EXPECT_EQ(file.line_read(), "bc");
  EXPECT_EQ(file.line_read(), "D");
}

TEST(Reader, ReopeningReadsFromTheFirstByteAgain) {
  ScriptedHost host;
  host.script.bytes = "A\r\nB";
  DataFile file(host);
  file.open_for_reading("t.dat");
  EXPECT_EQ(run_step(file, 'L'), "A");
  EXPECT_EQ(run_step(file, 'L'), "B");
  EXPECT_TRUE(file.end_test());
  // The close is required, because opening a file that is still open is an error. The new open
  // gets a new source, which starts at position 0, and the end met before is forgotten.
  file.close();
  EXPECT_FALSE(file.is_open());
  file.open_for_reading("t.dat");
  EXPECT_FALSE(file.end_test());
  EXPECT_EQ(file.line_read(), "A");
  // The host receives a full path in capitals: "t.dat" becomes "C:\T.DAT".
  EXPECT_EQ(host.opened_paths, (std::vector<std::string>{"C:\\T.DAT", "C:\\T.DAT"}));
}

TEST(Reader, OpeningWhileOpenRaises55AndKeepsTheFile) {
  ScriptedHost host;
  host.script.bytes = "A\r\n";
  DataFile file(host);
  file.open_for_reading("T.DAT");
  try {
    file.open_for_reading("OTHER.DAT");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), error::file_already_open);
  }
  // The second open is refused before the host is asked, so only the first path was recorded and
  // the open file keeps its place.
  EXPECT_EQ(host.opened_paths.size(), 1u);
  EXPECT_EQ(file.line_read(), "A");
}

// Both names are refused by the data file itself: the host sees no path, and the file is not left
// half open.
TEST(Reader, FailedOpenLeavesTheFileClosed) {
  ScriptedHost host;
  DataFile file(host);
  EXPECT_THROW(file.open_for_reading(""), Failure);
  EXPECT_THROW(file.open_for_reading("A+B"), Failure);
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(host.opened_paths.empty());
}

// A file of a few opening bytes and then endless blanks-free text.
class EndlessSource : public DataSource {
 public:
  explicit EndlessSource(std::string opening) : opening_(std::move(opening)) {}
  // Fills the whole buffer with x first and then lays the opening over its start, so the order
  // matters. It always reports a full buffer, so the end of the data never comes. With an opening
  // of one quote and a buffer of 512, the first request gives the quote and 511 x, later ones 512
  // x.
  std::size_t read(std::span<std::uint8_t> buffer) override {
    std::fill(buffer.begin(), buffer.end(), 'x');
    const std::size_t count = std::min(opening_.size(), buffer.size());
    std::memcpy(buffer.data(), opening_.data(), count);
    // What has been delivered is removed, so an opening longer than the buffer would go on in the
    // next request.
    opening_.erase(0, count);
    return buffer.size();
  }

 private:
  std::string opening_;
};

// Ignores the path and gives each source its own copy of the opening, so a source using up its
// copy leaves the host's text whole.
class EndlessHost : public HostFiles {
 public:
  explicit EndlessHost(std::string opening) : opening_(std::move(opening)) {}
  std::unique_ptr<DataSource> open_for_reading(std::string_view) override {
    return std::make_unique<EndlessSource>(opening_);
  }

 private:
  std::string opening_;
};

// The read and the bytes before the endless text.
struct LimitCase {
  char operation;
  std::string opening;
};

class TextLimit : public ::testing::TestWithParam<LimitCase> {};

// The endless x holds no byte that could end a line or an item, so the read can only finish by
// reaching the limit. The failure must leave the file open, as a refused read does.
TEST_P(TextLimit, TextPastTheMemoryForTextsRaises14) {
  EndlessHost host(GetParam().opening);
  DataFile file(host);
  file.open_for_reading("T.DAT");
  EXPECT_EQ(run_step(file, GetParam().operation), "!14");
  EXPECT_TRUE(file.is_open());
}

// Covers the three ways of collecting text: a line, a plain item after a skipped blank, and a
// quoted item whose closing quote never comes.
INSTANTIATE_TEST_SUITE_P(Reads, TextLimit,
                         ::testing::Values(LimitCase{'L', ""}, LimitCase{'I', " "},
                                           LimitCase{'I', "\""}));

}  // namespace
}  // namespace formwright
