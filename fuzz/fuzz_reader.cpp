// Bytes in as the data file, then a sequence of reads (end test, item read,
// line read, record read) until the end of the data or an error. Checks the
// errors the reader may raise, that the texts come from the bytes taken in
// their order, that the end stays met, that every fixed-width field keeps its
// width, and that the host handing over the file in short pieces changes
// nothing.
//
// Input: one byte for the size of the pieces of the second run (0: whole
// buffers), one byte for the count of operation bytes, the operation bytes,
// then the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/employee_record.h"
#include "errors/failure.h"
#include "errors/trap.h"
#include "support/memory_files.h"

namespace {

using formwright::DataFile;
using formwright::DataSource;
using formwright::EmployeeRecord;
using formwright::Failure;
using formwright::HostFiles;
using formwright::RecordOutcome;
using formwright::Trap;

constexpr std::string_view typed_name = "person.dat";
constexpr std::string_view full_path = "C:\\PERSON.DAT";
constexpr std::size_t most_operations = 32;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "reader: %s\n", what);
  std::abort();
}

// Hands over the file of the memory host in pieces of at most `piece` bytes
// and counts what it handed over.
class PieceHostFiles : public HostFiles {
 public:
  PieceHostFiles(HostFiles& inner, std::size_t piece) : inner_(inner), piece_(piece) {}

  std::unique_ptr<DataSource> open_for_reading(std::string_view path) override {
    return std::make_unique<Source>(inner_.open_for_reading(path), piece_, handed_over);
  }

  std::size_t handed_over = 0;

 private:
  class Source : public DataSource {
   public:
    Source(std::unique_ptr<DataSource> inner, std::size_t piece, std::size_t& handed_over)
        : inner_(std::move(inner)), piece_(piece), handed_over_(handed_over) {}
    std::size_t read(std::span<std::uint8_t> buffer) override {
      const std::size_t count = inner_->read(buffer.first(std::min(buffer.size(), piece_)));
      handed_over_ += count;
      return count;
    }

   private:
    std::unique_ptr<DataSource> inner_;
    std::size_t piece_;
    std::size_t& handed_over_;
  };

  HostFiles& inner_;
  std::size_t piece_;
};

// The handler of the trap leaves the record read with the error number.
struct RecordReadFailed {
  int number;
};

enum Operation : std::uint8_t { end_test, item_read, line_read, record_read, operation_count };

// One run over the file: what every operation gave, one line each, to
// compare the two runs.
class Run {
 public:
  Run(std::string_view file, std::size_t piece) : host_(memory_, piece), data_(host_) {
    memory_.add(std::string(full_path), std::string(file));
    // The data ends at the first 1Ah byte.
    file_ = file.substr(0, std::min(file.find('\x1A'), file.size()));
    data_.open_for_reading(typed_name);
    trap_.arm([](int number) { throw RecordReadFailed{number}; });
  }

  // Runs the operations, in a cycle, until the end or an error.
  std::vector<std::string> operate(std::span<const std::uint8_t> operations) {
    const std::size_t most_steps = 4 * file_.size() + 2 * operations.size() + 8;
    for (std::size_t step = 0; step < most_steps && !ended_; ++step) {
      const auto operation =
          operations.empty()
              ? record_read
              : static_cast<Operation>(operations[step % operations.size()] % operation_count);
      try {
        perform(operation);
      } catch (const Failure& failure) {
        failed(failure.number());
      } catch (const RecordReadFailed& failure) {
        failed(failure.number);
      }
    }
    if (!failed_) check_end_stays();
    return log_;
  }

 private:
  void perform(Operation operation) {
    switch (operation) {
      case end_test: {
        const bool at_end = data_.end_test();
        check(!end_seen_ || at_end, "the end test turned false after the end");
        end_seen_ = end_seen_ || at_end;
        ended_ = at_end;
        log_.push_back(at_end ? "end" : "more");
        break;
      }
      case item_read:
        took(data_.item_read());
        break;
      case line_read:
        took(data_.line_read());
        break;
      case record_read:
        read_record();
        break;
      case operation_count:
        break;
    }
  }

