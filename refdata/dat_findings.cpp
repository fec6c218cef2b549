/*
 * Keeps one flag per rom and derives each game's state from the flags whenever it is asked.
 * NothingFound must shape the flags from the same catalog first, because RecordFound and the
 * readers index them without a bounds check. CountGames and MissingGamesText apply the same two
 * tests, so a game is listed as missing exactly when it is counted but not had.
 */
#include "refdata/dat_findings.h"

#include "refdata/text_clean.h"

namespace vorn {

DatFindings NothingFound(const DatCatalog& catalog) {
  DatFindings findings;
  for (const DatFile& dat : catalog.dats) findings.found.emplace_back(dat.roms.size(), false);
  return findings;
}

void RecordFound(DatFindings& findings, std::span<const DatRomRef> roms) {
  for (const DatRomRef& ref : roms) findings.found[ref.dat][ref.rom] = true;
}

bool GameIsCounted(const DatFile& dat, const DatGame& game) {
  for (const DatRom& rom : RomsOf(dat, game)) {
    if (!rom.nodump) return true;
  }
  return false;
}

bool GameIsFoundWhole(const DatFindings& findings, uint32_t dat, const DatFile& dat_file,
                      const DatGame& game) {
  const std::vector<bool>& found = findings.found[dat];
  bool any = false;
  // `r` counts across the whole DAT, not within the game, which is how both `found` and
  // DatFile::roms are indexed.
  for (uint32_t r = game.first_rom; r < game.first_rom + game.rom_count; ++r) {
    if (dat_file.roms[r].nodump) continue;
    if (!found[r]) return false;
    any = true;
  }
  // Also false for a game with nothing to find, so callers need GameIsCounted to tell such a game
  // from a missing one.
  return any;
}

std::vector<DatGameCount> CountGames(const DatCatalog& catalog, const DatFindings& findings) {
  std::vector<DatGameCount> counts;
  for (uint32_t d = 0; d < catalog.dats.size(); ++d) {
    const DatFile& dat = catalog.dats[d];
    DatGameCount count;
    // A view of the catalog's string: the counts must not outlive the catalog.
    count.dat_name = dat.name;
    for (const DatGame& game : dat.games) {
      if (!GameIsCounted(dat, game)) continue;
      ++count.games;
      if (GameIsFoundWhole(findings, d, dat, game)) ++count.have;
    }
    counts.push_back(count);
  }
  return counts;
}

std::string HaveLine(const DatGameCount& count) {
  return "Have " + std::to_string(count.have) + " of " + std::to_string(count.games) +
         " games in " + MessageText(count.dat_name) + "\n";
}

std::string MissingGamesText(const DatCatalog& catalog, const DatFindings& findings) {
  std::string text;
  for (uint32_t d = 0; d < catalog.dats.size(); ++d) {
    const DatFile& dat = catalog.dats[d];
    for (const DatGame& game : dat.games) {
      if (!GameIsCounted(dat, game) || GameIsFoundWhole(findings, d, dat, game)) continue;
      text += Printable(game.name);
      text += '\n';
    }
  }
  return text;
}

}  // namespace vorn
