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
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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

// The reading rules taken one byte at a time, without a buffer: what the
// reader must give, to compare with it at every step.
class ModelReader {
 public:
  // The error a read raises.
  struct Error {
    int number;
  };

  // `data`: the bytes before the first 1Ah.
  explicit ModelReader(std::string_view data) : data_(data) {}

  bool end_test() {
    if (take() == end) return true;
    --position_;
    return false;
  }

  std::string line_read() {
    int c = take();
    if (c == end) throw Error{formwright::error::input_past_end};
    std::string line;
    bool after_line_feed = false;
    for (; c != end; c = take()) {
      if (c == '\r' && !after_line_feed) {
        line_feed_after_carriage_return();
        break;
      }
      if (c != '\0') line += static_cast<char>(c);
      after_line_feed = c == '\n';
    }
    return line;
  }

  std::string item_read() {
    int c = take();
    while (c == ' ') c = take();
    if (c == end) throw Error{formwright::error::input_past_end};
    std::string raw;
    if (c == '"') {
      for (c = take(); c != end && c != '"'; c = take()) {
        if (c != '\0') raw += static_cast<char>(c);
      }
      if (c == end) return raw;
      do {
        c = take();
      } while (c == ' ');
      if (c == '\r') {
        line_feed_after_carriage_return();
      } else if (c != ',' && c != end) {
        --position_;
      }
      return raw;
    }
    bool after_line_feed = false;
    for (; c != end && c != ','; c = take()) {
      if (c == '\r' && !after_line_feed) {
        line_feed_after_carriage_return();
        break;
      }
      if (c != '\r' && c != '\n' && c != '\0') raw += static_cast<char>(c);
      after_line_feed = c == '\n';
    }
    // The value: leading blanks and tabs ignored; a quoted text, or the rest
    // without its trailing blanks.
    const std::string_view value =
        std::string_view(raw).substr(std::min(raw.find_first_not_of(" \t"), raw.size()));
    if (value.starts_with('"')) return std::string(value.substr(1, value.find('"', 1) - 1));
    return std::string(value.substr(0, value.find_last_not_of(' ') + 1));
  }

  // The record read, on fields stored by the fixed-width rule.
  bool record_read(std::array<std::string, EmployeeRecord::field_count + 1>& fields) {
    for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
      if (end_test()) continue;
      std::string text = n == 1 || n == 4 ? item_read() : line_read();
      const std::size_t width = EmployeeRecord::widths[static_cast<std::size_t>(n)];
      if (width != 0) text.resize(width, ' ');
      fields[static_cast<std::size_t>(n)] = std::move(text);
    }
    return !end_test();
  }

 private:
  static constexpr int end = -1;

  int take() {
    if (end_met_ || position_ == data_.size()) {
      end_met_ = true;
      return end;
    }
    return static_cast<unsigned char>(data_[position_++]);
  }

  void line_feed_after_carriage_return() {
    const int c = take();
    if (c != '\n' && c != end) --position_;
  }

  std::string_view data_;
  std::size_t position_ = 0;
  bool end_met_ = false;
};

enum Operation : std::uint8_t { end_test, item_read, line_read, record_read, operation_count };

// Runs an operation and the rules' own: both give the same, or raise the same.
template <class Operate, class Modelled>
auto agree(Operate operate, Modelled modelled) {
  std::optional<int> model_error;
  decltype(modelled()) expected{};
  try {
    expected = modelled();
  } catch (const ModelReader::Error& error) {
    model_error = error.number;
  }
  try {
    auto result = operate();
    check(!model_error, "a read returned where the rules raise an error");
    check(result == expected, "a read gave other than the rules give");
    return result;
  } catch (const Failure& failure) {
    check(model_error == failure.number(), "a read raised what the rules do not");
    throw;
  }
}

// One run over the file: what every operation gave, one line each, to
// compare the two runs.
class Run {
 public:
  Run(std::string_view file, std::size_t piece) : host_(memory_, piece), data_(host_) {
    memory_.add(std::string(full_path), std::string(file));
    // The data ends at the first 1Ah byte.
    file_ = file.substr(0, std::min(file.find('\x1A'), file.size()));
    model_.emplace(file_);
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
        const bool at_end =
            agree([&] { return data_.end_test(); }, [&] { return model_->end_test(); });
        check(!end_seen_ || at_end, "the end test turned false after the end");
        end_seen_ = end_seen_ || at_end;
        ended_ = at_end;
        log_.push_back(at_end ? "end" : "more");
        break;
      }
      case item_read:
        took(agree([&] { return data_.item_read(); }, [&] { return model_->item_read(); }));
        break;
      case line_read:
        took(agree([&] { return data_.line_read(); }, [&] { return model_->line_read(); }));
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
    const bool model_complete = [&] {
      try {
        return model_->record_read(model_fields_);
      } catch (const ModelReader::Error& error) {
        model_error_ = error.number;
        return false;
      }
    }();
    std::optional<RecordOutcome> read;
    try {
      read = formwright::record_read(record_, data_, trap_);
    } catch (const RecordReadFailed& failure) {
      check(model_error_ == failure.number, "the record read raised what the rules do not");
      check_fields();
      throw;
    }
    check(!model_error_, "the record read did not raise what the rules raise");
    const RecordOutcome outcome = *read;
    check((outcome == RecordOutcome::complete) == model_complete,
          "the outcome of the record read is not that of the rules");
    check_fields();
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

  // Each field as the rules fill it, and a fixed-width one always its width.
  void check_fields() const {
    for (int n = 1; n <= EmployeeRecord::field_count; ++n) {
      const std::size_t width = EmployeeRecord::widths[static_cast<std::size_t>(n)];
      if (width != 0) {
        check(record_.field(n).size() == width, "a fixed-width field is not its width");
      }
      // Before its first read a field holds whatever the record starts with.
      const std::string& modelled = model_fields_[static_cast<std::size_t>(n)];
      if (!modelled.empty() || width == 0) {
        check(record_.field(n) == modelled, "a field is not what the rules read into it");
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
  std::optional<ModelReader> model_;
  std::array<std::string, EmployeeRecord::field_count + 1> model_fields_;
  std::vector<std::string> log_;
  std::size_t texts_length_ = 0;
  std::size_t matched_ = 0;
  std::optional<int> model_error_;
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
