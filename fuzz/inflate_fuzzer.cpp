// The DEFLATE decoder against libarchive's (zlib's): a stream that the
// decoder takes is wrapped as the one member of a ZIP archive, with the
// CRC-32 and size of what the decoder gave, and libarchive must read the same
// bytes from it; the stream fed a byte at a time must give the same answer.
// A stream the decoder refuses, libarchive must refuse too, unless a byte
// follows its last block (which the decoder refuses by design): libarchive
// reads it with a wrong CRC-32, and what it gives, of the output's size, is
// wrapped again with its own CRC-32.
//
// Input: two bytes, the output size (little-endian), then the stream.
//
// Properties: the decoder returns (AddressSanitizer watches every read and
// write); fed in pieces it agrees with itself fed whole; what it takes,
// libarchive takes too, with the same bytes; what libarchive takes whole, and
// not without its last byte, the decoder takes.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/inflate.h"
#include "platform/zip_crc.h"

namespace {

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A ZIP archive of one member, "M", deflated as `stream`.
std::string ZipOf(const std::string& stream, uint32_t crc, uint32_t size) {
  std::string out;
  auto common = [&](std::string& s) {
    Put16(s, 20);  // version needed
    Put16(s, 0);   // flags
    Put16(s, 8);   // deflated
    Put16(s, 0);
    Put16(s, 0x21);
    Put32(s, crc);
    Put32(s, static_cast<uint32_t>(stream.size()));
    Put32(s, size);
    Put16(s, 1);  // name length
    Put16(s, 0);
  };
  Put32(out, 0x04034B50);
  common(out);
  out += "M" + stream;
  std::string central;
  Put32(central, 0x02014B50);
  Put16(central, 20);
  common(central);
  Put16(central, 0);
  Put16(central, 0);
  Put16(central, 0);
  Put32(central, 0);
  Put32(central, 0);
  central += "M";
  const uint32_t central_at = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, central_at);
  Put16(out, 0);
  return out;
}

// The member's bytes as libarchive reads them; false when it fails.
bool ReadByLibarchive(const std::string& zip, std::string& bytes) {
  archive* reader = archive_read_new();
  archive_read_support_format_zip(reader);
  bool read = archive_read_open_memory(reader, zip.data(), zip.size()) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  read = read && archive_read_next_header(reader, &entry) == ARCHIVE_OK;
  bytes.clear();
  while (read) {
    char block[65536];
    const la_ssize_t got = archive_read_data(reader, block, sizeof block);
    if (got < 0) read = false;
    if (got <= 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  archive_read_free(reader);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t out_size = static_cast<size_t>(data[0] | data[1] << 8);
  const std::string stream(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string whole(out_size, '\0');
  const bool taken =
      vorn::Inflate(reinterpret_cast<const unsigned char*>(stream.data()), stream.size(),
                    reinterpret_cast<unsigned char*>(whole.data()), out_size);

  size_t at = 0;
  const vorn::InflateInput bytewise = [&](unsigned char* into, size_t room) -> size_t {
    if (at == stream.size() || room == 0) return 0;
    *into = static_cast<unsigned char>(stream[at++]);
    return 1;
  };
  std::string pieces;
  const vorn::InflateOutput collect = [&pieces](const unsigned char* bytes, size_t length) {
    pieces.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  };
  const bool taken_in_pieces = vorn::Inflate(bytewise, collect, out_size);
  VORN_FUZZ_CHECK(taken == taken_in_pieces);
  VORN_FUZZ_CHECK(pieces.size() <= out_size);
  std::string by_libarchive;
  const uint32_t size32 = static_cast<uint32_t>(out_size);
  if (!taken) {
    // What libarchive gives before it finds the CRC-32 wrong is all it gives.
    ReadByLibarchive(ZipOf(stream, 0, size32), by_libarchive);
    if (by_libarchive.size() != out_size) return 0;
    const uint32_t crc = vorn::ZipCrc32(0, by_libarchive.data(), by_libarchive.size());
    std::string again;
    if (!ReadByLibarchive(ZipOf(stream, crc, size32), again) || again != by_libarchive) return 0;
    // libarchive takes no stream at all as an empty member.
    if (stream.empty()) return 0;
    VORN_FUZZ_CHECK(
        ReadByLibarchive(ZipOf(stream.substr(0, stream.size() - 1), crc, size32), again) &&
        again == by_libarchive);
    return 0;
  }
  VORN_FUZZ_CHECK(pieces == whole);

  const uint32_t crc = vorn::ZipCrc32(0, whole.data(), whole.size());
  VORN_FUZZ_CHECK(ReadByLibarchive(ZipOf(stream, crc, size32), by_libarchive));
  VORN_FUZZ_CHECK(by_libarchive == whole);
  return 0;
}
