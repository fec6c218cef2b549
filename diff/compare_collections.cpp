#include "diff/compare_collections.h"

#include <cstdio>
#include <vector>

#include "diff/scratch_file.h"
#include "refdata/comparison_record.h"

namespace vorn {
namespace {

const char kFirstScratch[] = "VORNDAT1.TMP";
const char kSecondScratch[] = "VORNDAT2.TMP";

// Copies the listing bytes of `record`: exactly entry_length bytes from
// entry_start, or as many of them as the listing holds.
void CopyEntry(std::FILE* listing, const ScratchRecord& record, std::FILE* difference,
               std::vector<char>& buffer) {
  if (std::fseek(listing, static_cast<long>(record.entry_start), SEEK_SET) != 0) return;
  size_t got = std::fread(buffer.data(), 1, record.entry_length, listing);
  std::fwrite(buffer.data(), 1, got, difference);
  std::clearerr(listing);
}

// Copies every entry of X whose checksum no record of Y has. Both scratch files
// are sorted by checksum.
void MergeSection(std::FILE* x_file, std::FILE* listing, std::FILE* y_file, std::FILE* difference) {
  std::vector<char> buffer(65536);
  ScratchRecord x, y;
  bool have_x = ReadScratchRecord(x_file, x);
  bool have_y = ReadScratchRecord(y_file, y);
  while (have_x) {
    if (!have_y) {
      do CopyEntry(listing, x, difference, buffer);
      while (ReadScratchRecord(x_file, x));
      return;
    }
    if (x.checksum < y.checksum) {
      while (have_x && x.checksum < y.checksum) {
        CopyEntry(listing, x, difference, buffer);
        have_x = ReadScratchRecord(x_file, x);
      }
    } else if (x.checksum > y.checksum) {
      have_y = ReadScratchRecord(y_file, y);
    } else {
      uint32_t value = x.checksum;
      while (have_x && x.checksum == value) have_x = ReadScratchRecord(x_file, x);
      if (!have_x) return;
      while (have_y && y.checksum == value) have_y = ReadScratchRecord(y_file, y);
    }
  }
}

// The name as a message shows it: a head is read from a file that may be no
// comparison file at all, and its bytes must not reach the terminal as line
// ends or control sequences.
std::string Shown(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::FILE* OpenListing(const std::string& head, const std::string& comparison_name) {
  std::string name = ListingBaseName(head);
  std::FILE* listing = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
  if (listing == nullptr) {
    std::printf("Could not open file %s specified in %s for reading\n", Shown(name).c_str(),
                comparison_name.c_str());
  }
  return listing;
}

std::FILE* CreateScratch(const char* name) {
  std::FILE* scratch = std::fopen(name, "wb");
  if (scratch == nullptr) std::printf("Could not open temp file %s for writing\n", name);
  return scratch;
}

void ReportUnwritten(const char* name) { std::printf("Could not write file %s\n", name); }

std::FILE* ReopenScratch(const char* name) {
  std::FILE* scratch = std::fopen(name, "rb");
  if (scratch == nullptr) std::printf("Could not re-open temp file %s for reading\n", name);
  return scratch;
}

}  // namespace

bool CompareComparisonFiles(std::FILE* difference, std::FILE* first, std::FILE* second,
                            const std::string& first_name, const std::string& second_name) {
  std::string first_head = ReadComparisonHead(first);
  std::string second_head = ReadComparisonHead(second);
  std::string first_listing_name = ListingBaseName(first_head);
  std::string second_listing_name = ListingBaseName(second_head);

  std::FILE* first_listing = OpenListing(first_head, first_name);
  if (first_listing == nullptr) return false;
  std::FILE* second_listing = OpenListing(second_head, second_name);
  if (second_listing == nullptr) {
    std::fclose(first_listing);
    return false;
  }
  bool ok = false;
  std::FILE* first_scratch = CreateScratch(kFirstScratch);
  std::FILE* second_scratch = first_scratch ? CreateScratch(kSecondScratch) : nullptr;
  if (second_scratch != nullptr) {
    // A scratch file that did not get every record would make the comparison
    // miss entries: the run stops instead.
    bool first_written = SortIntoScratchFile(first, first_scratch);
    first_written = CloseWrittenFile(first_scratch) && first_written;
    bool second_written = SortIntoScratchFile(second, second_scratch);
    second_written = CloseWrittenFile(second_scratch) && second_written;
    first_scratch = second_scratch = nullptr;
    if (!first_written) ReportUnwritten(kFirstScratch);
    if (first_written && !second_written) ReportUnwritten(kSecondScratch);
    if (first_written && second_written) {
      first_scratch = ReopenScratch(kFirstScratch);
      second_scratch = first_scratch ? ReopenScratch(kSecondScratch) : nullptr;
    }
    if (second_scratch != nullptr) {
      std::fprintf(difference, "Files in %s that aren't in %s :\r\n", first_listing_name.c_str(),
                   second_listing_name.c_str());
      MergeSection(first_scratch, first_listing, second_scratch, difference);
      std::fprintf(difference, "\r\nFiles in %s that aren't in %s :\r\n",
                   second_listing_name.c_str(), first_listing_name.c_str());
      std::rewind(first_scratch);
      std::rewind(second_scratch);
      MergeSection(second_scratch, second_listing, first_scratch, difference);
      ok = true;
    }
  }
  if (first_scratch) std::fclose(first_scratch);
  if (second_scratch) std::fclose(second_scratch);
  std::fclose(first_listing);
  std::fclose(second_listing);
  if (ok) {
    std::remove(kFirstScratch);
    std::remove(kSecondScratch);
  }
  return ok;
}

}  // namespace vorn
