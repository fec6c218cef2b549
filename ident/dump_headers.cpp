/*
 * Recognises a dump header by comparing table marks in table order; the first match wins.
 */
#include "ident/dump_headers.h"

namespace vorn {

uint64_t DumpHeaderSize(const unsigned char* head, size_t length, uint64_t file_size) {
  for (const DumpHeader& header : kDumpHeaders) {
    const uint64_t mark_end = header.mark_offset + header.mark.size();
    // With `length` 8, the mark ending at 1 + 9 = 10 is skipped unread.
    if (mark_end > length || file_size <= header.size) continue;
    const std::string_view there(reinterpret_cast<const char*>(head) + header.mark_offset,
                                 header.mark.size());
    if (there == header.mark) return header.size;
  }
  return 0;
}

}  // namespace vorn
