// Writing the files of the sample collection and of the tests' fixtures, and
// their one date, so that listings of them are the same on every machine.
#pragma once

#include <filesystem>
#include <string>

namespace vorn::sample {

// Writes `bytes` to `path`, creating or truncating it (its folder exists);
// throws std::runtime_error "Could not write <path>" when it cannot.
void WriteSampleFile(const std::string& path, const std::string& bytes);

// Noon of 5 March 1997, local time, which a listing shows as 05-03-97.
std::filesystem::file_time_type SampleDate();

// Gives `path` the last-write time SampleDate().
void SetSampleDate(const std::string& path);

}  // namespace vorn::sample
