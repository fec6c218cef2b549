// Logiqx XML DAT files (No-Intro, Redump and the many tools that write the
// format): <datafile> (or MAME's <mame>), its <header><name>, and its <game>
// or <machine> elements with their <description> and <rom> elements.
//
// Read with libxml2's SAX2 parser. Entities are decoded. A DOCTYPE is
// accepted, but nothing it or an entity names is ever opened, on the network
// or on disk: a document that declares an external entity is refused, and so
// is one whose internal entities expand past a small limit (a few KiB each,
// and a few times the document's own size in all). Behind that, the first
// read gives libxml2, for the whole process, a loader that refuses every file
// and URL it would open (for whatever else in the process uses libxml2 too).
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "refdata/dat_builder.h"
#include "refdata/dat_file.h"
#include "refdata/dat_source.h"

namespace vorn {

// The most that one internal entity may expand to, in bytes.
inline constexpr size_t kDatEntityLimit = 4096;

// Reads the XML DAT whose bytes `source` gives. A failure says, in
// DatReadFailure's words, what is wrong and on which line.
Result<DatFile> ReadXmlDat(DatSource& source, const DatOrigin& origin);

// How many times, in this process, the XML parser asked to open a file or a
// URL and was refused (what the tests watch).
uint64_t RefusedXmlLoads();

}  // namespace vorn
