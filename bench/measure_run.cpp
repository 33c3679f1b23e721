// Runs one program headless and measures it:
//   measure_run INPUT_FILE FOLDER PROGRAM [ARGUMENTS...]
// The program starts in FOLDER in a new session (so without a controlling
// terminal), with standard input INPUT_FILE and standard output /dev/null.
// Prints one line: wall seconds, user CPU seconds, system CPU seconds, peak
// resident memory in KiB, read calls, write calls, and the exit status.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

[[noreturn]] void start_child(const char* input, const char* folder, char** command) {
  if (::setsid() < 0 || ::chdir(folder) != 0) std::_Exit(126);
  const int in = ::open(input, O_RDONLY);
  const int out = ::open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
    std::_Exit(126);
  }
  ::close(in);
  ::close(out);
  ::execv(command[0], command);
  std::_Exit(127);
}

// The system call counts of a child that has ended but is not yet reaped.
void read_call_counts(pid_t child, long long& reads, long long& writes) {
  std::ifstream io("/proc/" + std::to_string(child) + "/io");
  for (std::string name; io >> name;) {
    long long value = 0;
    io >> value;
    if (name == "syscr:") reads = value;
    if (name == "syscw:") writes = value;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure_run INPUT_FILE FOLDER PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) start_child(argv[1], argv[2], argv + 3);

  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) return 1;
  const auto end = std::chrono::steady_clock::now();
  long long reads = -1;
  long long writes = -1;
  read_call_counts(child, reads, writes);
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return 1;

  std::printf("%.4f %.4f %.4f %ld %lld %lld %d\n",
              std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime),
              seconds(usage.ru_stime), usage.ru_maxrss, reads, writes,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
