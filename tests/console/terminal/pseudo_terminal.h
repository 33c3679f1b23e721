#pragma once
// Runs a piece of the program as the foreground job of its own session on a
// pseudo-terminal, as a shell would, so that signals, stops and the
// terminal's settings can be watched from outside.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace formwright::testing {

// Lines from the job and its shell to the test.
class Reporter {
 public:
  explicit Reporter(int fd) : fd_(fd) {}
  void report(const std::string& line) const {
    const std::string message = line + "\n";
    if (::write(fd_, message.data(), message.size()) < 0) _exit(111);
  }

 private:
  int fd_;
};

class PseudoTerminalJob {
 public:
  // How long a wait for the job may take before the test gives up on it.
  static constexpr int patience_ms = 20000;

  // Messages of the shell: "job <pid>", then "stopped <signal>",
  // "continued", and at the end "exited <status>" or "signaled <signal>".
  explicit PseudoTerminalJob(const std::function<void(Reporter&)>& job) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    winsize window{};
    window.ws_row = 25;
    window.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &window);
    tcgetattr(slave_, &at_start_);
    int messages[2];
    if (pipe(messages) != 0) throw std::runtime_error("no pipe");
    shell_ = fork();
    if (shell_ == 0) {
      ::close(master_);
      ::close(messages[0]);
      run_shell(job, Reporter(messages[1]));
    }
    ::close(messages[1]);
    messages_ = messages[0];
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    job_ = std::stoi(wait_for("job ").substr(4));
  }

  ~PseudoTerminalJob() {
    if (!ended_) kill(job_, SIGKILL);
    int status = 0;
    waitpid(shell_, &status, 0);
    ::close(messages_);
    ::close(master_);
    ::close(slave_);
  }
  PseudoTerminalJob(const PseudoTerminalJob&) = delete;
  PseudoTerminalJob& operator=(const PseudoTerminalJob&) = delete;

  pid_t job() const { return job_; }
  int master() const { return master_; }
  const termios& settings_at_start() const { return at_start_; }
  termios settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  void resize(int rows, int columns) const {
    winsize window{};
    window.ws_row = static_cast<unsigned short>(rows);
    window.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &window);
  }
  void type(std::string_view keys) const {
    if (::write(master_, keys.data(), keys.size()) < 0) throw std::runtime_error("cannot type");
  }

  // The next message that starts with `prefix`; messages before it are passed over.
  std::string wait_for(std::string_view prefix) {
    for (;;) {
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.starts_with("exited ") || line.starts_with("signaled ")) ended_ = true;
        if (line.starts_with(prefix)) return line;
      }
      if (!read_more(messages_, pending_)) return "(no message: " + std::string(prefix) + ")";
    }
  }

  // How the job ended: "exited <status>" or "signaled <signal>".
  std::string wait_for_end() {
    for (;;) {
      const std::string line = wait_for("");
      if (ended_ || line.starts_with("(no message")) return line;
    }
  }

  // What the job sent to the terminal since the last call, up to and
  // including `text`.
  std::string output_until(std::string_view text) {
    std::size_t found;
    while ((found = output_.find(text)) == std::string::npos) {
      if (!read_more(master_, output_)) return "(no output: " + std::string(text) + ")";
    }
    std::string taken = output_.substr(0, found + text.size());
    output_.erase(0, found + text.size());
    return taken;
  }

 private:
  // The shell: leads the session, runs the job in its own process group in
  // the foreground, and reports what becomes of it.
  [[noreturn]] void run_shell(const std::function<void(Reporter&)>& job, Reporter reporter) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    int go[2];
    if (pipe(go) != 0) _exit(112);
    const pid_t child = fork();
    if (child == 0) {
      ::close(go[1]);
      setpgid(0, 0);
      char ready;
      if (::read(go[0], &ready, 1) != 1) _exit(113);
      ::close(go[0]);
      dup2(slave_, STDIN_FILENO);
      ::close(slave_);
      const rlimit no_core_files{0, 0};
      setrlimit(RLIMIT_CORE, &no_core_files);
      job(reporter);
      _exit(0);
    }
    ::close(go[0]);
    setpgid(child, child);
    tcsetpgrp(slave_, child);
    if (::write(go[1], "g", 1) != 1) _exit(114);
    ::close(go[1]);
    reporter.report("job " + std::to_string(child));
    for (;;) {
      int status = 0;
      if (waitpid(child, &status, WUNTRACED | WCONTINUED) < 0) {
        if (errno == EINTR) continue;
        _exit(115);
      }
      if (WIFSTOPPED(status)) {
        reporter.report("stopped " + std::to_string(WSTOPSIG(status)));
      } else if (WIFCONTINUED(status)) {
        reporter.report("continued");
      } else if (WIFEXITED(status)) {
        reporter.report("exited " + std::to_string(WEXITSTATUS(status)));
        _exit(0);
      } else if (WIFSIGNALED(status)) {
        reporter.report("signaled " + std::to_string(WTERMSIG(status)));
        _exit(0);
      }
    }
  }

  static bool read_more(int fd, std::string& into) {
    pollfd wanted{fd, POLLIN, 0};
    if (poll(&wanted, 1, patience_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  int messages_ = -1;
  pid_t shell_ = -1;
  pid_t job_ = -1;
  bool ended_ = false;
  termios at_start_{};
  std::string pending_;
  std::string output_;
};

}  // namespace formwright::testing
