/*
 * Drives LinuxPrinter against real device nodes: paths that are no printer, /dev/null, and a
 * pseudo-terminal whose master end plays the paper. The pseudo-terminal tests write through the
 * printer on the slave path and read the result at the master, while the fixture's own slave
 * descriptor inspects or suspends the same terminal. Failures are checked both by error number and
 * by whether the connection stays open: a timeout keeps it, a vanished device gives it up.
 */
#include "console/linux/linux_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "errors/failure.h"
#include "support/fakes.h"

namespace formwright {
namespace {

using testing::failure_of;

using namespace std::chrono_literals;

// The lowest free descriptor: the same before and after an operation that
// leaks none.
int lowest_free_descriptor() {
  // open takes the lowest unused number, so a descriptor leaked between two calls occupies it and
  // the second call returns a higher one.
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}

class NotAPrinter : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "printer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::ofstream(folder + "/file") << "text";
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0755), 0);
    // The fifo has no reader. A blocking open for writing would wait for one, so this case would
    // also reveal an open that hangs.
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0644), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

  std::string folder;
};

TEST_P(NotAPrinter, IsUnavailableAndLeavesNothingOpen) {
  LinuxPrinter printer(folder + "/" + GetParam(), 1s);
  // Taken after the printer is constructed, so the comparison covers the failed open alone.
  const int free_before = lowest_free_descriptor();
  EXPECT_EQ(failure_of([&] { printer.open(); }), error::device_unavailable);
  EXPECT_FALSE(printer.is_open());
  EXPECT_EQ(lowest_free_descriptor(), free_before);
}

INSTANTIATE_TEST_SUITE_P(Paths, NotAPrinter, ::testing::Values("absent", "file", "folder", "fifo"));

TEST(LinuxPrinterTest, AnyCharacterDeviceIsAPrinter) {
  // /dev/null is a character device but no terminal, so opening must succeed although there are no
  // terminal settings to read.
  LinuxPrinter printer("/dev/null", 1s);
  printer.open();
  EXPECT_TRUE(printer.is_open());
  for (const char byte : std::string("A\r\n")) printer.write_byte(static_cast<std::uint8_t>(byte));
  printer.close();
  EXPECT_FALSE(printer.is_open());
}

// A pseudo-terminal standing in for a serial printer: the printer writes to
// its slave side, the test reads what arrives at the master.
class PseudoTerminalPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128] = {};
    // The test keeps its own slave descriptor for the whole test, so the terminal and its settings
    // live on while the printer is closed.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    slave_path = name;
  }
  void TearDown() override {
    // A test that closes the master itself sets it to -1, which prevents closing the same number
    // twice.
    if (master >= 0) ::close(master);
    ::close(slave);
  }

  // What the master has received, `count` bytes of it; gives up (and the
  // test fails on the shorter text) if nothing comes for seconds.
  std::string received(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
      pollfd wait{master, POLLIN, 0};
      if (poll(&wait, 1, 5000) <= 0) break;
      char buffer[512];
      // Each read is capped at the bytes still wanted, so surplus output stays in the terminal.
      // The five seconds apply to each wait, not to the whole call.
      const ssize_t got = ::read(master, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  int master = -1;
  int slave = -1;
  std::string slave_path;
};

TEST_F(PseudoTerminalPrinter, EveryByteValueArrivesUnchanged) {
  LinuxPrinter printer(slave_path, 1s);
  printer.open();
  std::string all;
  // The range includes the line feed, which output processing would turn into carriage return and
  // line feed. Equality therefore depends on the raw mode set by open().
  for (int value = 0; value < 256; ++value) {
    printer.write_byte(static_cast<std::uint8_t>(value));
    all.push_back(static_cast<char>(value));
  }
  EXPECT_EQ(received(all.size()), all);
}

TEST_F(PseudoTerminalPrinter, CloseGivesTheTerminalItsSettingsBack) {
  // Settings belong to the terminal, not to a descriptor, so what the printer changes through its
  // own descriptor is visible through this one.
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  LinuxPrinter printer(slave_path, 1s);
  printer.open();
  termios during{};
  ASSERT_EQ(tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_oflag & OPOST, 0u) << "raw while open";
  printer.close();
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST_F(PseudoTerminalPrinter, StalledDeviceTimesOutAndRecovers) {
  LinuxPrinter printer(slave_path, 20ms);
  printer.open();
  // Suspending output on the terminal makes writes to it stall, which the 20 ms limit turns into a
  // timeout.
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  EXPECT_EQ(failure_of([&] { printer.write_byte('a'); }), error::device_timeout);
  EXPECT_TRUE(printer.is_open());

  ASSERT_EQ(tcflow(slave, TCOON), 0);
  printer.write_byte('b');
  // The first byte to arrive is 'b', which shows that the timed-out 'a' was not left queued for
  // later.
  EXPECT_EQ(received(1), "b");
}

TEST_F(PseudoTerminalPrinter, StalledByteIsTakenOnceTheDeviceResumes) {
  // A slow device is no failure while it takes the byte before the deadline.
  LinuxPrinter printer(slave_path, 10s);
  printer.open();
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  // The jthread is declared after the printer, so it is joined before the printer is destroyed. It
  // resumes output after about 10 ms, far inside the 10 s limit.
  std::jthread resume([this] {
    std::this_thread::sleep_for(10ms);
    tcflow(slave, TCOON);
  });
  printer.write_byte('x');
  EXPECT_EQ(received(1), "x");
}

TEST_F(PseudoTerminalPrinter, ClosedMasterIsUnavailable) {
  LinuxPrinter printer(slave_path, 1s);
  printer.open();
  printer.write_byte('a');
  ::close(master);
  // Marks the descriptor as closed for TearDown, since its number could have been reused by then.
  master = -1;
  EXPECT_EQ(failure_of([&] { printer.write_byte('b'); }), error::device_unavailable);
  // The connection is given up, so that the retry opens whatever printer is there then.
  EXPECT_FALSE(printer.is_open());
  EXPECT_EQ(failure_of([&] { printer.open(); }), error::device_unavailable);
}

TEST_F(PseudoTerminalPrinter, ReopensAfterClose) {
  LinuxPrinter printer(slave_path, 1s);
  printer.open();
  printer.write_byte('a');
  printer.close();
  printer.open();
  printer.write_byte('b');
  // The 'a' is read only after the close and the reopening, so closing must not discard output
  // that is still waiting.
  EXPECT_EQ(received(2), "ab");
}

}  // namespace
}  // namespace formwright
