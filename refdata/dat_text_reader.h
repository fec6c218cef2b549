// clrmamepro text DAT files (libretro's databases, older DAT tools): a
// `clrmamepro ( name "..." ... )` header, then blocks such as
//   game ( name "..." description "..." rom ( name X size N crc H md5 H sha1 H ) )
// whose tokens are bare or quoted ("\"" and "\\" stand for a quote and a
// backslash inside quotes). `comment` names a game that has no `name`
// (libretro's do so); unknown keys and unknown blocks are skipped; `game`,
// `machine` and `resource` blocks are games.
#pragma once

#include "platform/status.h"
#include "refdata/dat_builder.h"
#include "refdata/dat_file.h"
#include "refdata/dat_source.h"

namespace vorn {

// Reads the text DAT whose bytes `source` gives. A failure says, in
// DatReadFailure's words, what is wrong and on which line.
Result<DatFile> ReadTextDat(DatSource& source, const DatOrigin& origin);

}  // namespace vorn
