#pragma once
// The device side of the data file: the host's files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace formwright {

// An open file, read in requests of up to the buffer's size.
class DataSource {
 public:
  virtual ~DataSource() = default;
  // Reads up to buffer.size() bytes; 0 at the physical end. A refused read
  // raises 57, 70, 71, 72 or 75.
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // Opens the file named by a full path such as C:\W2\PERSON.DAT for reading.
  // Raises 53, 57, 68, 70, 71, 72, 75 or 76.
  virtual std::unique_ptr<DataSource> open_for_reading(std::string_view full_path) = 0;
};

}  // namespace formwright
