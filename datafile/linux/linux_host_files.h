#pragma once
// The host's files on Linux: drive C: is the folder the program started in.

#include <string>

#include "datafile/host_files.h"

namespace formwright {

class LinuxHostFiles : public HostFiles {
 public:
  // The start folder is held open for the whole run, so that a later change of
  // the working directory does not move drive C:.
  explicit LinuxHostFiles(const std::string& start_folder = ".");
  ~LinuxHostFiles() override;
  LinuxHostFiles(const LinuxHostFiles&) = delete;
  LinuxHostFiles& operator=(const LinuxHostFiles&) = delete;

  // Finds each element of the path without regard to case (an exact match
  // first, otherwise the first match in byte order) and opens a regular file.
  // Symbolic links are followed only while they stay below the start folder.
  std::unique_ptr<DataSource> open_for_reading(std::string_view full_path) override;

 private:
  int start_folder_ = -1;
  // Why the start folder could not be opened, reported at every open.
  int start_folder_error_ = 0;
};

// The error number of a refused open; `last_element` tells whether the refusal
// concerns the file itself or a folder on the way to it.
int open_error_number(int host_error, bool last_element);
// The error number of a refused read.
int read_error_number(int host_error);

}  // namespace formwright
