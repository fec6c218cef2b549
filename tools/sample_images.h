// Builders of small cartridge images with real header layouts, for the sample
// collection (tools/makesample) and for the tests. Each writes its family's
// images into the folder `directory` (which exists).
#pragma once

#include <string>

namespace vorn::sample {

void WriteSnesSamples(const std::string& directory);
void WriteGenesisSamples(const std::string& directory);
void WriteGameBoySamples(const std::string& directory);
void WriteNintendo64Samples(const std::string& directory);

}  // namespace vorn::sample
