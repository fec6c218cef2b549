#include "sift/sorted_output.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "refdata/ordered_blocks.h"

namespace vorn {

namespace {

constexpr std::size_t kPrefetchDistance = 16;

// Where an entry stands among the sorted ones.
struct Place {
  std::size_t share = 0;
  std::size_t index = 0;
};

// The entries next to the one at `place`, across empty shares; null at the
// ends.
const SortEntry* Before(const SortedShares& sorted, Place place) {
  if (place.index > 0) return &sorted[place.share][place.index - 1];
  for (std::size_t share = place.share; share-- > 0;) {
    if (!sorted[share].empty()) return &sorted[share].back();
  }
  return nullptr;
}

const SortEntry* After(const SortedShares& sorted, Place place) {
  if (place.index + 1 < sorted[place.share].size()) return &sorted[place.share][place.index + 1];
  for (std::size_t share = place.share + 1; share < sorted.size(); ++share) {
    if (!sorted[share].empty()) return &sorted[share].front();
  }
  return nullptr;
}

// An entry is a duplicate when it shares its stored key with the entry before
// it; the first entry of such a run goes to the duplicates as well.
bool InDuplicateRun(const SortedShares& sorted, Place place) {
  const SortEntry& entry = sorted[place.share][place.index];
  const SortEntry* before = Before(sorted, place);
  if (before != nullptr && SameStoredKey(*before, entry)) return true;
  const SortEntry* after = After(sorted, place);
  return after != nullptr && SameStoredKey(entry, *after);
}

// Copies one entry by positioned reads of exactly its bytes, in pieces of at
// most the scratch buffer.
bool CopyEntryFromStream(ListingInput& input, const SortEntry& entry, bool duplicate,
                         ListingOutput& output, ListingOutput* duplicates,
                         std::vector<char>& scratch) {
  std::uint64_t done = 0;
  while (done < entry.length) {
    std::size_t part = std::min<std::uint64_t>(scratch.size(), entry.length - done);
    if (!ReadAt(input, entry.offset + done, scratch.data(), part)) return false;
    std::string_view text(scratch.data(), part);
    Write(output, text);
    if (duplicate) Write(*duplicates, text);
    done += part;
  }
  return true;
}

// A block of sorted entries: the entries [first, end) of one share.
struct BlockPlace {
  std::size_t share = 0;
  std::size_t first = 0;
  std::size_t end = 0;
};

std::vector<BlockPlace> PlanBlocks(const SortedShares& sorted, std::size_t block_entries) {
  std::vector<BlockPlace> blocks;
  for (std::size_t share = 0; share < sorted.size(); ++share) {
    for (std::size_t first = 0; first < sorted[share].size(); first += block_entries) {
      blocks.push_back({share, first, std::min(first + block_entries, sorted[share].size())});
    }
  }
  return blocks;
}

// The bytes of a block of entries as they are written: pieces of the block's
// own copy of its entries, or of the listing itself for long entries.
struct CopiedBlock {
  std::string text;  // the copied entries
  std::vector<std::string_view> output;
  std::vector<std::string_view> duplicates;
  // An entry no longer lies in the listing: the block ends before it.
  bool listing_changed = false;
};

// Adds `piece` to `pieces`, joined to the last one when it follows it in
// memory.
void AddPiece(std::vector<std::string_view>& pieces, std::string_view piece) {
  if (!pieces.empty() && pieces.back().data() + pieces.back().size() == piece.data()) {
    pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + piece.size());
  } else {
    pieces.push_back(piece);
  }
}

void CopyBlock(std::string_view listing, const SortedShares& sorted, const BlockPlace& place,
               bool with_duplicates, const CopyLimits& limits, CopiedBlock& block) {
  block.text.clear();
  block.output.clear();
  block.duplicates.clear();
  block.listing_changed = false;
  const std::span<const SortEntry> entries =
      sorted[place.share].subspan(place.first, place.end - place.first);
  // The room for the copy is had first, so that the pieces stay where they are.
  std::size_t count = entries.size();
  std::size_t copied_bytes = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const SortEntry& entry = entries[k];
    if (entry.offset > listing.size() || listing.size() - entry.offset < entry.length) {
      count = k;  // the listing is no longer what was read
      block.listing_changed = true;
      break;
    }
    if (entry.length < limits.copied_entry_limit) copied_bytes += entry.length;
  }
  block.text.reserve(copied_bytes);
  for (std::size_t k = 0; k < count; ++k) {
    // The entries lie all over the listing: ask for the bytes of one a
    // little way ahead while this one is copied.
    if (k + kPrefetchDistance < count) {
      const SortEntry& ahead = entries[k + kPrefetchDistance];
      const std::uint64_t span = std::min<std::uint64_t>(ahead.length, 256);
      for (std::uint64_t at = 0; at < span; at += 64) {
        __builtin_prefetch(listing.data() + ahead.offset + at);
      }
    }
    const SortEntry& entry = entries[k];
    std::string_view piece = listing.substr(entry.offset, entry.length);
    if (entry.length < limits.copied_entry_limit) {
      const std::size_t at = block.text.size();
      block.text.append(piece);
      piece = std::string_view(block.text).substr(at);
    }
    AddPiece(block.output, piece);
    if (with_duplicates && InDuplicateRun(sorted, {place.share, place.first + k})) {
      AddPiece(block.duplicates, piece);
    }
  }
}

Status WriteFromMemory(ListingInput& input, const SortedShares& sorted, ListingOutput& output,
                       ListingOutput* duplicates, const CopyLimits& limits, int threads) {
  const std::vector<BlockPlace> blocks =
      PlanBlocks(sorted, std::max<std::size_t>(limits.block_entries, 1));
  bool listing_changed = false;
  MakeAndWriteInOrder(
      blocks.size(), threads, CopiedBlock(),
      [&](std::size_t index, CopiedBlock& block) {
        CopyBlock(input.memory, sorted, blocks[index], duplicates != nullptr, limits, block);
      },
      [&](std::size_t, const CopiedBlock& block) {
        for (std::string_view piece : block.output) Write(output, piece);
        for (std::string_view piece : block.duplicates) Write(*duplicates, piece);
        listing_changed = block.listing_changed;
        return !listing_changed;
      });
  if (listing_changed) {
    input.failed = true;
    return ReadFailure(input);
  }
  return Status();
}

}  // namespace

Status WriteSortedShares(ListingInput& input, const SortedShares& sorted, ListingOutput& output,
                         ListingOutput* duplicates, const CopyLimits& limits, int threads) {
  if (input.file == nullptr) {
    return WriteFromMemory(input, sorted, output, duplicates, limits, threads);
  }
  std::vector<char> scratch(std::max<std::size_t>(limits.piece_bytes, 1));
  for (std::size_t share = 0; share < sorted.size(); ++share) {
    for (std::size_t index = 0; index < sorted[share].size(); ++index) {
      const bool duplicate = duplicates != nullptr && InDuplicateRun(sorted, {share, index});
      if (!CopyEntryFromStream(input, sorted[share][index], duplicate, output, duplicates,
                               scratch)) {
        return ReadFailure(input);
      }
    }
  }
  return Status();
}

}  // namespace vorn
