/*
 * Tests printer_error_for, which turns a failed write's errno, the printer status if there is one,
 * and whether the deadline passed into an error number. It is called directly with made-up values,
 * so no device is involved. The table fixes which input wins when several apply: the status
 * matters for an I/O error or a passed deadline, and the other errno values decide by themselves.
 */
#include <gtest/gtest.h>
#include <linux/lp.h>

#include <cerrno>
#include <optional>
#include <string>

#include "console/linux/linux_printer.h"
#include "errors/failure.h"

namespace formwright {
namespace {

// Status bytes of a printer, as LPGETSTATUS gives them.
constexpr int ready = LP_PSELECD | LP_PERRORP;
// The paper bit reports trouble when set, whereas the select and error bits report it when clear.
constexpr int paper_out = ready | LP_POUTPA;
// The select bit is clear; the error bit is set, which means no fault.
constexpr int off_line = LP_PERRORP;
// The printer is selected, but its error bit is clear, which means a fault.
constexpr int fault = LP_PSELECD;
constexpr int everything_wrong = LP_POUTPA;
// Zero is a real status with both bits clear, so it must not be taken for a missing one.
constexpr int off_line_and_fault = 0;
// Busy and acknowledge, which a USB printer does not report, change nothing.
constexpr int ready_with_other_bits = ready | LP_PBUSY | LP_PACK | 0x07;

struct ErrorCase {
  const char* name;
  int errno_value;
  // Empty when no status could be had, which is different from a status of 0.
  std::optional<int> status;
  bool deadline_passed;
  int error_number;
};

class PrinterErrorTable : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PrinterErrorTable, GivesTheErrorNumber) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(printer_error_for(c.errno_value, c.status, c.deadline_passed), c.error_number);
}

constexpr std::optional<int> no_status;

// With EIO or a passed deadline the status is examined in the order paper, off line, fault. When
// it shows nothing wrong or is absent, the two differ: EIO gives an I/O error for a ready printer
// and an unavailable device without status, while the deadline gives a timeout in both cases.
// ENOSPC means out of paper even with a ready status, and EPERM stays a permission error even with
// the paper out.
INSTANTIATE_TEST_SUITE_P(
    Failures, PrinterErrorTable,
    ::testing::Values(
        ErrorCase{"NoSpaceIsOutOfPaper", ENOSPC, no_status, false, error::out_of_paper},
        ErrorCase{"NoSpaceWhateverTheStatus", ENOSPC, ready, false, error::out_of_paper},
        ErrorCase{"IoErrorPaperOut", EIO, paper_out, false, error::out_of_paper},
        ErrorCase{"IoErrorOffLine", EIO, off_line, false, error::device_timeout},
        ErrorCase{"IoErrorFault", EIO, fault, false, error::device_fault},
        ErrorCase{"PaperOutDecidesFirst", EIO, everything_wrong, false, error::out_of_paper},
        ErrorCase{"OffLineDecidesBeforeFault", EIO, off_line_and_fault, false,
                  error::device_timeout},
        ErrorCase{"IoErrorWithAReadyStatus", EIO, ready, false, error::device_io_error},
        ErrorCase{"IoErrorReadsOnlyTheThreeBits", EIO, ready_with_other_bits, false,
                  error::device_io_error},
        ErrorCase{"IoErrorWithoutStatus", EIO, no_status, false, error::device_unavailable},
        ErrorCase{"DeadlinePaperOut", EAGAIN, paper_out, true, error::out_of_paper},
        ErrorCase{"DeadlineOffLine", EAGAIN, off_line, true, error::device_timeout},
        ErrorCase{"DeadlineFault", EAGAIN, fault, true, error::device_fault},
        ErrorCase{"DeadlineWithAReadyStatus", EAGAIN, ready_with_other_bits, true,
                  error::device_timeout},
        ErrorCase{"DeadlineWithoutStatus", EAGAIN, no_status, true, error::device_timeout},
        ErrorCase{"NoDevice", ENODEV, no_status, false, error::device_unavailable},
        ErrorCase{"NoSuchDeviceOrAddress", ENXIO, ready, false, error::device_unavailable},
        ErrorCase{"BrokenPipe", EPIPE, no_status, false, error::device_unavailable},
        ErrorCase{"AccessDenied", EACCES, no_status, false, error::permission_denied},
        ErrorCase{"NotPermitted", EPERM, paper_out, false, error::permission_denied},
        ErrorCase{"Busy", EBUSY, no_status, false, error::permission_denied},
        ErrorCase{"OtherErrno", EINVAL, no_status, false, error::device_io_error},
        ErrorCase{"OtherErrnoIgnoresTheStatus", EFAULT, off_line, false, error::device_io_error}),
    [](const auto& failure) { return std::string(failure.param.name); });

}  // namespace
}  // namespace formwright
