// The real binary without a controlling terminal: keys from a file,
// standard output to a file.

#include <fcntl.h>
#include <gtest/gtest.h>

#include "harness.h"
#include "main/program_fixture.h"

namespace formwright::testing {
namespace {

// A status of -1 stands until the child has been waited for, and also for a child that did not
// exit by itself.
struct HeadlessRun {
  int status = -1;
  std::string output;
};

// Forks, moves the child into the folder and execs the binary there, so the relative names keys
// and output land in the test's own folder. Exit codes 126 and 127 tell a failed chdir or exec
// from an end of the program itself.
HeadlessRun run_headless(const Workspace& folder, const std::string& keys) {
  folder.write("keys", keys);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // no controlling terminal
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    const int in = ::open("keys", O_RDONLY);
    const int out = ::open("output", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::execl(FORMWRIGHT_BINARY, FORMWRIGHT_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The output is read only after waitpid, when the child can write no more.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(folder.path() / "output")};
}

TEST(HeadlessEndToEnd, WholeRunFromAFileOfAnswers) {
  Workspace folder;
  const std::string data = DataFileBuilder().record("Doe, Jane").then("\r\n").bytes;
  folder.write("PERSON.DAT", data);
  CapturePrinter printer(folder.path());
  printer.start();
  // The blank passes the title screen, person.dat and n answer the two prompts, and the last blank
  // closes the program. The lower-case name has to find PERSON.DAT.
  const HeadlessRun run = run_headless(folder, " person.dat\nn\n ");
  printer.stop();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  // One form is followed by 24 spacing lines, the feed for the finished file and the closing feed.
  EXPECT_EQ(printer.bytes(),
            forms_of(data)[0] + spacing_lines(24) + form_feed_line + form_feed_line);
}

TEST(HeadlessEndToEnd, InputEndingAtTheFirstPromptIsReported) {
  Workspace folder;
  const HeadlessRun run = run_headless(folder, " ");
  EXPECT_EQ(run.status, 0);
  // MatchesRegex has to match the whole output, so extra text before or after the report fails the
  // test.
  EXPECT_THAT(run.output, ::testing::MatchesRegex("\r\nInput past end of file in line 0 of module "
                                                  "VARN     at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"));
}

TEST(HeadlessEndToEnd, InputEndingAtTheFileNotFoundPromptIsReported) {
  Workspace folder;
  const HeadlessRun run = run_headless(folder, " nobody.dat\n ");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.output, ::testing::StartsWith("\r\nInput past end of file in line 0 of module VARN"));
}

}  // namespace
}  // namespace formwright::testing
