#pragma once
// Two forms a sheet: spacing lines after the first, a form feed after the
// second, and the feeds of the file-over screen and the closing sequence.

namespace formwright {

class PrinterChannel;
class Trap;

enum class AfterFormOutcome { next_record, file_over, cannot_handle };

class SheetPacing {
 public:
  static constexpr int spacing_lines_after_first_form = 12;

  SheetPacing(PrinterChannel& printer, Trap& trap) : printer_(printer), trap_(trap) {}

  int sheet_counter() const { return sheet_counter_; }
  void reset_sheet_counter() { sheet_counter_ = 0; }
  void count_form() { ++sheet_counter_; }
  bool end_of_data() const { return end_of_data_; }
  void set_end_of_data(bool ended) { end_of_data_ = ended; }

  AfterFormOutcome apply_after_form_rules();
  // One form feed line, always.
  void send_file_over_feed();
  // One form feed line when a form is on the sheet.
  void send_closing_feed();

  // For tests of the rules outside normal operation.
  void set_sheet_counter(int count) { sheet_counter_ = count; }

 private:
  void send_spacing_line();
  void send_form_feed_line();

  PrinterChannel& printer_;
  Trap& trap_;
  int sheet_counter_ = 0;
  bool end_of_data_ = false;
};

}  // namespace formwright
