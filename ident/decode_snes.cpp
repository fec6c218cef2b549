// (Placeholder until this family's decoder lands.)
#include "ident/decoders.h"

namespace vorn {

void DecodeSnes(ScanContext&, uint64_t) {}

}  // namespace vorn
