#pragma once
// What the reliability tests share: the program over fakes as the model of
// what reaches paper, the real binary's process and descriptors, a capture
// printer that can be stalled and killed, and a printer pseudo-terminal whose
// master the test holds itself.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "main/program_fixture.h"

namespace formwright::testing {

// The whole program over fake devices, run once: the model of the real binary.
struct FakeRun {
  // PERSON.DAT holds the data.
  explicit FakeRun(const std::string& data) : FakeRun(memory_files, printer_device) {
    memory_files.add("C:\\PERSON.DAT", data);
  }
  FakeRun(HostFiles& files, PrinterDevice& printer)
      : program({screen_device, keys, printer, files},
                {"A. N. Author", "Formwright", "1 Main Street", "Springfield"}) {}
  ProgramEnd run() { return program.run(); }
  int trapped_error_number() const { return program.flow.error_trap().trapped_error_number(); }
  // Whether any picture shown had the text on the row.
  bool showed(int row, const std::string& text) const {
    for (std::size_t i = 0; i < screen_device.pictures.size(); ++i) {
      if (screen_device.picture_row(i, row) == text) return true;
    }
    return false;
  }

  FakeScreenDevice screen_device;
  FakeKeyboardDevice keys;
  FakePrinterDevice printer_device;
  MemoryHostFiles memory_files;
  Program program;
};

// What the program over fakes puts on paper for a run that prints PERSON.DAT,
// with the printer failing at the given write calls (one dialogue key each),
// answers "N" and leaves.
inline std::string model_paper(const std::string& data,
                               const std::vector<std::pair<std::size_t, int>>& failures) {
  FakeRun run(data);
  for (const auto& [call, number] : failures) run.printer_device.fail_write(call, number);
  run.keys.add_text(" ");
  run.keys.add_text("person.dat\r");
  for (std::size_t i = 0; i < failures.size(); ++i) run.keys.add_text(" ");
  run.keys.add_text("n\r");
  run.keys.add({});
  run.keys.add_text(" ");
  run.run();
  return run.printer_device.bytes;
}

// A data file of `count` records, one line end after the last.
inline std::string records(int count) {
  DataFileBuilder builder;
  for (int i = 1; i <= count; ++i) builder.record("Employee, No. " + std::to_string(i));
  return builder.then("\r\n").bytes;
}

// The link targets of a process's open descriptors, sorted.
inline std::vector<std::string> open_descriptors(pid_t pid) {
  std::vector<std::string> targets;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    targets.push_back(std::filesystem::read_symlink(entry.path(), error).string());
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

// A /proc/<pid>/status field in KiB, such as "VmHWM" (the peak resident size).
inline long status_kibibytes(pid_t pid, const std::string& field) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// The program started in the terminal's shell through a plain `sh -c`, which
// has no job control: a stop or a signal reaches the program alone, and the
// exit status and the settings after it are written whatever the end.
inline void start_without_job_control(const Terminal& terminal) {
  terminal.run("clear; stty -g > stty-before; sh -c '" + std::string(FORMWRIGHT_BINARY) +
               "; echo $? > status'; stty -g > stty-after; touch ended");
}

// The parent of a process (0 when it is gone).
inline pid_t parent_of(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // After the command name in parentheses: the state, then the parent.
  std::istringstream rest(stat.substr(std::min(stat.rfind(')') + 1, stat.size())));
  std::string state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

// The process of the binary below the terminal's shell, once it runs.
inline std::optional<pid_t> program_process(const Terminal& terminal) {
  const pid_t shell = std::stoi(terminal.tmux("display -p -t 0 '#{pane_pid}'"));
  const std::filesystem::path binary = std::filesystem::canonical(FORMWRIGHT_BINARY);
  std::optional<pid_t> found;
  eventually([&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (std::filesystem::read_symlink(entry.path() / "exe", error) != binary) continue;
      const pid_t pid = std::stoi(name);
      // Started by the shell, or by the plain shell it started.
      if (parent_of(pid) == shell || parent_of(parent_of(pid)) == shell) {
        found = pid;
        return true;
      }
    }
    return false;
  });
  return found;
}

// A pseudo-terminal at <folder>/printer whose master the test holds: nothing
// reaches "paper" until the test reads it.
class HeldPrinter {
 public:
  explicit HeldPrinter(const std::filesystem::path& folder) {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    termios settings{};
    ::tcgetattr(slave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
    std::filesystem::create_symlink(name, folder / "printer");
  }
  ~HeldPrinter() {
    stop_reading();
    ::close(master_);
    ::close(slave_);
  }
  HeldPrinter(const HeldPrinter&) = delete;
  HeldPrinter& operator=(const HeldPrinter&) = delete;

  // Reads what the terminal holds, until nothing more comes for a while: the
  // caller knows that the program writes nothing meanwhile.
  std::string drain() {
    std::string bytes;
    pollfd wait{master_, POLLIN, 0};
    char buffer[4096];
    while (::poll(&wait, 1, 300) > 0 && (wait.revents & POLLIN) != 0) {
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }
  // From now on, everything that arrives is read at once.
  void start_reading() {
    reader_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        std::string bytes = drain_once();
        std::lock_guard lock(mutex_);
        read_ += bytes;
      }
    });
  }
  // Stops reading and gives everything read since start_reading.
  std::string stop_reading() {
    if (reader_.joinable()) {
      reader_.request_stop();
      reader_.join();
    }
    std::lock_guard lock(mutex_);
    return read_ + drain();
  }

 private:
  std::string drain_once() {
    std::string bytes;
    pollfd wait{master_, POLLIN, 0};
    char buffer[4096];
    if (::poll(&wait, 1, 20) > 0 && (wait.revents & POLLIN) != 0) {
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count > 0) bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  int master_ = -1;
  int slave_ = -1;
  std::jthread reader_;
  std::mutex mutex_;
  std::string read_;
};

}  // namespace formwright::testing
