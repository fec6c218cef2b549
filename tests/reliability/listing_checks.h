// Checks of what the scanner wrote, shared by the end-to-end tests: every
// listing line one line of printable bytes, and comparison records that
// chain through the listing entry by entry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "refdata/comparison_record.h"

namespace vorn::test {

// The lines of a listing file, each of which must end in CR LF and hold no
// byte below 0x20 and no 0x7F.
inline std::vector<std::string> ListingLines(const std::string& listing) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "the listing ends inside a line";
    if (end == std::string::npos) break;
    std::string line = listing.substr(start, end - start);
    for (unsigned char c : line) {
      EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << int(c) << " in: " << line;
    }
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// The records of a comparison file whose head is `head`; each must start
// where the one before it ended, the first at 0.
inline std::vector<ComparisonRecord> ChainedRecords(const std::string& comparison,
                                                    const std::string& head) {
  std::vector<ComparisonRecord> records;
  EXPECT_EQ(comparison.substr(0, head.size() + 1), head + std::string(1, '\0'));
  size_t body = head.size() + 1;
  EXPECT_EQ((comparison.size() - body) % kComparisonRecordSize, 0u) << "a piece of a record";
  uint32_t position = 0;
  for (size_t at = body; at + kComparisonRecordSize <= comparison.size();
       at += kComparisonRecordSize) {
    ComparisonRecord record =
        DecodeComparisonRecord(reinterpret_cast<const unsigned char*>(comparison.data()) + at);
    EXPECT_EQ(record.entry_start, position) << "record " << records.size();
    EXPECT_GT(record.entry_end, record.entry_start) << "record " << records.size();
    position = record.entry_end;
    records.push_back(record);
  }
  return records;
}

}  // namespace vorn::test
