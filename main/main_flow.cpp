/*
 * Drives the dialogue as a state machine: run() shows the title once, then calls run_screen again
 * and again, and the value a screen returns names the next one. A failure that escapes a screen
 * goes to the shared trap, and a LeaveTrap picks the message or the closing screen instead. Typed
 * answers are read as units of the trap. The loop has no return; it ends when a ProgramEnd, such
 * as the one closing_sequence throws, passes through it.
 */
#include "main/main_flow.h"

#include <utility>

#include "console/keyboard.h"
#include "console/printer_channel.h"
#include "console/text_screen.h"
#include "datafile/data_file.h"
#include "errors/program_end.h"
#include "errors/trap.h"
#include "form/sheet_pacing.h"

namespace formwright {

namespace {
// Puts the closing star of the credit line under those of the box around it: 1 + 18 + 41 + 1 = 61
// columns.
constexpr int credit_width = 41;
constexpr std::string_view contact_indent = "                  ";  // 18 blanks

std::string credit_line(const std::string& author) {
  std::string line = "*";
  line += contact_indent;
  line += author;
  // Resizing pads a short name and cuts a long one. A name of 10 characters makes 29 so far and
  // gets 31 blanks to reach 60; the closing star then follows in column 61.
  line.resize(1 + contact_indent.size() + credit_width, ' ');
  line += '*';
  return line;
}
}  // namespace

// The callback given to error_trap_ captures this, so the object must stay at its address once
// built.
MainFlow::MainFlow(TextScreen& screen, Keyboard& keyboard, PrinterChannel& printer,
                   DataFile& data_file, EmployeeRecord& record, SheetPacing& pacing, Trap& trap,
                   ProgramTexts texts)
    : screen_(screen),
      keyboard_(keyboard),
      printer_(printer),
      data_file_(data_file),
      record_(record),
      pacing_(pacing),
      trap_(trap),
      texts_(std::move(texts)),
      error_trap_(screen, keyboard, data_file_name_, [this] { show_file_name_question(); }) {}

void MainFlow::run() {
  title_screen();
  Screen next = Screen::file_name_dialogue;
  for (;;) {
    try {
      // The two try blocks cannot be merged: trap_.take() may throw LeaveTrap out of the inner
      // handler, and a handler beside it on the same try would not catch that.
      try {
        // When the screen throws, the assignment does not happen and next keeps its value; that is
        // what makes a resume run the same screen again.
        next = run_screen(next);
      } catch (const Failure& failure) {
        // Raised while the handler ran, or outside every unit of retry (the
        // end test before a field): the trap takes it as any other; a
        // resume runs the screen again.
        trap_.take(failure);
      }
    } catch (const LeaveTrap& leave) {
      next = leave.to == LeaveTrap::To::cannot_handle_message ? Screen::cannot_handle_message
                                                              : Screen::closing_sequence;
    }
  }
}

MainFlow::Screen MainFlow::run_screen(Screen screen) {
  switch (screen) {
    case Screen::file_name_dialogue:
      return file_name_dialogue();
    case Screen::record_cycle:
      return record_cycle();
    case Screen::file_over_screen:
      return file_over_screen();
    case Screen::another_file_question:
      return another_file_question();
    case Screen::cannot_handle_message:
      return cannot_handle_message();
    case Screen::closing_sequence:
      break;
  }
  // Stands outside the switch because it throws instead of returning, so no Screen value has to
  // follow.
  closing_sequence();
}

// The first file-name dialogue calls this before anything was opened, so both closes must bear
// having nothing to close.
void MainFlow::close_all_files() {
  data_file_.close();
  printer_.close();
}

std::string MainFlow::read_typed_line(const std::string& prompt) {
  // Prompt and reading form one unit, so a retry after a failure shows the prompt again as well.
  return trap_.run_unit([&] { return keyboard_.read_typed_line(prompt); });
}

void MainFlow::title_screen() {
  screen_.clear_text_area(TextScreen::clear_mode_2);
  screen_.place_cursor(3, 1);
  screen_.show_line("Formwright V1.2");
  screen_.place_cursor(4, 1);
  screen_.show_line(TextScreen::make_run(60, "_"));
  screen_.place_cursor(20, 1);
  screen_.show_line(TextScreen::make_run(60, "_"));
  screen_.place_cursor(22, 1);
  screen_.show_line("Also check out other programs by this author, including QUILLO!");
  screen_.show_line("   It will write the Batch program for Portex!");
  // Rows 3, 4, 20, 22 and 23 were drawn first and lie outside rows 6 to 19, so scrolling in the
  // text area leaves them standing.
  screen_.set_text_area(6, 19);
  screen_.show_line("");
  screen_.show_line("");
  screen_.show_line("*************************************************************");
  screen_.show_line("*            WELCOME TO THE FORMWRIGHT                      *");
  screen_.show_line("*                                                           *");
  screen_.show_line("*                    Written by:                            *");
  screen_.show_line("*                                                           *");
  screen_.show_line(credit_line(texts_.author));
  screen_.show_line("*                                                           *");
  screen_.show_line("*************************************************************");
  screen_.show_line("");
  screen_.show_line("Press any key to continue...");
  keyboard_.wait_for_any_key();
}

// Kept apart from the dialogue because error_trap_ shows the same question through its callback.
void MainFlow::show_file_name_question() {
  screen_.show_line("What is the name of the file which contains your data?");
  screen_.show_line("NOTE:INCLUDE EXTENSION AND DRIVE IF NOT THE SAME");
  screen_.show_line("For example, a:person.dat ");
}

MainFlow::Screen MainFlow::file_name_dialogue() {
  for (;;) {
    close_all_files();
    // Emptied before the question, so that a failure during the read does not leave the previous
    // file's name behind.
    data_file_name_.clear();
    screen_.clear_text_area(TextScreen::clear_mode_2);
    show_file_name_question();
    data_file_name_ = read_typed_line("");
    if (!data_file_name_.empty()) return Screen::record_cycle;
    // Enter alone, blanks alone and an empty pair of quotes all arrive here as an empty name; the
    // screen is then drawn afresh.
    screen_.beep();
  }
}

MainFlow::Screen MainFlow::file_over_screen() {
  screen_.clear_text_area(TextScreen::clear_mode_2);
  pacing_.send_file_over_feed();
  screen_.show_line("The file that you selected is over.");
  // record_cycle set this mark when the data ran out; left set, it would carry over into the next
  // file.
  pacing_.set_end_of_data(false);
  return Screen::another_file_question;
}

MainFlow::Screen MainFlow::another_file_question() {
  for (;;) {
    another_file_answer_ = read_typed_line("Do you wish to input another? (Y/N)");
    // The line comes back trimmed, so " y " is "y" and becomes "Y". The whole answer must match:
    // "yes" becomes "YES", fits neither letter and brings the question again.
    another_file_answer_ = upper_case(another_file_answer_);
    if (texts_equal(another_file_answer_, "Y")) return Screen::file_name_dialogue;
    if (texts_equal(another_file_answer_, "N")) return Screen::closing_sequence;
    screen_.show_line("Invalid response");
  }
}

MainFlow::Screen MainFlow::cannot_handle_message() {
  screen_.show_line("There is an error, however this program is not capable of handling the");
  screen_.show_line("itself.  Sorry.  Try again.");
  screen_.show_line("");
  screen_.show_line("Press any key to continue...");
  keyboard_.wait_for_any_key();
  return Screen::closing_sequence;
}

void MainFlow::closing_sequence() {
  close_all_files();
  // The printer connection was closed just above, so the feed cannot count on one left open by the
  // last form.
  pacing_.send_closing_feed();
  screen_.clear_text_area(TextScreen::clear_mode_1);
  screen_.clear_text_area(TextScreen::clear_mode_2);
  screen_.clear_text_area(TextScreen::clear_no_mode);
  screen_.show_line("See you later.");
  screen_.show_line(
      "Thank you for using this program.  Remember, this program was a accumilation");
  screen_.show_line(
      "of tensof hours of work and probabally has saved you several hours of work.");
  screen_.show_line("Any contributions will be greatly appreciated.");
  screen_.show_line("You will also recieve any new versions of this and other programs");
  screen_.show_line("Send any money to:");
  for (const auto* contact : {&texts_.contact_1, &texts_.contact_2, &texts_.contact_3}) {
    screen_.show_line(std::string(contact_indent) + *contact);
  }
  screen_.show_line("");
  screen_.show_line("");
  // One second is 18 ticks, about 0.99 s. A key typed meanwhile cuts the pause short and stays
  // queued, so the wait below takes it at once.
  keyboard_.pause(1);
  screen_.show_line("Press any key....");
  keyboard_.wait_for_any_key();
  screen_.clear_text_area(TextScreen::clear_no_mode);
  screen_.show_line("*****************************************************************");
  screen_.show_line("*                  `See You Later'                              *");
  screen_.show_line("*                                                               *");
  screen_.show_line("*              `Glad to be of Service'                          *");
  screen_.show_line("*                                                               *");
  screen_.show_line("*****************************************************************");
  // Neither handler in run() takes this type, so it reaches Program::run, which hands it back as a
  // value.
  throw ProgramEnd{EndKind::normal, ""};
}

}  // namespace formwright
