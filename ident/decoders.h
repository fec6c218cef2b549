// The header decoders, one per console family the scanner recognises. Each
// is given the file's examination (`context`: the run's settings, the image
// at context.path as detected into context.detected) and renders the whole
// listing entry into context.entry: its lines, its comparison record and its
// family count; it checksums the image when checksums are wanted. The writer
// appends the entry to the listing.
#pragma once

#include <cstdint>

#include "ident/genesis_rom.h"
#include "listing/detected_format.h"
#include "listing/file_examination.h"

namespace vorn {

void DecodeSnes(FileExamination& context, uint64_t file_size);
// layout_hint: kSmd for any interleaved image (the decoder settles SMD or
// MGD), kBin for a plain one.
void DecodeGenesis(FileExamination& context, uint64_t file_size, GenesisLayout layout_hint);
void DecodeGameBoy(FileExamination& context, uint64_t file_size);
void DecodeNintendo64(FileExamination& context, uint64_t file_size);

// The decoder of the family `kind` names, as the detector found it; false,
// and nothing done, for a kind that no decoder takes (an unknown file).
bool DecodeDetected(FileExamination& context, uint64_t file_size, DetectedKind kind);

}  // namespace vorn
