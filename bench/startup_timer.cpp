// Time from start to the first screen on a terminal:
//   startup_timer RUNS TEXT PROGRAM [ARGUMENTS...]
// Starts PROGRAM RUNS times on a new 80 by 25 pseudo-terminal (its
// controlling terminal, TERM=xterm-256color) and times each run from the
// fork until TEXT has arrived on the terminal, then kills it.
// An empty TEXT times the run until the program has ended by itself.
// Prints the fastest run in seconds and the bytes that had arrived by then.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Timing {
  double seconds = 0;
  std::size_t bytes = 0;
};

[[noreturn]] void start_child(const char* slave_name, char** command) {
  if (::setsid() < 0) std::_Exit(126);
  const int slave = ::open(slave_name, O_RDWR);  // becomes the controlling terminal
  if (slave < 0) std::_Exit(126);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave, fd);
  if (slave > STDERR_FILENO) ::close(slave);
  ::setenv("TERM", "xterm-256color", 1);
  ::execv(command[0], command);
  std::_Exit(127);
}

Timing time_one_run(const std::string& text, char** command) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::exit(1);
  const winsize size{25, 80, 0, 0};
  ::ioctl(master, TIOCSWINSZ, &size);
  const std::string slave_name = ::ptsname(master);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) std::exit(1);
  if (child == 0) start_child(slave_name.c_str(), command);

  std::string received;
  std::array<char, 4096> chunk{};
  for (;;) {
    if (!text.empty() && received.find(text) != std::string::npos) break;
    const ssize_t count = ::read(master, chunk.data(), chunk.size());
    if (count <= 0) break;  // EIO: the program has closed the terminal
    received.append(chunk.data(), static_cast<std::size_t>(count));
  }
  const auto end = std::chrono::steady_clock::now();
  if (!text.empty()) ::kill(child, SIGKILL);
  // Until the terminal closes with the program.
  while (::read(master, chunk.data(), chunk.size()) > 0) {
  }
  ::waitpid(child, nullptr, 0);
  ::close(master);
  if (!text.empty() && received.find(text) == std::string::npos) {
    std::fprintf(stderr, "\"%s\" never arrived\n", text.c_str());
    std::exit(1);
  }
  return {std::chrono::duration<double>(end - start).count(), received.size()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: startup_timer RUNS TEXT PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string text = argv[2];
  Timing fastest{1e9, 0};
  for (int run = 0; run < runs; ++run) {
    const Timing timing = time_one_run(text, argv + 3);
    if (timing.seconds < fastest.seconds) fastest = timing;
  }
  std::printf("%.6f %zu\n", fastest.seconds, fastest.bytes);
  return 0;
}
