// Resources over a long run: the real binary without a terminal prints one
// file five hundred times, answering "Y" each time, and holds the same
// descriptors at the end as after the first file. Under the sanitizers its
// leak check at exit would report on standard error and fail the exit status.

#include <gtest/gtest.h>

#include "reliability_support.h"

namespace formwright::testing {
namespace {

using namespace std::chrono_literals;

// The binary in the folder without a controlling terminal, its keys written
// by the test into a pipe as the run goes on.
class HeadlessProgram {
 public:
  explicit HeadlessProgram(const std::filesystem::path& folder) {
    int keys[2];
    if (::pipe2(keys, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::dup2(keys[0], STDIN_FILENO);
      ::dup2(::open("output", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDOUT_FILENO);
      ::dup2(::open("errors", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
      ::execl(FORMWRIGHT_BINARY, FORMWRIGHT_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(keys[0]);
    keys_ = keys[1];
  }
  ~HeadlessProgram() {
    end_of_keys();
    wait();
  }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  pid_t pid() const { return pid_; }
  void type(const std::string& keys) const {
    for (std::size_t sent = 0; sent < keys.size();) {
      const ssize_t count = ::write(keys_, keys.data() + sent, keys.size() - sent);
      if (count <= 0) return;
      sent += static_cast<std::size_t>(count);
    }
  }
  void end_of_keys() {
    if (keys_ >= 0) ::close(keys_);
    keys_ = -1;
  }
  // The exit status, or -1 after a signal.
  int wait() {
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
  int status_ = -1;
};

TEST(Resources, FiveHundredFilesKeepTheSameDescriptorsAndLeakNothing) {
  constexpr std::size_t files = 500;
  Workspace folder;
  const std::string data = records(1);
  folder.write("PERSON.DAT", data);
  CapturePrinter printer(folder.path(), "paper.bin");
  printer.start();
  const std::string one_file = forms_of(data)[0] + spacing_lines(24) + form_feed_line;
  const auto printed = [&](std::size_t count) {
    return eventually([&] { return printer.bytes().size() == count * one_file.size(); }, 120s);
  };

  HeadlessProgram program(folder.path());
  // Each time at the another-file question: the file and the printer open.
  program.type(" person.dat\n");
  ASSERT_TRUE(printed(1));
  const std::vector<std::string> after_the_first = open_descriptors(program.pid());
  for (std::size_t file = 2; file <= files; ++file) program.type("y\nperson.dat\n");
  ASSERT_TRUE(printed(files));
  const std::vector<std::string> after_the_last = open_descriptors(program.pid());
  program.type("n\n ");
  program.end_of_keys();
  EXPECT_EQ(program.wait(), 0);

  EXPECT_EQ(after_the_last, after_the_first);
  EXPECT_GT(after_the_first.size(), 3u);
  EXPECT_EQ(read_file(folder.path() / "errors"), "");
  EXPECT_EQ(read_file(folder.path() / "output"), "");
  printer.stop();
  std::string paper;
  for (std::size_t file = 0; file < files; ++file) paper += one_file;
  EXPECT_TRUE(printer.bytes() == paper + form_feed_line);
}

}  // namespace
}  // namespace formwright::testing