  void read_record() {
    const bool at_end_before = end_seen_;
    const EmployeeRecord before = record_;
    const RecordOutcome outcome = formwright::record_read(record_, data_, trap_);
    check_widths();
    if (at_end_before) {
      check(outcome == RecordOutcome::data_ended, "a record read after the end was complete");
      for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
        check(record_.field(n) == before.field(n), "a record read after the end changed a field");
      }
    }
    const bool at_end = data_.end_test();
    check(at_end == (outcome == RecordOutcome::data_ended),
          "the outcome of the record read disagrees with the end test");
    end_seen_ = end_seen_ || at_end;
    ended_ = at_end;
    std::string line = outcome == RecordOutcome::complete ? "complete" : "data ended";
    for (int n = 1; n <= EmployeeRecord::field_count; ++n) line += "|" + record_.field(n);
    log_.push_back(line);
    // The fields read are bytes taken too, but a fixed-width field pads
    // them: the texts that follow are matched from here on.
    matched_ = std::string::npos;
  }

  void check_widths() const {
    for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
      const std::size_t width = EmployeeRecord::widths[static_cast<std::size_t>(n)];
      if (width != 0) {
        check(record_.field(n).size() == width, "a fixed-width field is not its width");
      }
    }
  }

  void took(const std::string& text) {
    check(!end_seen_, "a read after the end returned a text");
    check(text.find('\0') == std::string::npos, "a text holds a NUL");
    check(text.find('\x1A') == std::string::npos, "a text holds the end-of-data byte");
    texts_length_ += text.size();
    check(texts_length_ <= host_.handed_over, "the texts are longer than the bytes taken");
    if (matched_ != std::string::npos) {
      // Every byte taken goes into one text at most, in the order of the file.
      for (const char c : text) {
        matched_ = file_.find(c, matched_);
        check(matched_ != std::string::npos, "a text is not made of the bytes taken, in order");
        ++matched_;
      }
    }
    log_.push_back("text|" + text);
  }

  void failed(int number) {
    check(number == formwright::error::input_past_end ||
              number == formwright::error::out_of_string_space,
          "an error other than 62 or 14");
    log_.push_back("error " + std::to_string(number));
    ended_ = true;
    failed_ = true;
  }

  // Once met, the end stays: the end test stays true and both reads raise 62.
  void check_end_stays() {
    if (!ended_) return;
    for (int i = 0; i < 2; ++i) check(data_.end_test(), "the end test turned false after the end");
    for (const bool item : {true, false}) {
      try {
        item ? data_.item_read() : data_.line_read();
        check(false, "a read after the end returned");
      } catch (const Failure& failure) {
        check(failure.number() == formwright::error::input_past_end,
              "a read after the end raised an error other than 62");
      }
    }
  }

  formwright::testing::MemoryHostFiles memory_;
  PieceHostFiles host_;
  DataFile data_;
  Trap trap_;
  EmployeeRecord record_;
  std::string_view file_;
  std::vector<std::string> log_;
  std::size_t texts_length_ = 0;
  std::size_t matched_ = 0;
  bool end_seen_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = data[0] == 0 ? DataFile::buffer_size : data[0];
  const std::size_t operation_count = std::min<std::size_t>(data[1] % most_operations, size - 2);
  const std::span<const std::uint8_t> operations(data + 2, operation_count);
  const std::string_view file(reinterpret_cast<const char*>(data + 2 + operation_count),
                              size - 2 - operation_count);

  const auto whole = Run(file, DataFile::buffer_size).operate(operations);
  const auto pieces = Run(file, piece).operate(operations);
  check(whole == pieces, "reading the file in short pieces changed what was read");
  return 0;
}
