/*
 * Builds the text of a failure report and carries out the end steps, reaching the screen, files
 * and console only through EndServices.
 */
#include "errors/program_end.h"

#include "errors/error_table.h"

namespace formwright {

namespace {
constexpr std::string_view line_end = "\r\n";
constexpr std::string_view module_name = "VARN    ";
}  // namespace

std::string failure_report(const Failure& failure) {
  std::string report(line_end);
  if (failure.condition() == FatalCondition::out_of_memory_at_start) {
    report += fatal_text(failure.condition());
  } else {
    // A fatal condition carries error number 0, so its text is looked up by condition instead.
    report += failure.fatal() ? fatal_text(failure.condition()) : error_text(failure.number());
    report += " in line 0 of module ";
    report += module_name;
    report += " at address ";
    report += failure.where().text();
  }
  report += line_end;
  return report;
}

int end_program(const ProgramEnd& end, EndServices& services) {
  services.present_screen();
  if (!end.standard_output.empty()) services.write_standard_output(end.standard_output);
  services.close_all_files();
  // The wait needs a failure or a break as well as an unredirected console. The files are closed
  // before it, so they do not stay open while the program sits waiting for a key.
  const bool waits = end.kind == EndKind::after_failure || end.kind == EndKind::after_break;
  if (waits && services.both_on_console()) {
    services.write_standard_output("\r\nHit any key to return to system");
    services.discard_type_ahead();
    services.wait_console_key();
    services.write_standard_output(line_end);
  }
  services.give_back_console();
  return 0;
}

}  // namespace formwright
