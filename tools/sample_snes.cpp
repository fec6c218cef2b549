// (Placeholder until this family's sample images land.)
#include "tools/sample_images.h"

namespace vorn::sample {

void WriteSnesSamples(const std::string&) {}

}  // namespace vorn::sample
