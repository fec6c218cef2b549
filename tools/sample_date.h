// The one date of the sample collection and of the tests' fixture files, so
// that listings of them are the same on every machine.
#pragma once

#include <filesystem>
#include <string>

namespace vorn::sample {

// Noon of 5 March 1997, local time, which a listing shows as 05-03-97.
std::filesystem::file_time_type SampleDate();

// Gives `path` the last-write time SampleDate().
void SetSampleDate(const std::string& path);

}  // namespace vorn::sample
