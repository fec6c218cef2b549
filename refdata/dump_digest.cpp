/*
 * Digests a dump in one pass over its pieces, keeping two running results: the plain dump, and the
 * whole bytes with a header in front. Begin comes first, then Take for the pieces of each part in
 * order, then Finish, which gives nothing if a part was not covered exactly. The strong digests
 * run separately for the two results, while the CRC of the whole is derived from the plain one at
 * the end. SMD blocks are the exception: their whole bytes lie in another order, so that CRC runs
 * separately too.
 */
#include "refdata/dump_digest.h"

#include <algorithm>
#include <utility>

#include "refdata/crc32_zip.h"

namespace vorn {

DumpDigester::DumpDigester(const DigestsWanted& wanted, std::vector<unsigned char> file_start,
                           uint64_t header_in_pieces)
    : wanted_(wanted), file_start_(std::move(file_start)), header_in_pieces_(header_in_pieces) {}

void DumpDigester::StartStrong(Dump& dump) const {
  if (wanted_.sha1) dump.sha1.emplace(StrongDigest::Kind::kSha1);
  if (wanted_.md5) dump.md5.emplace(StrongDigest::Kind::kMd5);
}

void DumpDigester::Begin(const std::vector<RomPart>& parts) {
  parts_ = parts;
  reached_.assign(parts.size(), 0);
  uint64_t rom = 0;  // the bytes the parts will bring
  for (const RomPart& part : parts)
    rom += part.length > part.header ? part.length - part.header : 0;
  // A copier header, which the pieces leave out, or a header they begin with.
  const uint64_t copier =
      parts.empty() ? 0 : std::min<uint64_t>(parts[0].header, file_start_.size());
  header_size_ = copier != 0 ? copier : header_in_pieces_;
  // A header inside the pieces is already counted in `rom`, and `copier` is then 0. With a copier
  // header, a part of 1049088 bytes gives 512 + 1048576.
  const uint64_t whole_size = copier + rom;
  StartStrong(plain_);
  if (header_size_ == 0) return;
  // Has to precede FeedHeader, which updates only digests already started. A size nobody wants
  // skips just the strong digests; size and CRC are still kept.
  if (!wanted_.whole_sizes || wanted_.whole_sizes->Wants(whole_size)) StartStrong(whole_);
  if (copier != 0) FeedHeader(file_start_.data(), static_cast<size_t>(copier));
}

void DumpDigester::FeedHeader(const unsigned char* bytes, size_t length) {
  header_crc_ = Crc32ZipUpdate(header_crc_, bytes, length);
  whole_.size += length;
  if (whole_.sha1) whole_.sha1->Update(bytes, length);
  if (whole_.md5) whole_.md5->Update(bytes, length);
}

void DumpDigester::FeedPlain(const unsigned char* stored, ByteExchange exchange,
                             const unsigned char* bytes, const unsigned char* as_stored,
                             size_t length) {
  if (length == 0) return;
  if (wanted_.crc32) plain_.crc = Crc32ZipUpdate(plain_.crc, stored, length, exchange);
  plain_.size += length;
  whole_.size += length;
  if (plain_.sha1) plain_.sha1->Update(bytes, length);
  if (plain_.md5) plain_.md5->Update(bytes, length);
  const unsigned char* whole = whole_apart_ ? as_stored : bytes;
  if (whole_apart_ && wanted_.crc32) whole_.crc = Crc32ZipUpdate(whole_.crc, whole, length);
  if (whole_.sha1) whole_.sha1->Update(whole, length);
  if (whole_.md5) whole_.md5->Update(whole, length);
}

void DumpDigester::Take(const RomPiece& piece) {
  if (piece.length == 0 || piece.part >= parts_.size()) return;
  // Each part's pieces must join end to end; a skipped or repeated stretch voids the result in
  // Finish.
  if (piece.position != reached_[piece.part]) gap_ = true;
  reached_[piece.part] = piece.position + piece.length;

  const unsigned char* stored = nullptr;  // as the CRC takes it
  ByteExchange exchange = ByteExchange::kNone;
  const unsigned char* bytes = nullptr;  // in ROM order
  const bool strong = wanted_.sha1 || wanted_.md5;
  if (piece.form == PieceForm::kInOrder) {
    stored = piece.bytes;
    exchange = static_cast<ByteExchange>(piece.order_mask & 3u);
    // The CRC applies the exchange itself, so the reordered copy is made only when a strong digest
    // needs it.
    bytes = exchange == ByteExchange::kNone || !strong ? piece.bytes
                                                       : CartridgeOrderBytes(piece, scratch_);
  } else {
    bytes = CartridgeOrderBytes(piece, scratch_);
    stored = bytes;
  }
  // An SMD file's whole bytes are its blocks as they lie, behind its copier
  // header.
  const bool smd = piece.form == PieceForm::kGenesisBlocks &&
                   piece.even == piece.odd + kGenesisHalfBlock && piece.stride == kGenesisBlockSize;
  // The even half lies right behind the odd one and blocks adjoin, so `piece.odd` starts an
  // unbroken run of file bytes. The CRC of the whole goes on from the header's register.
  if (smd && header_size_ != 0 && !whole_apart_) {
    whole_apart_ = true;
    whole_.crc = header_crc_;
  }

  // A dump header the pieces begin with goes to the whole bytes alone.
  size_t skip = 0;
  // A header may span pieces: with 16 header bytes and pieces of 10, the first skips 10 and the
  // second 6.
  if (piece.part == 0 && piece.position < header_in_pieces_ && header_size_ == header_in_pieces_) {
    skip =
        static_cast<size_t>(std::min<uint64_t>(header_in_pieces_ - piece.position, piece.length));
    FeedHeader(bytes, skip);
  }
  // (Headers lie in pieces only as the file holds them: no exchange.)
  FeedPlain(stored + skip, exchange, bytes + skip, (smd ? piece.odd : bytes) + skip,
            piece.length - skip);
}

bool DumpDigester::FinishDump(Dump& dump, DumpDigest& digest) const {
  digest.size = dump.size;
  if (dump.sha1 && !dump.sha1->Finish(digest.sha1.emplace())) return false;
  if (dump.md5 && !dump.md5->Finish(digest.md5.emplace())) return false;
  return true;
}

std::optional<FileDigests> DumpDigester::Finish() {
  if (gap_) return std::nullopt;
  for (size_t part = 0; part < parts_.size(); ++part) {
    const RomPart& p = parts_[part];
    if (reached_[part] != (p.length > p.header ? p.length - p.header : 0)) return std::nullopt;
  }
  FileDigests digests;
  if (!FinishDump(plain_, digests.plain)) return std::nullopt;
  if (wanted_.crc32) digests.plain.crc32 = ~plain_.crc;
  if (header_size_ == 0) return digests;
  digests.header_size = header_size_;
  DumpDigest& whole = digests.whole.emplace();
  if (!FinishDump(whole_, whole)) return std::nullopt;
  // A CRC register is linear under XOR: a changed start alters the end by that difference shifted
  // over the same number of bytes, whatever their values. So the plain bytes need no second pass.
  if (wanted_.crc32 && whole_apart_) {
    whole.crc32 = ~whole_.crc;
  } else if (wanted_.crc32) {
    // The plain dump's bytes on top of the header's register instead of the
    // start.
    whole.crc32 = ~(plain_.crc ^ Crc32ZipShift(header_crc_ ^ kCrc32ZipStart, plain_.size));
  }
  return digests;
}

}  // namespace vorn
