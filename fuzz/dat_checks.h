// What the two DAT reader targets check (dat_xml_fuzzer.cpp,
// dat_text_fuzzer.cpp).
//
// Input: one byte that says where the DAT's bytes are cut in two (its value
// times the length, over 256), then the DAT's bytes.
//
// Properties: the reader returns; read whole and read as two pieces (the
// second from a file) the bytes give the same DAT or the same failure, so a
// token or a character cut between two reads is read as one. A DAT read has a
// name, every game a name, and its games' roms follow one another in order,
// each pointing back to its game; no text it holds is longer than the input
// (for XML: than the limits on entities allow).
// Its fixdat (every counted game missing) is well-formed XML that reads back
// as those games, with the same roms: the same digests, sizes and nodump
// marks, and names that are plain text (UTF-8 without the controls XML
// cannot hold) unchanged.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"
#include "refdata/dat_builder.h"
#include "refdata/dat_file.h"
#include "refdata/dat_source.h"

namespace vorn::fuzz {

using DatReader = Result<DatFile> (*)(DatSource&, const DatOrigin&);

void CheckDatReader(DatReader reader, const uint8_t* data, size_t size);

}  // namespace vorn::fuzz
