#include "console/linux/linux_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>
#include <utility>

#include "errors/failure.h"

namespace formwright {

namespace {

using Clock = std::chrono::steady_clock;

// The parallel driver's poll always says "writable", so a byte it keeps
// refusing is tried again after this pause instead of in a busy loop.
constexpr std::chrono::milliseconds retry_pause{5};

// A longer timeout than this would overflow the clock; it means "never" anyway.
constexpr std::chrono::hours longest_timeout{24 * 365 * 100};

// Bits 5, 4 and 3 of the status byte mean the same to the parallel and the
// USB printer drivers, and the USB printer class defines no other bits, so
// these three are the only ones read, whichever driver answers.
bool paper_out(int status) { return (status & LP_POUTPA) != 0; }
bool off_line(int status) { return (status & LP_PSELECD) == 0; }
bool fault(int status) { return (status & LP_PERRORP) == 0; }

std::optional<int> read_printer_status(int fd) {
  int status = 0;
  if (ioctl(fd, LPGETSTATUS, &status) != 0) return std::nullopt;
  return status;
}

// Milliseconds for poll, rounded up so that a wait never ends before `until`.
int poll_timeout(Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

}  // namespace

int printer_error_for(int errno_value, std::optional<int> status, bool deadline_passed) {
  if (!deadline_passed) {
    switch (errno_value) {
      case EIO:
        break;  // the status tells what kind of failure it was
      case ENOSPC:
        return error::out_of_paper;
      case ENODEV:
      case ENXIO:
      case EPIPE:
        return error::device_unavailable;
      case EACCES:
      case EPERM:
      case EBUSY:
        return error::permission_denied;
      default:
        return error::device_io_error;
    }
  }
  if (status) {
    if (paper_out(*status)) return error::out_of_paper;
    if (off_line(*status)) return error::device_timeout;
    if (fault(*status)) return error::device_fault;
  }
  if (deadline_passed) return error::device_timeout;
  return status ? error::device_io_error : error::device_unavailable;
}

LinuxPrinter::LinuxPrinter(std::string path, std::chrono::duration<double> timeout)
    : path_(std::move(path)),
      timeout_(std::chrono::duration_cast<Clock::duration>(
          std::clamp<std::chrono::duration<double>>(timeout, {}, longest_timeout))) {}

LinuxPrinter::~LinuxPrinter() { close(); }

void LinuxPrinter::open() {
  // Non-blocking, so that neither the open nor a write can hang on a printer
  // that does not answer; write_byte does the waiting, up to its deadline.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) raise_failure(error::device_unavailable);
  const auto refuse = [fd] {
    ::close(fd);
    raise_failure(error::device_unavailable);
  };
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) refuse();
  if (isatty(fd)) {
    // A serial printer or a pseudo-terminal: every byte must pass unchanged.
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) refuse();
    termios raw = settings;
    cfmakeraw(&raw);
    if (tcsetattr(fd, TCSANOW, &raw) != 0) refuse();
    terminal_settings_ = settings;
  }
  fd_ = fd;
}

void LinuxPrinter::write_byte(std::uint8_t byte) {
  // The deadline starts when the device first refuses the byte: most bytes
  // are taken at the first try, and need no clock read.
  std::optional<Clock::time_point> deadline;
  bool woken_in_vain = false;
  bool hung_up = false;
  for (;;) {
    // The count written is not examined: a call without an error counts as sent.
    if (::write(fd_, &byte, 1) >= 0) return;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) fail_byte(errno, false);
    if (!deadline) deadline = Clock::now() + timeout_;
    // A device that hung up and still says "try again" will never take it.
    if (hung_up) fail_unavailable();
    if (Clock::now() >= *deadline) fail_byte(errno, true);
    if (woken_in_vain) {
      std::this_thread::sleep_for(std::min<Clock::duration>(retry_pause, *deadline - Clock::now()));
    }
    pollfd entry{fd_, POLLOUT, 0};
    const int ready = poll(&entry, 1, poll_timeout(*deadline));
    woken_in_vain = ready > 0;
    hung_up = ready > 0 && (entry.revents & POLLHUP) != 0;
  }
}

void LinuxPrinter::fail_byte(int errno_value, bool deadline_passed) {
  // A terminal has no printer status; only printer drivers are asked.
  const std::optional<int> status = terminal_settings_ ? std::nullopt : read_printer_status(fd_);
  const int number = printer_error_for(errno_value, status, deadline_passed);
  if (number == error::device_unavailable) fail_unavailable();
  raise_failure(number);
}

void LinuxPrinter::fail_unavailable() {
  // The device is gone (unplugged, or a terminal that hung up): this
  // connection will never take a byte again, so the retry opens it anew and
  // finds the printer that has been put back.
  close();
  raise_failure(error::device_unavailable);
}

void LinuxPrinter::close() {
  if (fd_ < 0) return;
  // Bytes already written have passed the line discipline, so giving the
  // terminal its own settings back cannot change them.
  if (terminal_settings_) tcsetattr(fd_, TCSANOW, &*terminal_settings_);
  ::close(fd_);
  fd_ = -1;
  terminal_settings_.reset();
}

}  // namespace formwright
