// The steps that every header decoder shares: count the image for its family,
// open it, note where its entry starts, render its lines and its comparison
// record into the file's entry (FileExamination::entry, which the writer then
// appends to the listing). A decoder reads and formats its own header
// between BeginImageEntry and FinishImageEntry; it writes no file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ident/rom_pieces.h"
#include "ident/split_image.h"
#include "listing/file_examination.h"
#include "platform/status.h"

namespace vorn {

struct ImageEntry {
  std::FILE* image = nullptr;  // the open image (file.image's stream)
  uint64_t entry_start = 0;    // entry position before the image's lines
};

// Counts the image under `family` and opens file.path, unless the detector's
// open file serves (the examination closes it). When it cannot be opened adds
// "Could not open file %s\n" to the entry's messages and returns nothing: the
// image then gets no line and no comparison record.
std::optional<ImageEntry> BeginImageEntry(FileExamination& file, ConsoleType family);

// `length` bytes of the image from `offset`; bytes past the end of the file
// read as 0.
std::vector<unsigned char> ReadImageBytes(std::FILE* image, uint64_t offset, size_t length);

// Hands the ROM of an image, open already or opened by its path, to the
// digests: a family reader of ident/ (ReadSnesRom, ReadUnknownFile, ...).
using ImageRead = std::function<Status(const RomFile& image, RomDigests& digests)>;

// What the digests of an image know of it besides its pieces.
struct DigestedImage {
  ChecksumImage checksum;  // for the suite's ROM checksum
  // A file that no decoder recognised: its pieces begin at its first byte,
  // perhaps with a header of ident/dump_headers.h.
  bool unrecognised = false;
};

// Reads the image (the examination's open file, else file.path) once for
// every digest the run wants of it: the suite's ROM checksum when checksums
// are wanted (returned), and the digests that DAT files list when those are
// (into entry.digests, left empty when they cannot be taken whole), with the
// roms of the run's DATs that they match (into entry.dat_roms). A failure
// of the read adds its message to the entry's and fails the checksum with no
// message of its own; so does a checksum that is not wanted. With
// file.defer_lookups the reading is kept in file.taken and the look-up left
// (entry.lookup_pending); with file.replay the reading kept before is taken
// in place of reading the image, and looked up.
Result<uint32_t> TakeImageDigests(FileExamination& file, const DigestedImage& image,
                                  const ImageRead& read);

// The game of the run's DATs that an image was identified as: the game of the
// first rom its digests matched (in the first DAT given that has one), and
// that DAT's family by its name (kUnknownConsole for a DAT of another
// console).
struct DatHit {
  std::string_view game;
  ConsoleType family;
};
std::optional<DatHit> FirstDatHit(const FileExamination& file);

// Drops the DAT digests of the image and what they matched: for an image
// whose digests are not those of the whole image.
void DropDatDigests(FileExamination& file);

// Presets last_checksum to 0xFFFFFFFF and, when checksums are wanted, sets it
// to the checksum that TakeImageDigests takes of the image (which also takes
// the DAT digests, when those are wanted).
void StartImageChecksum(FileExamination& file, const ChecksumImage& checksum,
                        const ImageRead& read);

// The third field of the second line when checksums are wanted: the checksum
// text of last_checksum, replaced by the database title when the database
// holds the checksum (also noted in file.fields), and by the game name when
// the image matched a DAT's rom (FirstDatHit). `no_checksum` when checksums
// are not wanted. The database's hit is counted only for a second line that
// is printed.
std::string ChecksumField(FileExamination& file, const std::string& no_checksum);

// Whether the decoder makes the fields of the second line: for the line in
// the two-line form, and for the file's JSON object.
bool WantsSecondLine(const FileExamination& file);

// Adds the first line to the entry: the listing prefix, then `groups` (the
// family's bracket groups and title).
void PrintFirstLine(FileExamination& file, const std::string& groups);

// Adds the second line to the entry when the two-line form is on.
void PrintSecondLine(FileExamination& file, const std::string& line);

// Gives the entry its comparison record (its start and end and
// last_checksum).
void FinishImageEntry(FileExamination& file, const ImageEntry& entry);

}  // namespace vorn
