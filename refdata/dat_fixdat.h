// The fixdat: a Logiqx XML DAT of the games a scan did not find whole, which
// other ROM managers read to fetch or rebuild what is missing.
#pragma once

#include <string>

#include "refdata/dat_findings.h"
#include "refdata/dat_index.h"

namespace vorn {

// One <datafile> of the missing games of every DAT of the catalog (those that
// MissingGamesText names, in its order), its header named after the first
// DAT: "NAME (fixdat)". Each game comes with its description (its name when
// it has none) and all its roms, each with its attributes as the source gave
// them. The text is UTF-8: a name that is not UTF-8 is taken as Latin-1; a
// control character that XML cannot hold is written as "?"; an attribute
// whose key is no plain XML name, or that repeats a key, is left out.
std::string FixdatText(const DatCatalog& catalog, const DatFindings& findings);

}  // namespace vorn
