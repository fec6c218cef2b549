// (Placeholder until this family's decoder lands.)
#include "ident/decoders.h"

namespace vorn {

void DecodeGameBoy(ScanContext&, uint64_t) {}

}  // namespace vorn
