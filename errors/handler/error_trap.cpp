/*
 * Sorts a trapped error number into one of four answers and carries it out. handle() notes the
 * number, asks trap_answer(), then either runs a dialogue and returns, so that the failed step
 * runs again, or throws LeaveTrap to hand over to the main flow. The file name is shared with the
 * main flow by reference, so a name typed in the dialogue is in place for the retry.
 */
#include "errors/handler/error_trap.h"

#include <utility>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "errors/failure.h"
#include "errors/program_end.h"

namespace formwright {

namespace {
constexpr int dialogue_foreground = 4;  // red on black
constexpr int normal_foreground = 7;    // light grey on black, the colours at start
constexpr int background = 0;
constexpr char ctrl_c = 3;
}  // namespace

// Errors 24, 25, 27 and 68 share the printer dialogue. A number without a case of its own, such as
// 70, gets the cannot-handle message, so a newly added number does not resume by default.
TrapAnswer trap_answer(int error_number) {
  switch (error_number) {
    case error::device_timeout:
    case error::device_fault:
    case error::out_of_paper:
    case error::device_unavailable:
      return TrapAnswer::printer_dialogue;
    case error::file_not_found:
      return TrapAnswer::file_not_found_dialogue;
    case error::input_past_end:
      return TrapAnswer::no_more_data_message;
    default:
      return TrapAnswer::cannot_handle_message;
  }
}

// The screen, keyboard and file name are held by reference and must outlive the trap.
ErrorTrap::ErrorTrap(TextScreen& screen, Keyboard& keyboard, std::string& data_file_name,
                     std::function<void()> show_file_name_question)
    : screen_(screen),
      keyboard_(keyboard),
      data_file_name_(data_file_name),
      show_file_name_question_(std::move(show_file_name_question)) {}

void ErrorTrap::handle(int error_number) {
  trapped_error_number_ = error_number;
  switch (trap_answer(trapped_error_number_)) {
    case TrapAnswer::printer_dialogue:
      printer_dialogue();
      return;
    case TrapAnswer::file_not_found_dialogue:
      file_not_found_dialogue();
      return;
    case TrapAnswer::no_more_data_message:
      screen_.show_line("There is no more data in this file to read.");
      // The message is already shown, so the main flow is sent past the cannot-handle message.
      throw LeaveTrap{LeaveTrap::To::closing_sequence};
    case TrapAnswer::cannot_handle_message:
      throw LeaveTrap{LeaveTrap::To::cannot_handle_message};
  }
}

void ErrorTrap::printer_dialogue() {
  screen_.clear_text_area(TextScreen::clear_mode_2);
  screen_.set_colours(dialogue_foreground, background);
  screen_.show_line("Your printer isn't responding.");
  screen_.show_line("Make sure that it is on and `online'");
  screen_.show_line("Press any key after you have corrected the problem.");
  // A printer, or a drive letter, that never answers would bring this
  // dialogue back forever: Ctrl+C here is the way out, as a break.
  if (keyboard_.wait_for_any_key() == std::string(1, ctrl_c)) {
    keyboard_.discard_type_ahead();
    throw ProgramEnd{EndKind::after_break, "*Break*"};
  }
  // Returning resumes the failed step, so the colours go back first.
  screen_.set_colours(normal_foreground, background);
}

void ErrorTrap::file_not_found_dialogue() {
  screen_.clear_text_area(TextScreen::clear_mode_2);
  screen_.set_colours(dialogue_foreground, background);
  screen_.show("File ");
  screen_.show(upper_case(data_file_name_));
  screen_.show_line(" was not found.");
  screen_.show_line("BE POSITIVE THAT THE EXTENSION IS SPECIFIED, AND THAT THE DRIVE (IF DIFFERENT)");
  screen_.show_line("IS SPECIFIED");
  screen_.show_line("Press any key to continue...");
  // The key is not looked at: unlike in the printer dialogue, a Ctrl+C returned here just leads on
  // to the question.
  keyboard_.wait_for_any_key();
  screen_.set_colours(normal_foreground, background);
  screen_.clear_text_area(TextScreen::clear_mode_2);
  show_file_name_question_();
  // Unlike the file-name dialogue, an empty answer is taken as it is.
  data_file_name_ = keyboard_.read_typed_line("");
}

}  // namespace formwright
