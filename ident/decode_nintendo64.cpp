// (Placeholder until this family's decoder lands.)
#include "ident/decoders.h"

namespace vorn {

void DecodeNintendo64(ScanContext&, uint64_t) {}

}  // namespace vorn
