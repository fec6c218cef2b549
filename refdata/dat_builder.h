// What the two DAT readers share: the making of a DatFile from the header,
// games and roms they meet, the reading of a rom's attributes (its size,
// digests and nodump mark), and the wording of their failures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "refdata/dat_file.h"

namespace vorn {

// How a DAT is named: `source` in messages (a path, or an archive and its
// member), `file_name` as the DAT's name when its header has none.
struct DatOrigin {
  std::string_view source;
  std::string_view file_name;
};

// "Could not read DAT file SOURCE: DETAIL\n", both shown as messages show
// outside text.
Status DatReadFailure(std::string_view source, std::string_view detail);

// " on line N"
std::string OnLine(uint64_t line);

class DatBuilder {
 public:
  explicit DatBuilder(const DatOrigin& origin);

  // Makes room for the games and roms of a DAT of `size` bytes, so that a
  // large one is not copied over and over as it grows. A guess: room that
  // is never filled takes address space, not memory.
  void Expect(uint64_t size);

  void SetHeaderName(std::string_view name);

  // A game begins; its name and description may come at any point before
  // FinishGame (the first of each counts).
  void StartGame();
  void SetGameName(std::string_view name);
  void SetGameDescription(std::string_view description);
  bool GameHasName() const { return game_has_name_; }

  // Adds a rom with `attributes` to the current game. Empty when they were
  // read, else what is wrong with them (a size that is no number, a digest
  // that is not hexadecimal or of the wrong length). An attribute whose
  // value is empty is kept but lists nothing.
  std::string AddRom(const std::vector<DatAttribute>& attributes);

  // Ends the current game. Empty when it was whole, else what is wrong (it
  // has no name).
  std::string FinishGame();

  // The DAT read.
  DatFile Finish() &&;

 private:
  DatFile dat_;
  std::string file_name_;
  std::string header_name_;
  // The current game's name and description, kept in the DAT's text when
  // the game is finished (unless its name is already kept as the start of a
  // rom's name).
  std::string game_name_;
  std::string game_description_;
  bool game_has_name_ = false;
  bool game_has_description_ = false;
  bool game_name_kept_ = false;
  std::vector<char> marks_;  // the mark of each attribute of a rom being added, or 0
};

}  // namespace vorn
