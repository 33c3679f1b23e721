// Writes a data file of generated employees for the whole-run benchmarks:
// generate_data_file RECORDS PATH. Every record is complete, with values of
// realistic lengths, a quoted name with a comma, a valid box-6 selector, and
// an empty line after the last one.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string amount(long seed) {
  const long cents = (seed * 7919) % 9'000'000;
  std::string text = std::to_string(cents / 100);
  const long fraction = cents % 100;
  text += fraction < 10 ? ".0" : ".";
  text += std::to_string(fraction);
  return text;
}

void write_record(std::ofstream& out, long number) {
  const std::string id = std::to_string(number);
  const auto line = [&out](const std::string& text) { out << text << "\r\n"; };
  line("\"Employer " + id + ", Inc.\"");
  line(id + " Industrial Parkway");
  line("Dayton, OH 45402");
  line("31-" + std::to_string(1'000'000 + number % 9'000'000));
  line("OH 5512-0938");
  line(std::to_string(100 + number % 900) + "-22-" + std::to_string(1000 + number % 9000));
  line(std::string(1, static_cast<char>('1' + number % 8)));
  for (int field = 8; field <= 21; ++field) line(amount(number * 38 + field));
  line("Dept " + std::to_string(number % 50) + " machining");
  line("OHIO");
  line("5512-0938");
  line("DAYTON");
  line(amount(number * 38 + 26));
  line("Checked by payroll 01/15/1986");
  line("Worker " + id + ", Pat Q.");
  line(std::to_string(number % 9000 + 100) + " Maple Avenue");
  line("Kettering, OH 45429");
  for (int field = 31; field <= 36; ++field) line(amount(number * 38 + field));
  line("01/15/1986");
  line("1985");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: generate_data_file RECORDS PATH\n";
    return 2;
  }
  const long records = std::strtol(argv[1], nullptr, 10);
  std::ofstream out(argv[2], std::ios::binary);
  for (long number = 0; number < records; ++number) write_record(out, number);
  out << "\r\n";
  out.close();
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
