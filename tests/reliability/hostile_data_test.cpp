// Data files that someone else's tool, or chance, made: random bytes, a
// line too long for the memory for texts, a file that changes while it is
// read, a file that became a folder. Nothing crashes, the error numbers are
// the reader's, and whatever reaches paper is whole forms.

#include <gtest/gtest.h>

#include <random>

#include "datafile/linux/linux_host_files.h"
#include "reliability_support.h"

namespace formwright::testing {
namespace {

// The paper is the forms, each whole and in their order, with nothing but
// spacing lines and form feed lines around them.
::testing::AssertionResult whole_forms(const std::string& paper,
                                       const std::vector<std::string>& forms) {
  std::size_t at = 0;
  std::size_t next = 0;
  while (at < paper.size()) {
    if (next < forms.size() && paper.compare(at, forms[next].size(), forms[next]) == 0) {
      at += forms[next++].size();
    } else if (paper.compare(at, 6, spacing_lines(1)) == 0) {
      at += 6;
    } else if (paper.compare(at, 3, form_feed_line) == 0) {
      at += 3;
    } else {
      return ::testing::AssertionFailure()
             << "byte " << at << ", after " << next << " forms, begins no whole form";
    }
  }
  if (next != forms.size()) {
    return ::testing::AssertionFailure() << next << " of " << forms.size() << " forms printed";
  }
  return ::testing::AssertionSuccess();
}

// Answers for every way a file can end: the another-file question, the
// cannot-handle message's key, the closing pause and its key.
void answer_whatever_comes(FakeKeyboardDevice& keys, const std::string& name) {
  keys.add_text(" ");
  keys.add_text(name + "\r");
  keys.add_text("n\r");
  keys.add({});
  keys.add_text(" ");
  keys.add({});
  keys.add_text(" ");
}

bool is_reader_error(int number) {
  return number == 0 || number == error::input_past_end || number == error::out_of_string_space;
}

struct RandomCase {
  const char* name;
  unsigned seed;
  // Uniform bytes, or mostly the bytes that mean something to the reader.
  bool reader_bytes;
};

void PrintTo(const RandomCase& c, std::ostream* out) { *out << c.name; }

std::string random_data(const RandomCase& c) {
  std::mt19937 random(c.seed);
  const std::string significant("\r\r\n\n,\"  \t\0ab19\xff", 15);
  std::string data(64 * 1024, '\0');
  for (char& byte : data) {
    byte = c.reader_bytes ? significant[random() % significant.size()]
                          : static_cast<char>(random() & 0xFF);
    // The end of the data, seldom enough for records to come before it.
    if (random() % 65536 == 0) {
      byte = '\x1a';
    } else if (byte == '\x1a') {
      byte = 'z';
    }
  }
  return data;
}

class RandomBytes : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomBytes, EndNormallyWithWholeFormsOnPaper) {
  const std::string data = random_data(GetParam());
  FakeRun run(data);
  answer_whatever_comes(run.keys, "person.dat");
  const ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, EndKind::normal) << end.standard_output;
  EXPECT_PRED1(is_reader_error, run.trapped_error_number());
  EXPECT_TRUE(whole_forms(run.printer_device.bytes, forms_of(data)));
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomBytes,
    ::testing::Values(RandomCase{"Uniform1", 1, false}, RandomCase{"Uniform2", 2, false},
                      RandomCase{"Uniform3", 3, false}, RandomCase{"Uniform4", 4, false},
                      RandomCase{"ReaderBytes1", 1, true}, RandomCase{"ReaderBytes2", 2, true},
                      RandomCase{"ReaderBytes3", 3, true}, RandomCase{"ReaderBytes4", 4, true},
                      RandomCase{"ReaderBytes5", 5, true}, RandomCase{"ReaderBytes6", 6, true}),
    [](const auto& test) { return std::string(test.param.name); });

class FilesInAFolder : public ::testing::Test {
 protected:
  void write_file(const std::string& name, std::size_t size, const std::string& end = "") const {
    std::ofstream out(folder.path() / name, std::ios::binary);
    const std::string chunk(1 << 20, 'x');
    for (std::size_t left = size; left > 0; left -= std::min(left, chunk.size())) {
      out.write(chunk.data(), static_cast<std::streamsize>(std::min(left, chunk.size())));
    }
    out << end;
  }
  std::filesystem::path path(const std::string& name) const { return folder.path() / name; }

  Workspace folder;
  LinuxHostFiles files{folder.path()};
  DataFile file{files};
};

TEST_F(FilesInAFolder, TextOfTheLimitIsReadWholeOneByteMoreIsOutOfStringSpace) {
  write_file("LIMIT.DAT", DataFile::text_limit);
  write_file("OVER.DAT", DataFile::text_limit + 1, "\r\n");
  file.open_for_reading("limit.dat");
  EXPECT_EQ(file.line_read().size(), DataFile::text_limit);
  EXPECT_TRUE(file.end_test());
  file.close();
  file.open_for_reading("over.dat");
  EXPECT_EQ(failure_of([&] { file.line_read(); }), error::out_of_string_space);
  file.close();
  file.open_for_reading("over.dat");
  EXPECT_EQ(failure_of([&] { file.item_read(); }), error::out_of_string_space);
}

TEST_F(FilesInAFolder, GrownAfterItsEndWasMetStaysEnded) {
  folder.write("DATA.DAT", "first");
  file.open_for_reading("data.dat");
  EXPECT_EQ(file.line_read(), "first");
  EXPECT_TRUE(file.end_test());
  std::ofstream(path("DATA.DAT"), std::ios::app) << "\r\nsecond\r\n";
  EXPECT_TRUE(file.end_test());
  EXPECT_EQ(failure_of([&] { file.line_read(); }), error::input_past_end);
  EXPECT_EQ(failure_of([&] { file.item_read(); }), error::input_past_end);
}

