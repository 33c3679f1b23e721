#pragma once
// Host files held in memory, keyed by full path, for tests of the program.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "datafile/host_files.h"
#include "errors/failure.h"

namespace formwright::testing {

class MemoryHostFiles : public HostFiles {
 public:
  // path: a full path as the name rules make it, e.g. "C:\\PERSON.DAT".
  void add(const std::string& path, std::string bytes) { files[path] = std::move(bytes); }

  std::unique_ptr<DataSource> open_for_reading(std::string_view full_path) override {
    ++opens;
    const auto found = files.find(std::string(full_path));
    if (found == files.end()) raise_failure(error::file_not_found);
    return std::make_unique<Source>(found->second);
  }

  std::map<std::string, std::string> files;
  int opens = 0;

 private:
  class Source : public DataSource {
   public:
    explicit Source(const std::string& bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::uint8_t> buffer) override {
      const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
      std::memcpy(buffer.data(), bytes_.data() + position_, count);
      position_ += count;
      return count;
    }

   private:
    std::string bytes_;
    std::size_t position_ = 0;
  };
};

}  // namespace formwright::testing
