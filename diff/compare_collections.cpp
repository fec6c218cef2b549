#include "diff/compare_collections.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "diff/scratch_file.h"
#include "platform/file_streams.h"
#include "platform/owned_file.h"
#include "platform/platform.h"
#include "platform/positioned_read.h"
#include "refdata/comparison_record.h"
#include "refdata/named_message.h"
#include "refdata/text_clean.h"

namespace vorn {
namespace {

const char kReopenFailed[] = "Could not re-open temp file %s for reading\n";

constexpr size_t kCopyPiece = size_t{64} << 10;

// A listing file that entries are copied from: viewed, so that an entry costs
// no system call, or else read by positioned reads of exactly the entry.
struct Listing {
  OwnedFile file;
  FileView view;
  bool viewed = false;
  uint64_t size = 0;  // when the run began
  std::vector<char> buffer;
};

// Copies the listing bytes of `record`: exactly entry_length bytes from
// entry_start, or as many of them as the listing holds. Only those bytes are
// read.
void CopyEntry(Listing& listing, const ScratchRecord& record, std::FILE* difference) {
  if (listing.viewed) {
    const std::string_view bytes = listing.view.bytes();
    if (record.entry_start >= bytes.size()) return;
    const std::string_view entry = bytes.substr(record.entry_start, record.entry_length);
    std::fwrite(entry.data(), 1, entry.size(), difference);
    return;
  }
  uint64_t at = record.entry_start;
  size_t left = record.entry_length;
  listing.buffer.resize(kCopyPiece);
  while (left > 0) {
    const size_t want = std::min(left, listing.buffer.size());
    const size_t got = ReadAt(listing.file.get(), at, listing.buffer.data(), want);
    std::fwrite(listing.buffer.data(), 1, got, difference);
    if (got < want) return;
    at += got;
    left -= got;
  }
}

// Entries are copied in checksum order, from anywhere in the listing: the
// entry a few records ahead is asked into the cache while this one is copied.
constexpr size_t kPrefetchAhead = 16;

void CopyEntryAhead(Listing& listing, ScratchFile& x_file, const ScratchRecord& x,
                    std::FILE* difference) {
  uint32_t ahead = 0;
  if (listing.viewed && x_file.PeekStart(kPrefetchAhead, ahead) &&
      ahead < listing.view.bytes().size()) {
    const char* at = listing.view.bytes().data() + ahead;
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + 128);
  }
  CopyEntry(listing, x, difference);
}

// The next record of X, counted in `progress` when it is set.
bool NextOfSection(ScratchFile& x_file, ScratchRecord& x, ReadProgress* progress) {
  const bool more = x_file.Next(x);
  if (more && progress != nullptr) progress->Add(1, kComparisonRecordSize);
  return more;
}

// Copies every entry of X whose checksum no record of Y has. Both scratch files
// are sorted by checksum and at their first record.
void MergeSection(ScratchFile& x_file, Listing& listing, ScratchFile& y_file, std::FILE* difference,
                  ReadProgress* progress) {
  ScratchRecord x, y;
  bool have_x = NextOfSection(x_file, x, progress);
  bool have_y = y_file.Next(y);
  while (have_x) {
    if (!have_y) {
      do CopyEntryAhead(listing, x_file, x, difference);
      while (NextOfSection(x_file, x, progress));
      return;
    }
    if (x.checksum < y.checksum) {
      while (have_x && x.checksum < y.checksum) {
        CopyEntryAhead(listing, x_file, x, difference);
        have_x = NextOfSection(x_file, x, progress);
      }
    } else if (x.checksum > y.checksum) {
      have_y = y_file.Next(y);
    } else {
      const uint32_t value = x.checksum;
      while (have_x && x.checksum == value) have_x = NextOfSection(x_file, x, progress);
      if (!have_x) return;
      while (have_y && y.checksum == value) have_y = y_file.Next(y);
    }
  }
}

// The listing that a head names, opened only if it is a regular file: a FIFO
// of that name must not hang the run, nor a folder end it without a word.
Status OpenListing(const Collection& collection, Listing& listing) {
  if (!collection.listing_path.empty()) {
    listing.file = OwnedFile(OpenRegularFile(collection.listing_path));
  }
  if (!listing.file) {
    return Status::Failure(NamedMessage("Could not open file %s specified in %s for reading\n",
                                        collection.listing_path, collection.name));
  }
  return Status();
}

// Views both listings. Should a viewed listing be cut short while the run
// copies from it, the run ends with one line naming it: the line is one for
// the process, so once both are viewed it names both.
void ViewListings(const Collection& first, Listing& first_listing, const Collection& second,
                  Listing& second_listing) {
  const std::string first_name = MessageText(first.listing_name);
  const std::string second_name = MessageText(second.listing_name);
  first_listing.viewed = ViewWholeFile(
      first_listing.file.get(), "Could not read file " + first_name + "\n", first_listing.view);
  std::string both = first_listing.viewed && second_name != first_name
                         ? first_name + " or " + second_name
                         : second_name;
  second_listing.viewed = ViewWholeFile(second_listing.file.get(),
                                        "Could not read file " + both + "\n", second_listing.view);
  for (Listing* listing : {&first_listing, &second_listing}) {
    listing->size =
        listing->viewed ? listing->view.bytes().size() : StreamLength(listing->file.get());
  }
}

// The records of a collection describe whole entries of its listing, one
// after another, as the scan wrote them: each entry begins where the one
// before it ended, and the last ends within the listing. Anything else means
// that the listing is not the one the comparison data file was written with
// (it was cut short, emptied or replaced since): its entries cannot be read,
// and the run stops before it writes anything. The positions are 32 bits, as
// the file holds them; the end is counted from the entries' lengths.
Status CheckEntries(const std::vector<ComparisonRecord>& records, const Collection& collection,
                    const Listing& listing) {
  if (records.empty()) return Status();
  uint64_t end = records.front().entry_start;
  uint32_t next_start = records.front().entry_start;
  bool whole = true;
  for (const ComparisonRecord& record : records) {
    whole = whole && record.entry_start == next_start;
    end += static_cast<uint32_t>(record.entry_end - record.entry_start);
    next_start = record.entry_end;
  }
  if (whole && end <= listing.size) return Status();
  return NamedFailure("Could not read file %s\n", collection.listing_name);
}

// Sorts the records of `collection` into `scratch`, once they are known to fit
// its listing.
Status FillScratch(ScratchFile& scratch, const Collection& collection, const Listing& listing) {
  Result<std::vector<ComparisonRecord>> records =
      ReadRecords(collection.comparison, collection.name);
  if (!records) return records.status();
  if (Status fits = CheckEntries(*records, collection, listing); !fits) return fits;
  return scratch.Fill(std::move(*records));
}

// A heading names the two listings as a listing shows names: a control byte
// in a head must neither break the line nor reach a terminal that shows the
// difference file.
void WriteHeading(std::FILE* difference, const char* format, const std::string& first,
                  const std::string& second) {
  std::fprintf(difference, format, Printable(first).c_str(), Printable(second).c_str());
}

// Both scratch files back at their first record.
Status StartReadingBoth(ScratchFile& first, ScratchFile& second) {
  if (Status started = first.StartReading(kReopenFailed); !started) return started;
  return second.StartReading(kReopenFailed);
}

}  // namespace

