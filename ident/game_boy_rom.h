// Where a Game Boy image's ROM lies: in order, behind its copier header.
#pragma once

#include <cstdint>

#include "ident/rom_pieces.h"
#include "platform/status.h"
#include "refdata/rom_digests.h"

namespace vorn {

// Hands the image's ROM to the digests; fails when the file does not open.
// `size` is the file's length as measured.
Status ReadGameBoyRom(const RomFile& file, uint64_t size, uint64_t copier_header_size,
                      RomDigests& digests);

// Its ROM checksum (layout 5).
Result<uint32_t> GameBoyRomChecksum(const RomFile& file, uint64_t size,
                                    uint64_t copier_header_size);

}  // namespace vorn
