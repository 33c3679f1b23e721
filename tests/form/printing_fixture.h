#pragma once
// The real printer channel and text screen over fake devices, and a trap
// whose handler notes each error number and then resumes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "console/text_screen.h"
#include "errors/trap.h"
#include "support/fakes.h"

namespace formwright {

class PrintingTest : public ::testing::Test {
 protected:
  void arm_resuming_handler() {
    trap.arm([this](int error_number) { trapped.push_back(error_number); });
  }

  // The bytes on paper cut at every line end; every byte sent must belong
  // to a line that was ended.
  std::vector<std::string> lines_on_paper() const {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (auto end = device.bytes.find("\r\n"); end != std::string::npos;
         end = device.bytes.find("\r\n", start)) {
      lines.push_back(device.bytes.substr(start, end - start));
      start = end + 2;
    }
    EXPECT_EQ(start, device.bytes.size()) << "bytes after the last line end";
    return lines;
  }

  testing::FakePrinterDevice device;
  PrinterChannel printer{device};
  testing::FakeScreenDevice screen_device;
  TextScreen screen{screen_device};
  Trap trap;
  std::vector<int> trapped;
};

}  // namespace formwright
