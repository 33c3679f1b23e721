// The error trap in the running program: its dialogues, its retries and
// where each failure leads, over fake devices.

#include <gtest/gtest.h>

#include "errors/handler/error_trap.h"
#include "program_fixture.h"

namespace formwright::testing {
namespace {

class ErrorTrapTest : public ProgramTest {
 protected:
  ErrorTrapTest() { screen_device.keep_pictures = true; }
  void answer(const std::string& text) { type(text + "\r"); }
  const std::string one_form_data = DataFileBuilder().record("Doe, Jane").then("\r\n").bytes;
};

// The form bytes the printer gets for the one record of a data file.
std::string form_bytes(const std::string& data) { return forms_of(data).at(0); }

TEST_F(ErrorTrapTest, MissingFileDialogueThenTheRightName) {
  files.add("C:\\PERSON.DAT", one_form_data);
  press_key();
  answer("Nobody.Dat");
  press_key();  // the dialogue's key
  answer("person.dat");
  answer("n");
  press_key();
  const ProgramEnd ended = run();

  const std::size_t dialogue = picture_showing(6, "File NOBODY.DAT was not found.");
  EXPECT_EQ(picture_row(dialogue, 7),
            "BE POSITIVE THAT THE EXTENSION IS SPECIFIED, AND THAT THE DRIVE (IF DIFFERENT)");
  EXPECT_EQ(picture_row(dialogue, 8), "IS SPECIFIED");
  EXPECT_EQ(picture_row(dialogue, 9), "Press any key to continue...");
  EXPECT_EQ(screen_device.pictures.at(dialogue)[5 * 80].attribute, 0x04);
  EXPECT_EQ(screen_device.pictures.at(dialogue)[2 * 80].attribute, 0x07);  // the frame keeps its colours
  // Then the question again, in the normal colours, and the new name.
  const std::size_t question = dialogue + 1;
  EXPECT_EQ(picture_row(question, 6), "What is the name of the file which contains your data?");
  EXPECT_EQ(picture_row(question, 9).substr(0, 1), "?");
  EXPECT_EQ(screen_device.pictures.at(question)[8 * 80].attribute, 0x07);

  EXPECT_EQ(program.flow.data_file_name(), "person.dat");
  EXPECT_EQ(program.flow.error_trap().trapped_error_number(), 53);
  EXPECT_EQ(paper(), form_bytes(one_form_data) + spacing_lines(24) + form_feed_line +
                         form_feed_line);
  EXPECT_EQ(ended.kind, EndKind::normal);
}

TEST_F(ErrorTrapTest, EmptyAnswerInTheDialogueCannotBeHandled) {
  press_key();
  answer("c:nobody.dat");
  press_key();
  answer("");
  press_key();  // the cannot-handle message's key
  keys.add({});
  press_key();
  const ProgramEnd ended = run();
  picture_showing(6, "File C:NOBODY.DAT was not found.");
  // At the cannot-handle message's wait: below the prompt, no clear.
  const std::size_t message = picture_showing(13, "Press any key to continue...");
  EXPECT_EQ(picture_row(message, 9), "?");
  EXPECT_EQ(picture_row(message, 10),
            "There is an error, however this program is not capable of handling the");
  EXPECT_EQ(picture_row(message, 11), "itself.  Sorry.  Try again.");
  EXPECT_EQ(picture_row(message, 12), "");
  EXPECT_EQ(program.flow.error_trap().trapped_error_number(), 52);
  EXPECT_EQ(row(6), "*****************************************************************");
  EXPECT_EQ(ended.kind, EndKind::normal);
  EXPECT_EQ(paper(), "");
}

TEST_F(ErrorTrapTest, PrinterAbsentAtTheFirstFormThenThere) {
  files.add("C:\\PERSON.DAT", one_form_data);
  printer_device.open_failure = error::device_unavailable;
  press_key();
  answer("person.dat");
  press_key();  // the printer dialogue's key
  answer("n");
  press_key();
  run();
  const std::size_t dialogue = picture_showing(6, "Your printer isn't responding.");
  EXPECT_EQ(picture_row(dialogue, 7), "Make sure that it is on and `online'");
  EXPECT_EQ(picture_row(dialogue, 8), "Press any key after you have corrected the problem.");
  EXPECT_EQ(screen_device.pictures.at(dialogue)[6 * 80].attribute, 0x04);
  // The form once, from its first line; the sheet counted it once (24
  // spacing lines for an odd count, and the closing feed).
  EXPECT_EQ(paper(), form_bytes(one_form_data) + spacing_lines(24) + form_feed_line +
                         form_feed_line);
}

TEST_F(ErrorTrapTest, FailureOnTheFifthSpacingLineIsRetriedAtItsColumn) {
  files.add("C:\\PERSON.DAT", one_form_data);
  const std::string form = form_bytes(one_form_data);
  // Two blanks of the fifth spacing line are taken, the third fails.
  printer_device.fail_write(form.size() + 4 * 6 + 2, error::device_timeout);
  press_key();
  answer("person.dat");
  press_key();
  answer("n");
  press_key();
  run();
  picture_showing(6, "Your printer isn't responding.");
  EXPECT_EQ(paper(), form + spacing_lines(4) + "  " + spacing_lines(8) + spacing_lines(12) +
                         form_feed_line + form_feed_line);
}

TEST_F(ErrorTrapTest, CtrlCAtThePrinterDialogueIsABreak) {
  press_key();
  answer("d:person.dat");  // no drive D: 68, the printer dialogue
  press_ctrl_c();
  const ProgramEnd ended = run();
  picture_showing(6, "Your printer isn't responding.");
  EXPECT_EQ(ended.kind, EndKind::after_break);
  EXPECT_EQ(ended.standard_output, "*Break*");
}

TEST_F(ErrorTrapTest, BlanksWhereTheNextRecordWouldBeginEndTheData) {
  files.add("C:\\PERSON.DAT", DataFileBuilder().record("Doe").then("   ").bytes);
  press_key();
  answer("person.dat");
  keys.add({});
  press_key();
  const ProgramEnd ended = run();
  // At the pause's wait the message was cleared by the closing sequence;
  // the closing feed went out for the form on the sheet.
  EXPECT_EQ(program.flow.error_trap().trapped_error_number(), 62);
  const std::string data = DataFileBuilder().record("Doe").then("\r\n").bytes;
  EXPECT_EQ(paper(), form_bytes(data) + spacing_lines(12) + form_feed_line);
  EXPECT_EQ(ended.kind, EndKind::normal);
}

TEST_F(ErrorTrapTest, NoMoreDataMessageStandsBelowWhatTheScreenShows) {
  // A printer that fails at the closing feed keeps the message on the
  // screen: the trap is still handling, so the report ends the program.
  const std::string data = DataFileBuilder().record("Doe").then("   ").bytes;
  files.add("C:\\PERSON.DAT", data);
  const std::string form = form_bytes(DataFileBuilder().record("Doe").then("\r\n").bytes);
  printer_device.fail_write(form.size() + 12 * 6, error::device_timeout);
  press_key();
  answer("person.dat");
  const ProgramEnd ended = run();
  EXPECT_EQ(row(10), "There is no more data in this file to read.");
  EXPECT_EQ(ended.kind, EndKind::after_failure);
  EXPECT_THAT(ended.standard_output, ::testing::StartsWith("\r\nDevice timeout in line 0 of module VARN     at address "));
}

TEST_F(ErrorTrapTest, PrinterFailureThatIsNotRetriedDuringAForm) {
  files.add("C:\\PERSON.DAT", one_form_data);
  printer_device.fail_write(10, error::permission_denied);
  printer_device.fail_write(11, error::device_io_error);  // the closing feed fails as well
  press_key();
  answer("person.dat");
  press_key();  // the cannot-handle message
  const ProgramEnd ended = run();
  picture_showing(13, "Press any key to continue...");
  EXPECT_EQ(program.flow.error_trap().trapped_error_number(), 70);
  EXPECT_EQ(ended.kind, EndKind::after_failure);
  EXPECT_THAT(ended.standard_output, ::testing::HasSubstr("Device I/O error in line 0"));
  EXPECT_EQ(paper().size(), 10u);
}

TEST_F(ErrorTrapTest, ClosingFeedFailureAfterTheAnswerNGetsTheDialogue) {
  files.add("C:\\PERSON.DAT", one_form_data);
  const std::string form = form_bytes(one_form_data);
  printer_device.fail_write(form.size() + 24 * 6 + 3, error::out_of_paper);  // the closing feed
  press_key();
  answer("person.dat");
  answer("n");
  press_key();  // the printer dialogue
  keys.add({});
  press_key();
  const ProgramEnd ended = run();
  picture_showing(6, "Your printer isn't responding.");
  EXPECT_EQ(paper(), form + spacing_lines(24) + form_feed_line + form_feed_line);
  EXPECT_EQ(ended.kind, EndKind::normal);
}

TEST_F(ErrorTrapTest, FileOverFeedFailureShowsTheMessageBelowTheDialogue) {
  files.add("C:\\PERSON.DAT", "");
  printer_device.fail_write(0, error::device_timeout);
  press_key();
  answer("person.dat");
  press_key();
  run();
  const std::size_t question = picture_showing(10, "Do you wish to input another? (Y/N)?");
  EXPECT_EQ(picture_row(question, 6), "Your printer isn't responding.");
  EXPECT_EQ(picture_row(question, 8), "Press any key after you have corrected the problem.");
  EXPECT_EQ(picture_row(question, 9), "The file that you selected is over.");
  EXPECT_EQ(paper(), form_feed_line);
}

TEST_F(ErrorTrapTest, InputEndingAtTheDialoguePromptIsReported) {
  keys.console = false;
  press_key();
  answer("nobody.dat");
  press_key();
  const ProgramEnd ended = run();
  EXPECT_EQ(ended.kind, EndKind::after_failure);
  EXPECT_THAT(ended.standard_output, ::testing::StartsWith("\r\nInput past end of file in line 0"));
}

TEST_F(ErrorTrapTest, DiskFailureWhileReadingCannotBeHandled) {
  // The read after the first 30 bytes fails: at the end test before field 8,
  // outside any unit of retry.
  files.add("C:\\PERSON.DAT", DataFileBuilder().record("Doe").record("Roe").then("\r\n").bytes);
  files.fail_reads_at(30, error::disk_not_ready);
  press_key();
  answer("person.dat");
  press_key();  // the cannot-handle message
  keys.add({});
  press_key();
  const ProgramEnd ended = run();
  picture_showing(13, "Press any key to continue...");
  EXPECT_EQ(program.flow.error_trap().trapped_error_number(), error::disk_not_ready);
  EXPECT_EQ(ended.kind, EndKind::normal);
  EXPECT_EQ(paper(), "");
}

struct AnswerCase {
  int error_number;
  TrapAnswer answer;
};

class TrapAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TrapAnswerTest, ByTheNumberAlone) {
  EXPECT_EQ(trap_answer(GetParam().error_number), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TrapAnswerTest,
    ::testing::Values(AnswerCase{24, TrapAnswer::printer_dialogue},
                      AnswerCase{25, TrapAnswer::printer_dialogue},
                      AnswerCase{27, TrapAnswer::printer_dialogue},
                      AnswerCase{68, TrapAnswer::printer_dialogue},
                      AnswerCase{53, TrapAnswer::file_not_found_dialogue},
                      AnswerCase{62, TrapAnswer::no_more_data_message},
                      AnswerCase{52, TrapAnswer::cannot_handle_message},
                      AnswerCase{57, TrapAnswer::cannot_handle_message},
                      AnswerCase{64, TrapAnswer::cannot_handle_message},
                      AnswerCase{70, TrapAnswer::cannot_handle_message},
                      AnswerCase{76, TrapAnswer::cannot_handle_message},
                      AnswerCase{14, TrapAnswer::cannot_handle_message},
                      AnswerCase{255, TrapAnswer::cannot_handle_message}));

}  // namespace
}  // namespace formwright::testing
