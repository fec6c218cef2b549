// (Placeholder until the probes land.)
#include "ident/detect_format.h"

namespace vorn {

int DetectFormat(const std::string&, DetectedFormat& format) {
  format.kind = kUnrecognised;
  return format.kind;
}

bool IsPlausibleSnesHeader(const unsigned char*) { return false; }

}  // namespace vorn
