// The DAT benchmark's program (bench/refdata/dat_load.sh times it):
//   dat_tool make-xml FILE COUNT    writes a Logiqx XML DAT of COUNT games of one
//                                   rom each, as No-Intro writes them (size, CRC-32,
//                                   MD5, SHA-1, SHA-256, status)
//   dat_tool make-text FILE COUNT   the same games as a clrmamepro text DAT
//   dat_tool load FILE...           loads the DATs, makes their index, looks every
//                                   rom up once and prints the counts
//   dat_tool libxml2 FILE           only parses FILE with libxml2's SAX2 parser,
//                                   handing nothing on: the least that reading an
//                                   XML DAT can take
#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "refdata/dat_index.h"
#include "refdata/dat_load.h"

namespace {

// Takes one step of the generator for each digit and keeps its low four bits. The generator is
// passed by reference and moves on, so successive calls give different digests.
std::string HexOf(std::mt19937_64& random, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < digits; ++i) text += kDigits[random() & 15];
  return text;
}

// Both formats draw from the same fixed seed in the same order, so the same COUNT yields the same
// names, sizes and digests in either. Returns the exit status: 1 when the file cannot be opened or
// closed.
int Make(const char* path, long count, bool xml) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 1;
  std::mt19937_64 random(42);
  if (xml) {
    std::fputs(
        "<?xml version=\"1.0\"?>\n<datafile>\n\t<header>\n\t\t<name>Generated</name>\n"
        "\t\t<description>Generated</description>\n\t</header>\n",
        out);
  } else {
    std::fputs("clrmamepro (\n\tname \"Generated\"\n\tdescription \"Generated\"\n)\n\n", out);
  }
  for (long i = 0; i < count; ++i) {
    const std::string name = "Game Number " + std::to_string(i) +
                             " - A Title & More (USA, Europe) (Rev " + std::to_string(i % 3) + ")";
    // Cycles through six powers of two: game 0 gets 1 << 17 = 131072 bytes, game 5 gets 1 << 22 =
    // 4194304, and game 6 starts again at 131072.
    const unsigned long size = 1ul << (17 + i % 6);
    // The declarators are initialized from left to right, which fixes which random digits each
    // digest gets. Reordering them changes the generated files.
    const std::string crc = HexOf(random, 8), md5 = HexOf(random, 32), sha1 = HexOf(random, 40),
                      sha256 = HexOf(random, 64);
    if (xml) {
      std::string escaped = name;
      // The generated name holds exactly one ampersand, so find() cannot fail and one replacement
      // is enough. The text DAT takes the name unescaped.
      escaped.replace(escaped.find('&'), 1, "&amp;");
      std::fprintf(out,
                   "\t<game name=\"%s\" id=\"%05ld\">\n\t\t<description>%s</description>\n"
                   "\t\t<rom name=\"%s.sfc\" size=\"%lu\" crc=\"%s\" md5=\"%s\" sha1=\"%s\" "
                   "sha256=\"%s\" status=\"verified\"/>\n\t</game>\n",
                   escaped.c_str(), i, escaped.c_str(), escaped.c_str(), size, crc.c_str(),
                   md5.c_str(), sha1.c_str(), sha256.c_str());
    } else {
      std::fprintf(out,
                   "game (\n\tname \"%s\"\n\tdescription \"%s\"\n\trom ( name \"%s.sfc\" size %lu "
                   "crc %s md5 %s sha1 %s sha256 %s )\n)\n\n",
                   name.c_str(), name.c_str(), name.c_str(), size, crc.c_str(), md5.c_str(),
                   sha1.c_str(), sha256.c_str());
    }
  }
  if (xml) std::fputs("</datafile>\n", out);
  // Closing writes out what is still buffered, so a failure of that last write also ends in status
  // 1.
  return std::fclose(out) == 0 ? 0 : 1;
}

int Load(int count, char** paths) {
  std::vector<std::string> files(paths, paths + count);
  vorn::Result<std::vector<vorn::DatFile>> dats = vorn::LoadDatFiles(files);
  if (!dats.ok()) {
    std::fputs(dats.status().message().c_str(), stdout);
    return 1;
  }
  // The loaded files are moved into the catalog, so from here on they are read through
  // catalog.dats and no longer through `dats`.
  const vorn::DatCatalog catalog = vorn::MakeDatCatalog(std::move(*dats));
  size_t games = 0, roms = 0, found = 0;
  std::vector<vorn::DatRomRef> matches;
  for (const vorn::DatFile& dat : catalog.dats) {
    games += dat.games.size();
    roms += dat.roms.size();
    for (const vorn::DatRom& rom : dat.roms) {
      const vorn::DumpDigest digests{rom.size.value_or(0), rom.crc32, rom.sha1, rom.md5};
      vorn::FindMatchingRoms(catalog, digests, false, matches);
      // Counts a rom once, however many roms its digests match.
      found += !matches.empty();
    }
  }
  std::printf("%zu games, %zu roms, %zu found by their own digests\n", games, roms, found);
  return 0;
}

// These empty handlers take the place of libxml2's own, which would build a tree of the elements
// and text.
void Ignore(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
            const xmlChar**) {}
void IgnoreEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void IgnoreText(void*, const xmlChar*, int) {}

int Libxml2Alone(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return 1;
  xmlSAXHandler handler;
  // Fills the whole uninitialized struct with the SAX2 defaults, so it must come before the
  // assignments below, which it would otherwise overwrite.
  xmlSAXVersion(&handler, 2);
  handler.startElementNs = Ignore;
  handler.endElementNs = IgnoreEnd;
  handler.characters = IgnoreText;
  handler.ignorableWhitespace = IgnoreText;
  handler.externalSubset = nullptr;
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
  xmlCtxtUseOptions(parser, XML_PARSE_NOENT | XML_PARSE_NONET);
  std::vector<char> buffer(size_t{64} << 10);
  bool parsed = true;
  // Ends at the end of the file or at the first piece that the parser rejects.
  for (size_t got; parsed && (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
    parsed = xmlParseChunk(parser, buffer.data(), static_cast<int>(got), 0) == 0;
  }
  // The last argument tells the parser that the input has ended. Only then can it report a
  // document that stops early, such as one with an unclosed element.
  parsed = parsed && xmlParseChunk(parser, nullptr, 0, 1) == 0 && parser->wellFormed;
  // The default start-of-document handler is still in place and creates a document, which
  // xmlFreeParserCtxt does not free.
  if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
  xmlFreeParserCtxt(parser);
  std::fclose(in);
  return parsed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 &&
      (std::strcmp(argv[1], "make-xml") == 0 || std::strcmp(argv[1], "make-text") == 0)) {
    // atol turns a COUNT that is no number into 0, which writes a DAT with its header and no
    // games.
    return Make(argv[2], std::atol(argv[3]), std::strcmp(argv[1], "make-xml") == 0);
  }
  if (argc >= 3 && std::strcmp(argv[1], "load") == 0) return Load(argc - 2, argv + 2);
  if (argc == 3 && std::strcmp(argv[1], "libxml2") == 0) return Libxml2Alone(argv[2]);
  std::fputs("usage: dat_tool make-xml|make-text FILE COUNT | load FILE... | libxml2 FILE\n",
             stderr);
  // Status 2 sets a wrong command line apart from a run that failed, which gives 1.
  return 2;
}