Status CompareComparisonFiles(std::FILE* difference, const Collection& first,
                              const Collection& second, ReadProgress* progress) {
  Listing first_listing, second_listing;
  if (Status opened = OpenListing(first, first_listing); !opened) return opened;
  if (Status opened = OpenListing(second, second_listing); !opened) return opened;
  ViewListings(first, first_listing, second, second_listing);

  ScratchFile first_scratch(kFirstScratchName);
  ScratchFile second_scratch(kSecondScratchName);
  // A scratch file that did not get every record would make the comparison
  // miss entries: the run stops instead.
  if (Status created = first_scratch.Create(); !created) return created;
  if (Status created = second_scratch.Create(); !created) return created;
  if (Status filled = FillScratch(first_scratch, first, first_listing); !filled) return filled;
  if (Status filled = FillScratch(second_scratch, second, second_listing); !filled) return filled;
  if (Status started = StartReadingBoth(first_scratch, second_scratch); !started) return started;
  WriteHeading(difference, "Files in %s that aren't in %s :\r\n", first.listing_name,
               second.listing_name);
  MergeSection(first_scratch, first_listing, second_scratch, difference, progress);
  WriteHeading(difference, "\r\nFiles in %s that aren't in %s :\r\n", second.listing_name,
               first.listing_name);
  if (Status started = StartReadingBoth(first_scratch, second_scratch); !started) return started;
  MergeSection(second_scratch, second_listing, first_scratch, difference, progress);
  return Status();
}

}  // namespace vorn
