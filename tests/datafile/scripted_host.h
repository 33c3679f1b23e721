#pragma once
// A host for the data file tests: one file whose bytes can grow and whose
// reads can be refused.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datafile/host_files.h"
#include "errors/failure.h"

namespace formwright::testing {

// One host file whose bytes can grow and whose reads can be refused.
class ScriptedSource : public DataSource {
 public:
  struct Script {
    std::string bytes;
    std::vector<std::size_t> request_sizes;
    // The request (counted from 0) that is refused with refusal_number.
    std::size_t refused_request = SIZE_MAX;
    int refusal_number = 0;
  };

  explicit ScriptedSource(Script& script) : script_(script) {}

  std::size_t read(std::span<std::uint8_t> buffer) override {
    script_.request_sizes.push_back(buffer.size());
    if (script_.request_sizes.size() - 1 == script_.refused_request) {
      raise_failure(script_.refusal_number);
    }
    const std::size_t count = std::min(buffer.size(), script_.bytes.size() - position_);
    std::memcpy(buffer.data(), script_.bytes.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  Script& script_;
  std::size_t position_ = 0;
};

class ScriptedHost : public HostFiles {
 public:
  std::unique_ptr<DataSource> open_for_reading(std::string_view full_path) override {
    opened_paths.emplace_back(full_path);
    return std::make_unique<ScriptedSource>(script);
  }
  ScriptedSource::Script script;
  std::vector<std::string> opened_paths;
};

}  // namespace formwright::testing
