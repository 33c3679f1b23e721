#pragma once
// The program's handler: every failure after the first arming, sorted by its
// error number into a dialogue that resumes or a message that leads to the
// closing sequence.

#include <functional>
#include <string>

namespace formwright {

class TextScreen;
class Keyboard;

enum class TrapAnswer { printer_dialogue, file_not_found_dialogue, no_more_data_message,
                        cannot_handle_message };

// The answer depends on the error number alone.
TrapAnswer trap_answer(int error_number);

// Thrown by the handler when it does not resume: the main flow goes on with
// the cannot-handle message or straight with the closing sequence.
struct LeaveTrap {
  enum class To { cannot_handle_message, closing_sequence } to;
};

class ErrorTrap {
 public:
  // data_file_name: the main flow's, shown and replaced by the file-not-found
  // dialogue; show_file_name_question: the three lines of the file-name dialogue.
  ErrorTrap(TextScreen& screen, Keyboard& keyboard, std::string& data_file_name,
            std::function<void()> show_file_name_question);

  // The handler armed in the trap: returns to resume, throws LeaveTrap otherwise.
  void handle(int error_number);
  int trapped_error_number() const { return trapped_error_number_; }

 private:
  void printer_dialogue();
  void file_not_found_dialogue();

  TextScreen& screen_;
  Keyboard& keyboard_;
  std::string& data_file_name_;
  std::function<void()> show_file_name_question_;
  int trapped_error_number_ = 0;
};

}  // namespace formwright
