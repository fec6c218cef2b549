// The sort and the join of 100,000 two-line entries held in memory, without
// the file system, to see where the time of vornsift goes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "sift/listing_join.h"
#include "sift/listing_sort.h"

namespace {

constexpr int kEntries = 100000;

// The file names depend only on the entry's number, so every listing has the same ones. The seed
// decides the types, titles and checksums.
std::string MakeListing(unsigned seed) {
  std::mt19937 random(seed);
  // Each type is padded to four characters because the format below inserts it without a width,
  // and the columns after it must line up.
  const char* types[] = {"SNES", "SGEN", "GB  ", "N64 ", "UNKN"};
  std::string listing;
  char line[200];
  for (int i = 0; i < kEntries; ++i) {
    // Gives 6 to 29 letters, which the format pads to 30.
    std::string title(6 + random() % 24, ' ');
    for (char& c : title) c = static_cast<char>('A' + random() % 26);
    std::snprintf(line, sizeof line, "G%07d.BIN     1048576 05-03-97  [%s/16/USA] [%-30.30s]\r\n",
                  i, types[random() % 5], title.c_str());
    listing += line;
    std::snprintf(line, sizeof line,
                  "[Maker               ] [   /   /   /   /   ]   [Checksum=0x%08X           ]\r\n",
                  static_cast<unsigned>(random()));
    listing += line;
  }
  return listing;
}

// Prepares the inputs of the join benchmark, outside its timed loop.
std::string Sorted(const std::string& listing) {
  vorn::ListingInput input;
  input.memory = listing;
  std::string sorted;
  vorn::ListingOutput output;
  output.memory = &sorted;
  if (!vorn::SortListing(input, output, nullptr, false)) std::abort();
  return sorted;
}

void BM_SortListing(benchmark::State& state) {
  const std::string listing = MakeListing(1);
  std::string sorted;
  for (auto _ : state) {
    // Drops the previous result; common library implementations keep the string's storage, so
    // later iterations need not allocate it anew.
    sorted.clear();
    vorn::ListingInput input;
    input.memory = listing;
    vorn::ListingOutput output;
    output.memory = &sorted;
    if (!vorn::SortListing(input, output, nullptr, false)) std::abort();
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * listing.size()));
}
BENCHMARK(BM_SortListing)->Unit(benchmark::kMillisecond);

// The two seeds give listings that share their file names but differ in titles and checksums.
void BM_JoinListings(benchmark::State& state) {
  const std::string first = Sorted(MakeListing(1));
  const std::string second = Sorted(MakeListing(2));
  std::string joined;
  for (auto _ : state) {
    joined.clear();
    vorn::ListingInput a;
    a.memory = first;
    vorn::ListingInput b;
    b.memory = second;
    vorn::ListingOutput output;
    output.memory = &joined;
    if (!vorn::JoinListings(a, b, output, false)) std::abort();
    benchmark::DoNotOptimize(joined.data());
  }
  // Counts the bytes of both inputs, so the rate is per byte read, as in the sort benchmark.
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * (first.size() + second.size())));
}
BENCHMARK(BM_JoinListings)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
