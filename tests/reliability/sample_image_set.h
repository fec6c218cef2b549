// Every sample image of every family, by name and content, for the
// end-to-end tests that run the scanner over each layout.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/sample_images.h"

namespace vorn::test {

// Writes the sample images into dir/samples and gives them back sorted by
// name.
inline std::vector<std::pair<std::string, std::string>> SampleImages(const TempDir& dir) {
  const std::string samples = dir / "samples";
  std::filesystem::create_directories(samples);
  sample::WriteSnesSamples(samples);
  sample::WriteGenesisSamples(samples);
  sample::WriteGameBoySamples(samples);
  sample::WriteNintendo64Samples(samples);
  std::vector<std::pair<std::string, std::string>> images;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    images.emplace_back(entry.path().filename().string(), ReadFile(entry.path().string()));
  }
  std::sort(images.begin(), images.end());
  return images;
}

}  // namespace vorn::test
