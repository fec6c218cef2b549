// Archives for the tests, built byte by byte: stored-method ZIP (also hostile
// ones that no well-behaved tool writes), LHA, RAR 4 and RAR 5 archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

inline void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline uint16_t Crc16(const std::string& data) {  // the LHA checksum: reflected 0x8005
  uint16_t crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc >> 1) ^ (0xA001 & (0u - (crc & 1))));
  }
  return crc;
}

inline constexpr uint32_t kDosTime = (12u << 11);                               // 12:00:00
inline constexpr uint32_t kDosDate = ((2001u - 1980u) << 9) | (6u << 5) | 15u;  // 15 June 2001

struct Member {
  std::string name;
  std::string data;  // for a link: its target
  bool link = false;
  // An unpacked size other than the data's (ZIP, LHA: 32 bits; RAR: 64 bits).
  uint64_t declared_size = 0;
};

// A ZIP archive of stored members, made by Unix (so that a link member keeps
// its link mode).
inline std::string StoredZip(const std::vector<Member>& members) {
  std::string out, central;
  for (const Member& m : members) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint32_t crc = Crc32(m.data);
    const uint64_t size = m.declared_size != 0 ? m.declared_size : m.data.size();
    auto common = [&](std::string& s) {
      Put16(s, 10);  // version needed
      Put16(s, 0);   // flags
      Put16(s, 0);   // stored
      Put16(s, kDosTime);
      Put16(s, kDosDate);
      Put32(s, crc);
      Put32(s, static_cast<uint32_t>(m.data.size()));
      Put32(s, static_cast<uint32_t>(size));
      Put16(s, static_cast<uint32_t>(m.name.size()));
      Put16(s, 0);  // extra length
    };
    Put32(out, 0x04034B50);
    common(out);
    out += m.name + m.data;
    Put32(central, 0x02014B50);
    Put16(central, 0x0314);  // made by Unix
    common(central);
    Put16(central, 0);  // comment length
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, (m.link ? 0120777u : 0100644u) << 16);
    Put32(central, offset);
    central += m.name;
  }
  uint32_t central_offset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(members.size()));
  Put16(out, static_cast<uint32_t>(members.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, central_offset);
  Put16(out, 0);
  return out;
}

// An LHA archive of level-0 headers with stored (-lh0-) members.
inline std::string StoredLha(const std::vector<Member>& members) {
  std::string out;
  for (const Member& m : members) {
    std::string header = "-lh0-";
    Put32(header, static_cast<uint32_t>(m.data.size()));
    Put32(header, static_cast<uint32_t>(m.declared_size != 0 ? m.declared_size : m.data.size()));
    Put16(header, kDosTime);
    Put16(header, kDosDate);
    header += '\x20';  // archive attribute
    header += '\0';    // level 0
    header += static_cast<char>(m.name.size());
    header += m.name;
    Put16(header, Crc16(m.data));
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    out += static_cast<char>(header.size());
    out += static_cast<char>(sum & 0xFF);
    out += header + m.data;
  }
  out += '\0';
  return out;
}

// A RAR (version 1.5 to 4) archive with stored members.
inline std::string StoredRar(const std::vector<Member>& members) {
  auto block = [](uint32_t type, uint32_t flags, const std::string& fields) {
    std::string body;
    body += static_cast<char>(type);
    Put16(body, flags);
    Put16(body, static_cast<uint32_t>(body.size() + 2 + 2 + fields.size()));
    body += fields;
    std::string out;
    Put16(out, Crc32(body) & 0xFFFF);
    return out + body;
  };
  std::string out = std::string("Rar!\x1A\x07\x00", 7);
  out += block(0x73, 0, std::string(6, '\0'));
  for (const Member& m : members) {
    std::string fields;
    Put32(fields, static_cast<uint32_t>(m.data.size()));  // packed size
    const uint64_t size = m.declared_size != 0 ? m.declared_size : m.data.size();
    Put32(fields, static_cast<uint32_t>(size));  // unpacked size
    fields += '\0';                              // made on MS-DOS
    Put32(fields, Crc32(m.data));
    Put32(fields, (kDosDate << 16) | kDosTime);
    fields += '\x14';  // version 2.0 unpacks it
    fields += '\x30';  // stored
    Put16(fields, static_cast<uint32_t>(m.name.size()));
    Put32(fields, 0x20);  // archive attribute
    uint32_t flags = 0x8000;
    if (size > 0xFFFFFFFFu) {  // the high halves of the sizes
      flags |= 0x100;
      Put32(fields, 0);
      Put32(fields, static_cast<uint32_t>(size >> 32));
    }
    fields += m.name;
    out += block(0x74, flags, fields) + m.data;
  }
  out += block(0x7B, 0x4000, "");
  return out;
}

// A RAR 5 archive with stored members. Its numbers are variable-length (seven
// bits a byte, low bits first); each header is its CRC-32, then its size, type
// and flags, its fields, and the CRC covers everything after the CRC itself.
inline void PutVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

inline std::string StoredRar5(const std::vector<Member>& members) {
  auto header = [](uint64_t type, uint64_t flags, const std::string& fields) {
    std::string body;
    PutVarint(body, type);
    PutVarint(body, flags);
    body += fields;
    std::string sized;
    PutVarint(sized, body.size());
    sized += body;
    std::string out;
    Put32(out, Crc32(sized));
    return out + sized;
  };
  std::string out = std::string("Rar!\x1A\x07\x01\x00", 8);
  out += header(1, 0, std::string(1, '\0'));  // main header: no archive flags
  for (const Member& m : members) {
    std::string fields;
    PutVarint(fields, m.data.size());  // the data area's size
    PutVarint(fields, 0x04);           // file flags: a CRC-32 of the data follows
    PutVarint(fields, m.declared_size != 0 ? m.declared_size : m.data.size());  // unpacked size
    PutVarint(fields, 0x20);                                                    // archive attribute
    Put32(fields, Crc32(m.data));
    PutVarint(fields, 0);  // version 0, method 0: stored
    PutVarint(fields, 0);  // made on Windows
    PutVarint(fields, m.name.size());
    fields += m.name;
    out += header(2, 0x02, fields) + m.data;  // header flag 0x02: a data area follows
  }
  out += header(5, 0, std::string(1, '\0'));  // end of archive
  return out;
}

}  // namespace vorn::test
