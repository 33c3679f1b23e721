// The floor of a whole run: the system calls a printing run cannot do
// without and nothing else. floor_program DATA_FILE PRINTER PRINTER_BYTES
// reads the data file through 512-byte read calls and writes PRINTER_BYTES
// bytes to the printer one write call each, a buffer's worth of bytes after
// each read, as the program alternates between reading and printing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t read_size = 512;

void write_bytes(int printer, long long count) {
  const char byte = ' ';
  for (long long i = 0; i < count; ++i) {
    if (::write(printer, &byte, 1) < 0) {
      std::perror("write");
      std::exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor_program DATA_FILE PRINTER PRINTER_BYTES\n");
    return 2;
  }
  const int data = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int printer = ::open(argv[2], O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (data < 0 || printer < 0) {
    std::perror("open");
    return 1;
  }
  const long long printer_bytes = std::strtoll(argv[3], nullptr, 10);
  struct stat data_status {};
  ::fstat(data, &data_status);
  const off_t data_bytes = data_status.st_size;
  // The printer bytes shared out over the reads in proportion.
  const long long reads = data_bytes / static_cast<off_t>(read_size) + 1;
  const long long bytes_per_read = printer_bytes / reads;
  long long written = 0;
  std::array<char, read_size> buffer{};
  for (ssize_t count; (count = ::read(data, buffer.data(), buffer.size())) > 0;) {
    write_bytes(printer, bytes_per_read);
    written += bytes_per_read;
  }
  write_bytes(printer, printer_bytes - written);
  ::close(data);
  ::close(printer);
  return 0;
}