TEST_F(FilesInAFolder, TruncatedWhileReadEndsWithWhatWasTakenThenStaysEnded) {
  const std::string line_1(1000, 'a');
  const std::string line_2(1000, 'b');
  const std::string content = line_1 + "\r\n" + line_2 + "\r\n";
  folder.write("DATA.DAT", content);
  file.open_for_reading("data.dat");
  EXPECT_EQ(file.line_read(), line_1);
  std::filesystem::resize_file(path("DATA.DAT"), 0);
  // What the last request brought is read; then the end.
  const std::string rest = file.line_read();
  EXPECT_LT(rest.size(), line_2.size());
  EXPECT_TRUE(line_2.starts_with(rest));
  EXPECT_TRUE(file.end_test());
  folder.write("DATA.DAT", content + content);
  EXPECT_TRUE(file.end_test());
  EXPECT_EQ(failure_of([&] { file.line_read(); }), error::input_past_end);
}

// Cuts the data file to nothing at the first byte of the first form, while the
// reader holds part of the file in its buffer.
class PrinterThatTruncates : public FakePrinterDevice {
 public:
  explicit PrinterThatTruncates(std::filesystem::path file) : file_(std::move(file)) {}
  void write_byte(std::uint8_t byte) override {
    if (writes == 0) std::filesystem::resize_file(file_, 0);
    FakePrinterDevice::write_byte(byte);
  }

 private:
  std::filesystem::path file_;
};

TEST_F(FilesInAFolder, TruncatedWhileTheProgramPrintsItEndsWithWholeForms) {
  const std::string data = records(3);
  folder.write("PERSON.DAT", data);
  PrinterThatTruncates printer(path("PERSON.DAT"));
  FakeRun run(files, printer);
  answer_whatever_comes(run.keys, "person.dat");
  const ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, EndKind::normal);
  EXPECT_PRED1(is_reader_error, run.trapped_error_number());
  // The reader's buffer held the second record whole but not the third.
  const std::vector<std::string> forms = forms_of(data.substr(0, 512));
  EXPECT_EQ(forms.size(), 2u);
  EXPECT_TRUE(whole_forms(printer.bytes, forms));
}

TEST_F(FilesInAFolder, ReplacedByAFolderBetweenTwoFilesCannotBeHandled) {
  const std::string data = records(1);
  folder.write("PERSON.DAT", data);
  FakePrinterDevice printer;
  FakeRun run(files, printer);
  run.screen_device.keep_pictures = true;
  run.keys.on_fetch = [&] {
    if (run.program.screen.row_text(7).starts_with("Do you wish to input another? (Y/N)?") &&
        std::filesystem::is_regular_file(path("PERSON.DAT"))) {
      std::filesystem::remove(path("PERSON.DAT"));
      std::filesystem::create_directory(path("PERSON.DAT"));
    }
  };
  run.keys.add_text(" ");
  run.keys.add_text("person.dat\r");
  run.keys.add_text("y\r");
  run.keys.add_text("person.dat\r");
  run.keys.add_text(" ");  // the cannot-handle message
  run.keys.add({});
  run.keys.add_text(" ");
  const ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, EndKind::normal);
  EXPECT_EQ(run.trapped_error_number(), error::path_file_access_error);
  EXPECT_TRUE(
      run.showed(10, "There is an error, however this program is not capable of handling the"));
  // The second file printed nothing, so there is no closing feed.
  EXPECT_EQ(printer.bytes, forms_of(data)[0] + spacing_lines(24) + form_feed_line);
}

// One line of 200 MB where the first item should be: the program stops
// collecting it at the memory for texts, with error 14 and the cannot-handle
// message, instead of taking memory until the machine runs out.
TEST(HugeLineEndToEnd, OutOfStringSpaceInBoundedMemory) {
  Workspace folder;
  {
    std::ofstream out(folder.path() / "HUGE.DAT", std::ios::binary);
    const std::string chunk(1 << 20, 'x');
    for (int megabyte = 0; megabyte < 200; ++megabyte) out << chunk;
  }
  CapturePrinter printer(folder.path(), "paper.bin");
  printer.start();
  Terminal terminal(folder.path());
  terminal.start_program();
  ASSERT_TRUE(terminal.pass_the_title_screen()) << terminal.screen();
  terminal.answer("huge.dat");
  ASSERT_TRUE(terminal.shows(11, "itself.  Sorry.  Try again.")) << terminal.screen();
  EXPECT_EQ(terminal.row(10),
            "There is an error, however this program is not capable of handling the");
  const std::optional<pid_t> program = program_process(terminal);
  ASSERT_TRUE(program);
  const long peak_kibibytes = status_kibibytes(*program, "VmHWM");
  terminal.key("Space");
  ASSERT_TRUE(terminal.shows(17, "Press any key....")) << terminal.screen();
  terminal.key("Space");
  ASSERT_TRUE(terminal.program_ended());
  EXPECT_EQ(terminal.status(), "0");
  printer.stop();
  EXPECT_EQ(printer.bytes(), "");

  RecordProperty("peak_resident_kib", std::to_string(peak_kibibytes));
  std::printf("peak resident memory while reading the 200 MB line: %ld KiB\n", peak_kibibytes);
  ASSERT_GT(peak_kibibytes, 0);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow and its quarantine of freed blocks come on top.
  constexpr long bound_kibibytes = 320 * 1024;
#else
  constexpr long bound_kibibytes = 200 * 1024;
#endif
  EXPECT_LT(peak_kibibytes, bound_kibibytes);
}

}  // namespace
}  // namespace formwright::testing
