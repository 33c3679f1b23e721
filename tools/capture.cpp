// formwright-capture PATH OUTFILE
//
// Stands a pseudo-terminal in for a printer, for a machine without a
// parallel printer and for the end-to-end tests. PATH becomes a symbolic
// link to the terminal's slave side, in raw mode, and every byte written
// there is written to OUTFILE as soon as it arrives, unchanged and
// unbuffered. A program built with its printer setting at PATH (for
// example -DFORMWRIGHT_PRINTER=/tmp/formwright-printer) therefore leaves in
// OUTFILE exactly the bytes it would put on paper.
//
// Once PATH is ready, one line saying so goes to standard output. The
// command runs until SIGTERM, SIGINT or SIGHUP; it then writes out the bytes
// still on their way and removes the link. An existing symbolic link at PATH
// is replaced; anything else at PATH is left alone and the command fails.
// The command holds the slave side open itself, so that the terminal does
// not hang up between the printing program's closes and opens.
//
// Exit status: 0 after a signal, 1 on an error, 2 on wrong arguments.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr char command_name[] = "formwright-capture";

// After the signal, bytes that were written just before it may still be on
// their way through the terminal; they are taken until it stays quiet this long.
constexpr int quiet_milliseconds = 50;

class Capture {
 public:
  Capture(std::string path, std::string output_path)
      : path_(std::move(path)), output_path_(std::move(output_path)) {}

  int run() {
    block_end_signals();
    open_output();
    open_terminal();
    link_path();
    std::printf("%s: capturing %s (%s) into %s\n", command_name, path_.c_str(), slave_name_.c_str(),
                output_path_.c_str());
    std::fflush(stdout);
    copy_until_signal();
    copy_until_quiet();
    unlink_path();
    return 0;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    const int cause = errno;
    unlink_path();
    std::fprintf(stderr, "%s: %s: %s\n", command_name, what.c_str(), std::strerror(cause));
    std::exit(1);
  }

  // The end signals are taken as events of the loop, so that the link is
  // always removed; a closed standard output must not end the command either.
  void block_end_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) fail("cannot block signals");
    signal_fd_ = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signal_fd_ < 0) fail("cannot wait for signals");
    signal(SIGPIPE, SIG_IGN);
  }

  void open_output() {
    output_fd_ = open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output_fd_ < 0) fail(output_path_);
  }

  void open_terminal() {
    master_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_fd_ < 0) fail("cannot create a pseudo-terminal");
    if (grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0)
      fail("cannot unlock the pseudo-terminal");
    std::array<char, 128> name{};
    if (ptsname_r(master_fd_, name.data(), name.size()) != 0)
      fail("cannot name the pseudo-terminal");
    slave_name_ = name.data();
    slave_fd_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_fd_ < 0) fail(slave_name_);
    termios settings{};
    if (tcgetattr(slave_fd_, &settings) != 0) fail(slave_name_);
    cfmakeraw(&settings);
    if (tcsetattr(slave_fd_, TCSANOW, &settings) != 0) fail(slave_name_);
  }

  void link_path() {
    struct stat existing {};
    if (lstat(path_.c_str(), &existing) == 0) {
      if (!S_ISLNK(existing.st_mode)) {
        std::fprintf(stderr, "%s: %s exists and is not a symbolic link; it is left as it is\n",
                     command_name, path_.c_str());
        std::exit(1);
      }
      if (unlink(path_.c_str()) != 0) fail(path_);
    } else if (errno != ENOENT) {
      fail(path_);
    }
    // symlink refuses whatever may have appeared at PATH since the check.
    if (symlink(slave_name_.c_str(), path_.c_str()) != 0) fail(path_);
    linked_ = true;
  }

  // Removes the link only while it is still the one this command made.
  void unlink_path() {
    if (!linked_) return;
    linked_ = false;
    std::array<char, 256> target{};
    const ssize_t length = readlink(path_.c_str(), target.data(), target.size() - 1);
    if (length > 0 && slave_name_ == std::string(target.data(), static_cast<std::size_t>(length))) {
      unlink(path_.c_str());
    }
  }

  void copy_until_signal() {
    std::array<pollfd, 2> waits{{{master_fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}}};
    for (;;) {
      if (poll(waits.data(), waits.size(), -1) < 0) {
        if (errno == EINTR) continue;
        fail("cannot wait for the pseudo-terminal");
      }
      if (waits[0].revents & POLLIN) {
        copy_available();
      } else if (waits[0].revents & (POLLHUP | POLLERR)) {
        errno = EIO;
        fail("the pseudo-terminal hung up");
      }
      if (waits[1].revents & POLLIN) return;
    }
  }

  void copy_until_quiet() {
    pollfd wait{master_fd_, POLLIN, 0};
    while (poll(&wait, 1, quiet_milliseconds) > 0 && (wait.revents & POLLIN)) copy_available();
  }

  void copy_available() {
    std::array<char, 4096> buffer;
    const ssize_t count = read(master_fd_, buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      fail("cannot read the pseudo-terminal");
    }
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(count)) {
      const ssize_t step =
          write(output_fd_, buffer.data() + written, static_cast<std::size_t>(count) - written);
      if (step < 0) {
        if (errno == EINTR) continue;
        fail(output_path_);
      }
      written += static_cast<std::size_t>(step);
    }
  }

  std::string path_;
  std::string output_path_;
  std::string slave_name_;
  int signal_fd_ = -1;
  int output_fd_ = -1;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  bool linked_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s PATH OUTFILE\n"
                 "Makes PATH a pseudo-terminal that stands in for a printer and writes every\n"
                 "byte it receives to OUTFILE, until SIGTERM or SIGINT.\n",
                 command_name);
    return 2;
  }
  return Capture(argv[1], argv[2]).run();
}
