#include "fuzz/dat_checks.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "refdata/dat_findings.h"
#include "refdata/dat_fixdat.h"
#include "refdata/dat_index.h"
#include "refdata/dat_xml_reader.h"

namespace vorn::fuzz {
namespace {

const DatOrigin kOrigin{"fuzz.dat", "fuzz.dat"};

// Valid UTF-8 holding no control character but tab, line feed and carriage
// return, and neither U+FFFE nor U+FFFF: text that XML holds as it is.
bool PlainText(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return false;
      ++at;
      continue;
    }
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at + length > text.size()) return false;
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
      const unsigned char next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000) || code == 0xFFFE ||
        code == 0xFFFF) {
      return false;
    }
    at += length;
  }
  return true;
}

// `size` is what the longest text of the DAT may take.
void CheckShape(const DatFile& dat, size_t size) {
  VORN_FUZZ_CHECK(!dat.name.empty());
  VORN_FUZZ_CHECK(dat.name.size() <= size || dat.name == kOrigin.file_name);
  uint32_t next_rom = 0;
  for (uint32_t g = 0; g < dat.games.size(); ++g) {
    const DatGame& game = dat.games[g];
    VORN_FUZZ_CHECK(!game.name.empty() && game.name.size() <= size);
    VORN_FUZZ_CHECK(game.first_rom == next_rom);
    next_rom += game.rom_count;
    VORN_FUZZ_CHECK(next_rom <= dat.roms.size());
    for (const DatRom& rom : RomsOf(dat, game)) {
      VORN_FUZZ_CHECK(rom.game == g);
      VORN_FUZZ_CHECK(rom.attributes.size() <= 2 * size + 2);
      VORN_FUZZ_CHECK(rom.name.size() <= size);
    }
  }
  VORN_FUZZ_CHECK(next_rom == dat.roms.size());
}

bool SameRomDigests(const DatRom& a, const DatRom& b) {
  return a.size == b.size && a.crc32 == b.crc32 && a.md5 == b.md5 && a.sha1 == b.sha1 &&
         a.sha256 == b.sha256 && a.nodump == b.nodump;
}

void CheckSame(const DatFile& a, const DatFile& b) {
  VORN_FUZZ_CHECK(a.name == b.name);
  VORN_FUZZ_CHECK(a.games.size() == b.games.size() && a.roms.size() == b.roms.size());
  for (size_t g = 0; g < a.games.size(); ++g) {
    VORN_FUZZ_CHECK(a.games[g].name == b.games[g].name);
    VORN_FUZZ_CHECK(a.games[g].description == b.games[g].description);
    VORN_FUZZ_CHECK(a.games[g].rom_count == b.games[g].rom_count);
  }
  for (size_t r = 0; r < a.roms.size(); ++r) {
    VORN_FUZZ_CHECK(a.roms[r].attributes == b.roms[r].attributes);
    VORN_FUZZ_CHECK(SameRomDigests(a.roms[r], b.roms[r]));
  }
}

void CheckFixdat(DatFile dat) {
  std::vector<DatFile> dats;
  dats.push_back(std::move(dat));
  const DatCatalog catalog = MakeDatCatalog(std::move(dats));
  const std::string fixdat = FixdatText(catalog, NothingFound(catalog));
  DatSource source(fixdat);
  Result<DatFile> back = ReadXmlDat(source, DatOrigin{"fixdat.dat", "fixdat.dat"});
  if (!back.ok()) std::fprintf(stderr, "%s%s\n", back.status().message().c_str(), fixdat.c_str());
  VORN_FUZZ_CHECK(back.ok());
  const DatFile& source_dat = catalog.dats[0];
  size_t g = 0;
  for (const DatGame& game : source_dat.games) {
    if (!GameIsCounted(source_dat, game)) continue;
    VORN_FUZZ_CHECK(g < back->games.size());
    const DatGame& got = back->games[g++];
    if (PlainText(game.name)) VORN_FUZZ_CHECK(got.name == game.name);
    VORN_FUZZ_CHECK(got.rom_count == game.rom_count);
    for (uint32_t r = 0; r < game.rom_count; ++r) {
      const DatRom& want = RomsOf(source_dat, game)[r];
      const DatRom& have = RomsOf(*back, got)[r];
      VORN_FUZZ_CHECK(SameRomDigests(want, have));
      if (PlainText(want.name)) VORN_FUZZ_CHECK(have.name == want.name);
    }
  }
  VORN_FUZZ_CHECK(g == back->games.size());
}

