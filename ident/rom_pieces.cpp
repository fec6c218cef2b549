/*
 * Opens ROM image files and hands their bytes to a digest collector in large pieces. A part is
 * read by opening its file, skipping its copier header and looping: ask the digests how far they
 * want the part, read up to that point, pass the piece on. Split images repeat this for each
 * further file under the next part index. The checksum helpers put a checksum into a fresh
 * collector, let a caller-supplied reader feed it, then finish it.
 */
#include "ident/rom_pieces.h"

#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "listing/listing_text.h"
#include "platform/platform.h"
#include "refdata/text_clean.h"

namespace vorn {

Result<OpenedRom> OpenRom(const RomFile& rom) {
  OpenedRom open;
  if (rom.stream != nullptr) {
    std::clearerr(rom.stream);  // what earlier reads met does not end these
    // `at_start` stays false here, so ReadPart seeks even to offset 0: the caller's stream may
    // stand anywhere.
    open.file = rom.stream;
    return open;
  }
  open.opened = OwnedFile(OpenRegularFile(rom.path));
  if (!open.opened)
    return Status::Failure("Could not open " + MessageText(rom.path) + " for reading\n");
  // Read in large pieces: no second buffer in the stream.
  std::setvbuf(open.opened.get(), nullptr, _IONBF, 0);
  // Borrowed from `opened`, so it is valid only as long as that owner keeps the file open.
  open.file = open.opened.get();
  open.at_start = true;
  return open;
}

bool SeekRom(std::FILE* file, uint64_t position) {
  // Where `long` has 32 bits, a position past 2147483647 would not survive the cast below.
  if (position > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
  return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

namespace {

// The read buffer starts on a page, as the file's pages in the cache do: the
// copy out of the cache is quickest so.
constexpr std::align_val_t kPage{4096};

// Memory from the aligned operator new[] must go back through the delete that takes the same
// alignment; the default deleter would not do so.
struct PageAlignedDelete {
  void operator()(unsigned char* buffer) const { ::operator delete[](buffer, kPage); }
};

}  // namespace

// The thread keeps ownership, and its next read overwrites the contents.
unsigned char* RomReadBuffer() {
  thread_local std::unique_ptr<unsigned char[], PageAlignedDelete> buffer(
      static_cast<unsigned char*>(::operator new[](kRomReadSize, kPage)));
  return buffer.get();
}

void ReadPart(std::FILE* file, bool at_start, size_t index, const RomPart& part, PartForm form,
              RomDigests& digests) {
  if (digests.WantedEnd(index) == 0) return;
  if (!(at_start && part.header == 0) && !SeekRom(file, part.header)) return;
  unsigned char* buffer = RomReadBuffer();
  uint64_t position = 0;
  for (;;) {
    const uint64_t end = digests.WantedEnd(index);
    if (position >= end) return;
    // With an end of 300000 the reads ask for 131072, 131072 and then 37856 bytes.
    const size_t want =
        end - position < kRomReadSize ? static_cast<size_t>(end - position) : kRomReadSize;
    const size_t got = std::fread(buffer, 1, want, file);
    if (got == 0) return;
    RomPiece piece;
    piece.part = index;
    piece.position = position;
    piece.length = got;
    piece.form = form.form;
    piece.bytes = buffer;
    piece.order_mask = form.order_mask;
    // SMD blocks: the odd half first, the even half 8 KiB after it.
    piece.odd = buffer;
    piece.even = buffer + kGenesisHalfBlock;
    piece.stride = kGenesisBlockSize;
    digests.Take(piece);
    position += got;
    if (got < want) return;  // the end of the file
  }
}

Status ReadFurtherParts(const std::vector<SplitPart>& further, const std::vector<RomPart>& parts,
                        PartForm form, RomDigests& digests) {
  // `further` leaves out the image file, so further[0] pairs with parts[1]; the shorter list ends
  // the loop.
  for (size_t k = 0; k < further.size() && k + 1 < parts.size(); ++k) {
    Result<OpenedRom> part = OpenRom(RomFile{nullptr, further[k].name});
    if (!part) return Status::Failure(CouldNotOpenFileLine(further[k].name));
    ReadPart(part->file, part->at_start, k + 1, parts[k + 1], form, digests);
  }
  return Status();
}

Result<uint32_t> ChecksumOfPieces(const ChecksumImage& image,
                                  const std::function<Status(RomDigests&)>& read) {
  RomDigests digests;
  digests.checksum.emplace(image);
  if (Status status = read(digests); !status.ok()) return status;
  return digests.checksum->Finish();
}

Status ReadUnknownFile(const RomFile& file, uint64_t size, RomDigests& digests) {
  Result<OpenedRom> open = OpenRom(file);
  if (!open) return open.status();
  const RomPart whole{size, 0};
  digests.Begin({whole});
  ReadPart(open->file, open->at_start, 0, whole, PartForm{}, digests);
  return Status();
}

Result<uint32_t> UnknownFileChecksum(const RomFile& file, uint64_t size) {
  return ChecksumOfPieces(
      ChecksumImage{ChecksumLayout::kUnknown, size, 0, 0},
      [&](RomDigests& digests) { return ReadUnknownFile(file, size, digests); });
}

}  // namespace vorn
