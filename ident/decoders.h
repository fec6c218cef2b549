// The header decoders, one per console family the scanner recognises. Each
// renders the whole listing entry of the image at context.current_path (as
// detected into context.detected) into context.entry: its lines, its
// comparison record and its family count; it checksums the image when
// checksums are wanted. The dispatch appends the entry to the listing.
#pragma once

#include <cstdint>

#include "ident/genesis_rom.h"
#include "listing/detected_format.h"
#include "listing/scan_context.h"

namespace vorn {

void DecodeSnes(ScanContext& context, uint64_t file_size);
// layout_hint: kSmd for any interleaved image (the decoder settles SMD or
// MGD), kBin for a plain one.
void DecodeGenesis(ScanContext& context, uint64_t file_size, GenesisLayout layout_hint);
void DecodeGameBoy(ScanContext& context, uint64_t file_size);
void DecodeNintendo64(ScanContext& context, uint64_t file_size);

// The decoder of the family `kind` names, as the detector found it; false,
// and nothing done, for a kind that no decoder takes (an unknown file).
bool DecodeDetected(ScanContext& context, uint64_t file_size, DetectedKind kind);

}  // namespace vorn