// Whether `cut` falls within a document type declaration before its internal
// subset or its end. libxml2's push parser looks only for a '>' ahead before
// it parses the declaration, so one whose quoted identifier holds a '>' and
// is cut there is refused, while it reads whole. (A DAT's first 64 KiB are
// parsed as one piece, so a real file meets this only with a declaration
// that reaches past them.)
bool CutInDoctype(std::string_view bytes, size_t cut) {
  const size_t start = bytes.find("<!DOCTYPE");
  if (start == std::string_view::npos || cut <= start) return false;
  char quote = 0;
  for (size_t at = start; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[' || c == '>') {
      return cut <= at;
    }
  }
  return true;
}

// Whether the document declares an encoding that libxml2 does not decode
// itself (UTF-8, UTF-16, ISO-8859-1, ASCII) but through iconv, in pieces of
// its own choosing: there, where the document is cut can change whether an
// odd name iconv takes in its own way (a "iso88591-1") reads at all.
bool ConvertedByIconv(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, bytes.find('>'));
  const size_t at = head.find("encoding=");
  if (!head.starts_with("<?xml") || at == std::string_view::npos || at + 10 > head.size()) {
    return false;
  }
  const char quote = head[at + 9];
  const size_t end = head.find(quote, at + 10);
  if (end == std::string_view::npos) return false;
  std::string name(head.substr(at + 10, end - at - 10));
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const char* own : {"UTF-8", "UTF8", "UTF-16", "UTF16", "ISO-8859-1", "ISO-LATIN-1",
                          "ISO LATIN 1", "US-ASCII", "ASCII"}) {
    if (name == own) return false;
  }
  return true;
}

}  // namespace

void CheckDatReader(DatReader reader, const uint8_t* data, size_t size) {
  InputReader in{data, size};
  const uint8_t cut_at = in.Byte();
  const std::string_view bytes = in.Rest();
  const size_t cut = bytes.size() * cut_at / 256;

  DatSource whole_source(bytes);
  Result<DatFile> whole = reader(whole_source, kOrigin);
  std::FILE* rest = FileWith(bytes.substr(cut));
  DatSource cut_source(bytes.substr(0, cut), rest, bytes.size());
  Result<DatFile> pieces = reader(cut_source, kOrigin);
  std::fclose(rest);

  if (reader == &ReadXmlDat && whole.ok() != pieces.ok() &&
      ((whole.ok() && CutInDoctype(bytes, cut)) || ConvertedByIconv(bytes))) {
    return;
  }
  VORN_FUZZ_CHECK(whole.ok() == pieces.ok());
  if (!whole.ok()) {
    const std::string& message = whole.status().message();
    VORN_FUZZ_CHECK(message.starts_with("Could not read DAT file fuzz.dat: ") &&
                    message.ends_with("\n"));
    // libxml2 names the place of some faults by where its reads stopped.
    if (reader != &ReadXmlDat) VORN_FUZZ_CHECK(message == pieces.status().message());
    return;
  }
  // Text DATs hold their names as they are; XML ones may grow them through
  // entities (a megabyte at first, then eight times the document's bytes)
  // and through a change of encoding (up to three times).
  const size_t longest =
      reader == &ReadXmlDat ? (size_t{1} << 20) + 24 * bytes.size() : bytes.size();
  CheckShape(*whole, longest);
  CheckSame(*whole, *pieces);
  CheckFixdat(std::move(*whole));
}

}  // namespace vorn::fuzz
