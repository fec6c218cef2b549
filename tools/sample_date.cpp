/*
 * Builds noon of 5 March 1997 through mktime, with tm_year counted from 1900 and tm_mon from 0,
 * and stamps files with it.
 */
#include "tools/sample_date.h"

#include <chrono>
#include <ctime>

namespace vorn::sample {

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
