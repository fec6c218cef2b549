// Which roms of the loaded DATs a scan found, and what follows from them: how
// many games of each DAT are had whole, and which are missing.
//
// A game is found whole when each of its roms matched some file. Nodump roms
// are left out (nobody can have them); a game with no rom, or with nodump
// roms only, is not counted at all.
//
// One writer records the roms as the walk meets them; the catalog's lookups
// stay free for the other threads meanwhile.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/dat_index.h"

namespace vorn {

struct DatFindings {
  std::vector<std::vector<bool>> found;  // per DAT of the catalog, per rom
};

// Findings of the catalog's DATs with nothing found yet.
DatFindings NothingFound(const DatCatalog& catalog);

// Records that each of `roms` (roms of the findings' catalog) matched a file.
void RecordFound(DatFindings& findings, std::span<const DatRomRef> roms);

// True when `game` of the catalog's DAT `dat` is counted: it has a rom that
// is no nodump.
bool GameIsCounted(const DatFile& dat, const DatGame& game);
// True when every rom of `game` of the catalog's DAT `dat` that is no nodump
// was found (and it has one).
bool GameIsFoundWhole(const DatFindings& findings, uint32_t dat, const DatFile& dat_file,
                      const DatGame& game);

struct DatGameCount {
  std::string_view dat_name;
  uint64_t have = 0;   // the counted games found whole
  uint64_t games = 0;  // the counted games
};

// The counts of each DAT of the catalog, in the catalog's order.
std::vector<DatGameCount> CountGames(const DatCatalog& catalog, const DatFindings& findings);

// "Have 3 of 5 games in NAME\n", the name shown as messages show outside text.
std::string HaveLine(const DatGameCount& count);

// The names of the counted games not found whole, DAT by DAT in the
// catalog's order and each DAT's games in its order: one a line, each line
// ended by LF. A byte below 0x20 or 0x7F in a name is written as "?", so a
// name stays on its line.
std::string MissingGamesText(const DatCatalog& catalog, const DatFindings& findings);

}  // namespace vorn
