// The capture command end to end: a pseudo-terminal at a path, standing in
// for the printer, and every byte it receives in a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/linux/linux_printer.h"

namespace formwright {
namespace {

using namespace std::chrono_literals;

// A path that cannot be opened gives an empty string too, so comparing the result with "" does not
// prove that the file is there.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// lstat looks at the link itself and does not follow it. A symbolic link whose target is gone
// still counts as existing, which stat would report as absent.
bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(FORMWRIGHT_CAPTURE, X_OK), 0) << "build formwright-capture first";
    std::string pattern = ::testing::TempDir() + "capture-XXXXXX";
    // mkdtemp replaces the six X in place, so the pattern names the real folder only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    printer_path = folder + "/printer";
    paper_path = folder + "/paper";
  }
  void TearDown() override {
    // A test that fails before its own stop() leaves the child running. It has to end before the
    // folder under it is removed.
    if (capture > 0) stop();
    std::system(("rm -rf '" + folder + "'").c_str());
  }

  // Starts the command and waits for its line saying the path is ready.
  void start() {
    int output[2];
    // The close-on-exec flag shuts both pipe ends in the child at execv. The copy dup2 makes on
    // standard output does not inherit the flag, so that one stays open.
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    capture = spawn({printer_path, paper_path}, output[1]);
    ::close(output[1]);
    std::string line;
    char c = 0;
    // The line is read byte by byte until its newline, the end of the pipe or ten seconds of
    // silence. The parent has closed its own write end by now, so a child that exits early shows
    // as end of file at once.
    pollfd wait{output[0], POLLIN, 0};
    while (poll(&wait, 1, 10'000) > 0 && ::read(output[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(output[0]);
    ASSERT_NE(line.find("capturing " + printer_path), std::string::npos) << line;
  }

  // Ends the command as a user would; gives its exit status.
  int stop() {
    kill(capture, SIGTERM);
    // The member is zeroed as its value is handed on, so TearDown does not signal a process that
    // has already been waited for.
    return wait_for(std::exchange(capture, 0));
  }

  // Runs the command with `arguments` to its end; gives its exit status.
  static int run(const std::vector<std::string>& arguments) {
    return wait_for(spawn(arguments, -1));
  }

  // Waits until the paper holds `size` bytes, or gives up after seconds.
  void wait_for_paper(std::size_t size) {
    // Ten thousand sleeps of 1 ms make at least ten seconds. Giving up is silent; the caller's
    // comparison of the paper then reports the missing bytes.
    for (int round = 0; round < 10'000; ++round) {
      struct stat info {};
      if (stat(paper_path.c_str(), &info) == 0 && static_cast<std::size_t>(info.st_size) >= size) {
        return;
      }
      std::this_thread::sleep_for(1ms);
    }
  }

  std::string folder;
  std::string printer_path;
  std::string paper_path;
  pid_t capture = 0;

 private:
  static pid_t spawn(const std::vector<std::string>& arguments, int standard_output) {
    // The pointers borrow the strings in `arguments`, which outlive this call. The list is built
    // before fork, so the child has nothing left to allocate.
    std::vector<char*> argv{const_cast<char*>("formwright-capture")};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(standard_output >= 0 ? standard_output : null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      ::close(null);
      execv(FORMWRIGHT_CAPTURE, argv.data());
      // _exit skips the exit handlers and buffered output copied from the test process. The status
      // 127 differs from the 0, 1 and 2 that the tests expect.
      _exit(127);
    }
    return child;
  }

  static int wait_for(pid_t child) {
    int status = 0;
    // A child ended by a signal gives -1, so a 0 from stop() also shows that the command handled
    // SIGTERM and exited by itself.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

TEST_F(CaptureTest, WritesEveryByteItReceivesAcrossClosesAndRemovesItsLink) {
  start();
  std::string sent;
  LinuxPrinter printer(printer_path, 5s);
  // The second round opens the path again after a close, so the paper must hold 2 x 256 = 512
  // bytes in order.
  for (int round = 0; round < 2; ++round) {
    printer.open();
    for (int value = 0; value < 256; ++value) {
      printer.write_byte(static_cast<std::uint8_t>(value));
      sent.push_back(static_cast<char>(value));
    }
    printer.close();
  }
  wait_for_paper(sent.size());
  EXPECT_EQ(stop(), 0);
  EXPECT_EQ(file_text(paper_path), sent);
  EXPECT_FALSE(exists(printer_path));
}

TEST_F(CaptureTest, ReplacesASymbolicLink) {
  ASSERT_EQ(symlink("/nowhere", printer_path.c_str()), 0);
  start();
  char target[256] = {};
  // readlink adds no terminator. The zeroed array and the size of one less keep the last byte as
  // the end of the string.
  ASSERT_GT(readlink(printer_path.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target).rfind("/dev/pts/", 0), 0u) << target;
  EXPECT_EQ(stop(), 0);
  EXPECT_FALSE(exists(printer_path));
  EXPECT_EQ(file_text(paper_path), "");
}

TEST_F(CaptureTest, LeavesAnythingElseAtThePathAlone) {
  std::ofstream(printer_path) << "keep";
  // A path that is refused gives 1, while wrong arguments give 2.
  EXPECT_EQ(run({printer_path, paper_path}), 1);
  EXPECT_EQ(file_text(printer_path), "keep");
}

TEST_F(CaptureTest, WrongArgumentsGiveTheUsage) {
  EXPECT_EQ(run({printer_path}), 2);
  EXPECT_EQ(run({printer_path, paper_path, "more"}), 2);
  EXPECT_FALSE(exists(printer_path));
}

}  // namespace
}  // namespace formwright
