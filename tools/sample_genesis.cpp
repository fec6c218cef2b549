// (Placeholder until this family's sample images land.)
#include "tools/sample_images.h"

namespace vorn::sample {

void WriteGenesisSamples(const std::string&) {}

}  // namespace vorn::sample
