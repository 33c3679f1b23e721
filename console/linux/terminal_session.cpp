#include "console/linux/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "console/screen_device.h"

namespace formwright {
namespace {

// Signals that end the program: the terminal is given back, then the signal
// takes its usual effect.
constexpr std::array terminating_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array crash_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A sequence the signal handlers may send: a fixed buffer, since they
// cannot allocate.
struct SignalSafeBytes {
  std::array<char, 256> bytes{};
  std::atomic<std::size_t> length{0};

  void assign(std::string_view text) {
    if (text.size() > bytes.size()) throw std::length_error("terminal sequence too long");
    length.store(0);
    std::memcpy(bytes.data(), text.data(), text.size());
    length.store(text.size());
  }
};

// The one session's state, shared with the signal handlers; everything they
// touch is a plain value set before they are installed, or a lock-free atomic.
struct SessionState {
  std::atomic<bool> open{false};
  int tty = -1;
  int wake_read = -1;
  int wake_write = -1;
  termios saved{};
  termios raw{};
  std::atomic<bool> raw_wanted{false};   // raw mode is to be kept after a continue
  std::atomic<bool> raw_applied{false};  // the terminal's settings are the raw ones
  std::atomic<bool> used{false};         // bytes went out that the restore sequence undoes
  std::atomic<unsigned> events{0};
  std::atomic<bool> redraw_requested{false};
  SignalSafeBytes restore_sequence;
  SignalSafeBytes raw_mode_sequence;
  std::array<struct sigaction, NSIG> previous_actions{};
  std::array<bool, NSIG> handled{};
};

SessionState state;

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

// Everything below up to the handlers is async-signal-safe.

void write_fully(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(state.tty, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal went away: nothing more can be shown
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void send(const SignalSafeBytes& sequence) {
  write_fully(sequence.bytes.data(), sequence.length.load());
}

void apply_settings(const termios& settings) {
  // Blocked, SIGTTOU does not stop a program that is in the background:
  // giving the user's settings back must not wait for the foreground.
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  while (tcsetattr(state.tty, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void apply_raw_mode() {
  state.raw_applied.store(true);
  apply_settings(state.raw);
  state.used.store(true);
  send(state.raw_mode_sequence);
}

void restore_terminal() {
  if (state.used.exchange(false)) send(state.restore_sequence);
  if (state.raw_applied.exchange(false)) apply_settings(state.saved);
}

void post(TerminalSession::Event event) {
  state.events.fetch_or(static_cast<unsigned>(event));
  state.redraw_requested.store(true);
  const char byte = 1;
  if (::write(state.wake_write, &byte, 1) < 0) {
    // Full or closed: a wake-up is pending already, or nobody polls.
  }
}

struct sigaction default_action() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return action;
}

// Lets the signal take the given action now, from inside its handler.
void raise_with(int signal_number, const struct sigaction& action) {
  sigaction(signal_number, &action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

void on_terminating_signal(int signal_number) {
  restore_terminal();
  raise_with(signal_number, default_action());
}

// A crash goes on to whoever watched for it before (a sanitizer's report),
// otherwise to the default action.
void on_crash(int signal_number) {
  restore_terminal();
  const struct sigaction& previous =
      state.previous_actions[static_cast<std::size_t>(signal_number)];
  const bool ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
  raise_with(signal_number, ignored ? default_action() : previous);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_terminal();
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  raise_with(SIGTSTP, default_action());  // stops here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  // Continued in the background, the shell keeps the terminal; raw mode
  // comes back at the continue that brings the program to the foreground.
  if (state.raw_wanted.load() && tcgetpgrp(state.tty) == getpgrp()) apply_raw_mode();
  post(TerminalSession::Event::continued);
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  post(TerminalSession::Event::resized);
  errno = saved_errno;
}

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void install(int signal_number, void (*handler)(int), bool keep_if_ignored) {
  const auto index = static_cast<std::size_t>(signal_number);
  struct sigaction previous {};
  sigaction(signal_number, nullptr, &previous);
  // A signal ignored at start (nohup, a background job) stays ignored.
  if (keep_if_ignored && is_ignored(previous)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  // The handlers that touch the terminal do not interrupt one another.
  sigemptyset(&action.sa_mask);
  for (const int other : terminating_signals) sigaddset(&action.sa_mask, other);
  for (const int other : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&action.sa_mask, other);
  action.sa_flags = SA_RESTART;
  state.previous_actions[index] = previous;
  state.handled[index] = true;
  sigaction(signal_number, &action, nullptr);
}

void install_handlers() {
  for (const int signal_number : terminating_signals) {
    install(signal_number, on_terminating_signal, true);
  }
  for (const int signal_number : crash_signals) install(signal_number, on_crash, false);
  install(SIGTSTP, on_stop, true);
  install(SIGCONT, on_continue, false);
  install(SIGWINCH, on_resize, false);
}

void uninstall_handlers() {
  for (std::size_t index = 0; index < state.handled.size(); ++index) {
    if (!state.handled[index]) continue;
    sigaction(static_cast<int>(index), &state.previous_actions[index], nullptr);
    state.handled[index] = false;
  }
}

// An end through exit() from anywhere gives the terminal back too.
void restore_at_exit() {
  if (state.open.load() && state.tty >= 0) restore_terminal();
}

termios raw_settings(const termios& settings) {
  termios raw = settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

TerminalSession::TerminalSession() {
  if (state.open.exchange(true)) throw std::logic_error("a terminal session is open already");
  std::array<int, 2> wake{-1, -1};
  // Without a wake-up pipe the screen is redrawn at its next change only.
  if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
    state.wake_read = wake[0];
    state.wake_write = wake[1];
  }
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0 && tcgetattr(tty, &state.saved) != 0) {
    ::close(tty);
    tty = -1;
  }
  if (tty < 0) return;
  state.tty = tty;
  state.raw = raw_settings(state.saved);
  fd_ = tty;
  static const bool registered = std::atexit(restore_at_exit) == 0;
  static_cast<void>(registered);
  install_handlers();
}

TerminalSession::~TerminalSession() {
  give_back();
  uninstall_handlers();
  for (int* fd : {&state.tty, &state.wake_read, &state.wake_write}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  state.events.store(0);
  state.redraw_requested.store(false);
  state.restore_sequence.length.store(0);
  state.raw_mode_sequence.length.store(0);
  state.open.store(false);
}

bool TerminalSession::standard_input_is_terminal() const {
  // tcgetsid answers only for the controlling terminal, the one opened here.
  return !headless() && isatty(STDIN_FILENO) && tcgetsid(STDIN_FILENO) >= 0;
}

void TerminalSession::enter_raw_mode() {
  if (headless()) return;
  state.raw_wanted.store(true);
  apply_raw_mode();
}

void TerminalSession::give_back() {
  if (headless()) return;
  state.raw_wanted.store(false);
  restore_terminal();
}

void TerminalSession::write_all(std::string_view bytes) {
  if (headless() || bytes.empty()) return;
  state.used.store(true);
  write_fully(bytes.data(), bytes.size());
}

int TerminalSession::wake_fd() const { return state.wake_read; }

unsigned TerminalSession::take_events() {
  // Emptied first: a signal after this leaves its byte, and its event is
  // seen now or at the next wake-up.
  std::array<char, 64> drained{};
  while (state.wake_read >= 0 && ::read(state.wake_read, drained.data(), drained.size()) > 0) {
  }
  return state.events.exchange(0);
}

bool TerminalSession::take_redraw_request() { return state.redraw_requested.exchange(false); }

void TerminalSession::size(int& rows, int& columns) const {
  winsize window{};
  if (!headless() && ioctl(fd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 &&
      window.ws_col > 0) {
    rows = window.ws_row;
    columns = window.ws_col;
    return;
  }
  rows = screen_rows;
  columns = screen_columns;
}

void TerminalSession::set_restore_sequence(std::string_view bytes) {
  state.restore_sequence.assign(bytes);
}

void TerminalSession::set_raw_mode_sequence(std::string_view bytes) {
  state.raw_mode_sequence.assign(bytes);
  if (state.raw_applied.load()) write_all(bytes);
}

}  // namespace formwright
