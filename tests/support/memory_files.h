#pragma once
// Host files held in memory, keyed by full path, for tests of the program.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "datafile/host_files.h"
#include "errors/failure.h"

namespace formwright::testing {

class MemoryHostFiles : public HostFiles {
 public:
  // path: a full path as the name rules make it, e.g. "C:\\PERSON.DAT".
  void add(const std::string& path, std::string bytes) { files[path] = std::move(bytes); }
  // Reads of every file fail with `number` once `offset` bytes were read.
  void fail_reads_at(std::size_t offset, int number) { read_failure = {offset, number}; }

  std::unique_ptr<DataSource> open_for_reading(std::string_view full_path) override {
    ++opens;
    const auto found = files.find(std::string(full_path));
    if (found == files.end()) raise_failure(error::file_not_found);
    return std::make_unique<Source>(found->second, read_failure);
  }

  std::map<std::string, std::string> files;
  int opens = 0;
  std::optional<std::pair<std::size_t, int>> read_failure;

 private:
  class Source : public DataSource {
   public:
    Source(const std::string& bytes, std::optional<std::pair<std::size_t, int>> failure)
        : bytes_(bytes), failure_(failure) {}
    std::size_t read(std::span<std::uint8_t> buffer) override {
      if (failure_ && position_ >= failure_->first) raise_failure(failure_->second);
      std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
      if (failure_) count = std::min(count, failure_->first - position_);
      std::memcpy(buffer.data(), bytes_.data() + position_, count);
      position_ += count;
      return count;
    }

   private:
    std::string bytes_;
    std::optional<std::pair<std::size_t, int>> failure_;
    std::size_t position_ = 0;
  };
};

}  // namespace formwright::testing
