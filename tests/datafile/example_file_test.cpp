// The example data file reads as the README says: eight complete employees.

#include <gtest/gtest.h>

#include "datafile/data_file.h"
#include "datafile/employee_record.h"
#include "datafile/linux/linux_host_files.h"
#include "errors/trap.h"

namespace formwright {
namespace {

TEST(ExampleFile, ReadsAsEightCompleteEmployees) {
  LinuxHostFiles host(FORMWRIGHT_SOURCE_DIR "/examples");
  DataFile file(host);
  EmployeeRecord record;
  Trap trap;
  // The name is given in lower case and without a folder; the host was constructed with the
  // examples folder.
  file.open_for_reading("person.dat");
  for (char selector = '1'; selector <= '8'; ++selector) {
    ASSERT_EQ(record_read(record, file, trap), RecordOutcome::complete) << selector;
    EXPECT_EQ(record.box_6_selector(), selector);
    // The blank at the end of each compared prefix shows that the text stops there and is not just
    // the start of something longer.
    EXPECT_EQ(record.field(1).substr(0, 22), "Acme Tool & Die, Inc. ");
    EXPECT_EQ(record.field(4).substr(0, 11), "31-1234567 ");
    EXPECT_EQ(record.field(38), "1985     ");
  }
  // The eighth record was complete, so some data still follows it; this read runs out on it.
  EXPECT_EQ(record_read(record, file, trap), RecordOutcome::data_ended);
}

}  // namespace
}  // namespace formwright
