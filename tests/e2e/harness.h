#pragma once
// The real binary in a real 80x25 terminal (tmux), with a capture
// pseudo-terminal as its printer, in a folder of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace formwright::testing {

// Runs a command and gives what it printed.
inline std::string command_output(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  ::pclose(pipe);
  return output;
}

inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (const char c : text) {
    if (c == '\'') {
      result += "'\\''";
    } else {
      result += c;
    }
  }
  return result + "'";
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Waits for a condition, polling; fails the test if it does not come.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A folder for one test, removed afterwards.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "formwright-e2e-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

// formwright-capture standing in for the printer at <folder>/printer,
// writing what it receives into <folder>/<output_name>.
class CapturePrinter {
 public:
  explicit CapturePrinter(const std::filesystem::path& folder,
                          const std::string& output_name = "printer-output.bin")
      : output_(folder / output_name), link_(folder / "printer") {}
  ~CapturePrinter() { stop(); }
  CapturePrinter(const CapturePrinter&) = delete;
  CapturePrinter& operator=(const CapturePrinter&) = delete;

  void start() {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::execl(FORMWRIGHT_CAPTURE, FORMWRIGHT_CAPTURE, link_.c_str(), output_.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    eventually([&] { return std::filesystem::is_symlink(link_); });
  }
  // The printer stops taking bytes: what the program writes waits in the terminal.
  void stall() const { ::kill(pid_, SIGSTOP); }
  void resume() const { ::kill(pid_, SIGCONT); }
  // Returns once the output stops growing: for a program that writes nothing
  // meanwhile, everything it wrote is then in the output.
  void take_everything_waiting() const {
    for (std::uintmax_t size = 0;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::uintmax_t now = std::filesystem::file_size(output_);
      if (now == size) return;
      size = now;
    }
  }
  // Takes what is still on its way, then goes; the printer's terminal hangs up.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string bytes() const { return read_file(output_); }

 private:
  std::filesystem::path output_;
  std::filesystem::path link_;
  pid_t pid_ = -1;
};

// One tmux server of its own, one 80x25 window running a shell in the folder.
class Terminal {
 public:
  explicit Terminal(const std::filesystem::path& folder)
      : socket_("formwright-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++)),
        folder_(folder) {
    tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quoted(folder_.string()) +
         " 'env PS1=\"$ \" TERM=tmux-256color sh'");
    tmux("set-option -g remain-on-exit on");
    eventually([&] { return screen().find('$') != std::string::npos; });
  }
  ~Terminal() { tmux("kill-server"); }

  std::string tmux(const std::string& arguments) const {
    return command_output("tmux -L " + socket_ + " " + arguments + " 2>&1");
  }
  // Types a shell command line and Enter.
  void run(const std::string& command_line) const {
    tmux("send-keys -t 0 -l " + quoted(command_line));
    tmux("send-keys -t 0 Enter");
  }
  // Starts the program in the folder: its exit status goes to <folder>/status.
  void start_program(const std::string& before = "") const {
    run("clear; stty -g > stty-before; " + before + std::string(FORMWRIGHT_BINARY) +
        "; echo $? > status; stty -g > stty-after; touch ended");
  }
  void keys(const std::string& literal) const { tmux("send-keys -t 0 -l " + quoted(literal)); }
  // Types a line and Enter.
  void answer(const std::string& line) const {
    keys(line);
    key("Enter");
  }
  // From the title screen's wait to the file-name prompt; false if either does not come.
  bool pass_the_title_screen() const {
    if (!shows(17, "Press any key to continue...")) return false;
    key("Space");
    return shows(9, "?");
  }
  // Waits until the text stands anywhere on the screen.
  bool screen_shows(const std::string& text) const {
    return eventually([&] { return screen().find(text) != std::string::npos; });
  }
  // "n" at the another-file question, a key at the closing screen; true once the program ended.
  bool answer_no_and_close() const {
    if (!screen_shows("Do you wish to input another? (Y/N)?")) return false;
    answer("n");
    if (!shows(17, "Press any key....")) return false;
    key("Space");
    return program_ended();
  }
  void key(const std::string& name) const { tmux("send-keys -t 0 " + name); }
  // The 25 rows, each without its trailing blanks.
  std::vector<std::string> rows() const {
    std::vector<std::string> lines;
    std::istringstream in(screen());
    std::string line;
    while (std::getline(in, line)) {
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    lines.resize(25);
    return lines;
  }
  std::string row(int number) const { return rows().at(static_cast<std::size_t>(number - 1)); }
  std::string screen() const { return tmux("capture-pane -p -t 0"); }
  // Waits until the row reads the text.
  bool shows(int row_number, const std::string& text) const {
    return eventually([&] { return row(row_number) == text; });
  }
  // Whether the terminal's bell has sounded since the window was made.
  bool bell_rang() const { return tmux("display -p -t 0 '#{window_bell_flag}'") == "1\n"; }
  bool cursor_visible() const { return tmux("display -p -t 0 '#{cursor_flag}'") == "1\n"; }
  bool program_ended() const {
    // The marker comes last, so status and settings are written out in full.
    return eventually([&] { return std::filesystem::exists(folder_ / "ended"); });
  }
  std::string status() const {
    std::string text = read_file(folder_ / "status");
    return text.substr(0, text.find('\n'));
  }
  bool terminal_settings_unchanged() const {
    return read_file(folder_ / "stty-before") == read_file(folder_ / "stty-after");
  }

 private:
  static int& counter() {
    static int next = 0;
    return next;
  }
  std::string socket_;
  std::filesystem::path folder_;
};

}  // namespace formwright::testing
