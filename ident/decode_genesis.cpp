// (Placeholder until this family's decoder lands.)
#include "ident/decoders.h"

namespace vorn {

void DecodeGenesis(ScanContext&, uint64_t, int) {}

}  // namespace vorn
