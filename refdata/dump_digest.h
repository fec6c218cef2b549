// The digests of an image's plain dump (refdata/file_digests.h), and of its
// whole bytes when it has a header, taken of the pieces its family's reader
// hands on: a member of RomDigests. The CRC-32 goes over each byte once; the
// whole bytes' CRC is the plain dump's with the header's joined in front
// (CRC being linear), while SHA-1 and MD5 take the whole bytes apart. The
// whole bytes are the file's as it holds them: the header, then the plain
// dump, but for a Genesis SMD file, whose blocks follow its copier header as
// they lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "refdata/crc32.h"
#include "refdata/file_digests.h"
#include "refdata/rom_piece.h"
#include "refdata/strong_digest.h"

namespace vorn {

class DumpDigester {
 public:
  // `file_start`: the first bytes of the image file, at least as many as its
  // copier header (which the readers leave out of the pieces: parts[0].header
  // of Begin). `header_in_pieces`: for a file whose pieces begin at its first
  // byte, the size of a dump header they begin with.
  DumpDigester(const DigestsWanted& wanted, std::vector<unsigned char> file_start,
               uint64_t header_in_pieces);

  // Before the first piece: the image's files, the first one first.
  void Begin(const std::vector<RomPart>& parts);
  // Every part to its end.
  uint64_t WantedEnd(size_t part) const { return part < parts_.size() ? kRomToTheEnd : 0; }
  void Take(const RomPiece& piece);
  // The digests; none when the pieces did not bring every part whole, as
  // measured (a file that changed, or could not be read), or when the library
  // failed on a SHA-1 or MD5.
  std::optional<FileDigests> Finish();

 private:
  struct Dump {
    uint32_t crc = 0xFFFFFFFFu;  // the ZIP CRC's running register
    uint64_t size = 0;
    std::optional<StrongDigest> sha1;
    std::optional<StrongDigest> md5;
  };

  // SHA-1 and MD5 of a dump, as far as they are wanted.
  void StartStrong(Dump& dump) const;
  // `length` bytes in ROM order (`bytes`) or, for the CRC, in the order
  // `exchange` gives of `stored`; and as the file holds them (`as_stored`),
  // for the whole bytes when those are taken apart.
  void FeedPlain(const unsigned char* stored, ByteExchange exchange, const unsigned char* bytes,
                 const unsigned char* as_stored, size_t length);
  void FeedHeader(const unsigned char* bytes, size_t length);
  bool FinishDump(Dump& dump, DumpDigest& digest) const;

  DigestsWanted wanted_;
  std::vector<unsigned char> file_start_;
  uint64_t header_in_pieces_ = 0;
  std::vector<RomPart> parts_;
  std::vector<uint64_t> reached_;  // per part: the ROM position the pieces got to
  bool gap_ = false;               // a piece did not follow the one before
  uint64_t header_size_ = 0;
  uint32_t header_crc_ = 0xFFFFFFFFu;  // the ZIP CRC's register after the header
  Dump plain_;
  // Its CRC is joined from the plain dump's, unless the file holds the ROM
  // in another order than plain (Genesis SMD blocks): then it is taken apart,
  // of the bytes as they lie.
  Dump whole_;
  bool whole_apart_ = false;
  std::vector<unsigned char> scratch_;
};

}  // namespace vorn
