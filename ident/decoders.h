// The header decoders, one per console family the scanner recognises. Each
// prints the whole listing entry of the image at context.current_path (as
// detected into context.detected), checksums it when checksums are wanted,
// counts it for its family and writes its comparison record.
#pragma once

#include <cstdint>

#include "listing/scan_context.h"

namespace vorn {

void DecodeSnes(ScanContext& context, uint64_t file_size);
// layout_hint: 0 for an interleaved image, 2 for a plain one.
void DecodeGenesis(ScanContext& context, uint64_t file_size, int layout_hint);
void DecodeGameBoy(ScanContext& context, uint64_t file_size);
void DecodeNintendo64(ScanContext& context, uint64_t file_size);

}  // namespace vorn
