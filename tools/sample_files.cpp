/*
 * Writes whole files byte for byte and stamps files with a time that mktime derives from local
 * calendar fields.
 */
#include "tools/sample_files.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace vorn::sample {

void WriteSampleFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check matters: buffered bytes may fail to reach the disk only now, and
  // `out` then reports it.
  out.close();
  if (!out) throw std::runtime_error("Could not write " + path);
}

std::filesystem::file_time_type SampleDate() {
  std::tm date{};
  date.tm_year = 97;
  date.tm_mon = 2;
  date.tm_mday = 5;
  date.tm_hour = 12;
  date.tm_isdst = -1;
  auto when = std::chrono::system_clock::from_time_t(std::mktime(&date));
  return std::filesystem::file_time_type::clock::from_sys(when);
}

void SetSampleDate(const std::string& path) {
  std::filesystem::last_write_time(path, SampleDate());
}

}  // namespace vorn::sample
