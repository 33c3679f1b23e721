// The data file reader against the floor of its own host requests: records
// per second and peak memory for a generated file of employees, beside the
// same file read through bare 512-byte read calls.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/employee_record.h"
#include "datafile/linux/linux_host_files.h"
#include "errors/trap.h"

namespace formwright {
namespace {

namespace fs = std::filesystem;

// A folder of generated data files, one for each record count, removed at exit.
class GeneratedFiles {
 public:
  GeneratedFiles() {
    std::string pattern = (fs::temp_directory_path() / "formwright-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~GeneratedFiles() { fs::remove_all(folder_); }

  const fs::path& folder() const { return folder_; }

  // The typed name of a file of `records` employees and a final empty line.
  std::string name_for(int records) {
    std::string name = "E";
    name += std::to_string(records);
    name += ".DAT";
    if (!written_.contains(records)) {
      write(folder_ / name, records);
      written_[records] = true;
    }
    return name;
  }

 private:
  static void write(const fs::path& path, int records) {
    std::ofstream out(path, std::ios::binary);
    for (int record = 0; record < records; ++record) {
      const std::string number = std::to_string(record);
      out << "\"Employer " << number << ", Inc.\"\r\n";
      for (int field = 2; field <= EmployeeRecord::field_count; ++field) {
        if (field == 4) {
          out << "31-" << 1000000 + record % 9000000 << "\r\n";
        } else if (field == 7) {
          out << static_cast<char>('1' + record % 8) << "\r\n";
        } else if (field == 22 || field == 27) {
          out << "Note for employee " << number << " in department " << field << "\r\n";
        } else {
          out << (record * 37 + field * 101) % 100000 << "." << field % 100 << "\r\n";
        }
      }
    }
    out << "\r\n";
  }

  fs::path folder_;
  std::map<int, bool> written_;
};

GeneratedFiles& generated() {
  static GeneratedFiles files;
  return files;
}

// Peak resident memory since the last reset, in KiB.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peak_memory_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6));
  }
  return 0;
}

void record_read_through_the_reader(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string name = generated().name_for(records);
  const auto bytes = static_cast<std::int64_t>(fs::file_size(generated().folder() / name));
  LinuxHostFiles host(generated().folder().string());
  reset_peak_memory();
  for (auto _ : state) {
    DataFile file(host);
    EmployeeRecord record;
    Trap trap;
    file.open_for_reading(name);
    int complete = 0;
    while (record_read(record, file, trap) == RecordOutcome::complete) ++complete;
    if (complete != records) state.SkipWithError("wrong number of records");
    benchmark::DoNotOptimize(record.field(38).data());
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["records_per_second"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_memory_kib"] = peak_memory_kib();
}

void bare_512_byte_reads(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const fs::path path = generated().folder() / generated().name_for(records);
  const auto bytes = static_cast<std::int64_t>(fs::file_size(path));
  std::array<char, DataFile::buffer_size> buffer{};
  for (auto _ : state) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::int64_t total = 0;
    for (ssize_t count; (count = ::read(descriptor, buffer.data(), buffer.size())) > 0;) {
      total += count;
    }
    ::close(descriptor);
    if (total != bytes) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The fastest of repeated runs is the least disturbed by other work on the machine.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(record_read_through_the_reader)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(bare_512_byte_reads)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

}  // namespace
}  // namespace formwright

BENCHMARK_MAIN();
