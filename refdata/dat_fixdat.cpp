/*
 * Writes the missing games as XML, appending to one string from the header to the closing tag.
 * FixdatText picks the games with the same two tests as MissingGamesText, and AppendRom writes out
 * the stored attributes of each rom. Names, descriptions and values all pass through
 * AppendEscaped, which decodes one character at a time and encodes it again as UTF-8. Attribute
 * keys are written as they are, so IsPlainXmlName has to accept them first.
 */
#include "refdata/dat_fixdat.h"

#include <string_view>
#include <vector>

namespace vorn {
namespace {

// Each continuation byte carries six bits: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
// `code` must be at most 0x10FFFF, which DecodeUtf8 and the single-byte fallback ensure.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The UTF-8 character at the start of `text`: its code and length; length 0
// when the bytes there are no well-formed UTF-8 character.
size_t DecodeUtf8(std::string_view text, uint32_t& code) {
  // Reads the first byte unchecked: `text` must not be empty.
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    // A stray continuation byte, or a lead that could only begin an overlong form (0xC0, 0xC1) or
    // a code above 0x10FFFF (0xF5 and up).
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  // The minimum turns down overlong forms: E0 80 AF would give 0x2F, which is below 0x800.
  // Surrogates are not characters in UTF-8.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
  return length;
}

// `text` escaped for XML: in an attribute's value (in double quotes) or in an
// element's text.
void AppendEscaped(std::string& out, std::string_view text, bool in_attribute) {
  while (!text.empty()) {
    uint32_t code = 0;
    size_t length = DecodeUtf8(text, code);
    if (length == 0) {  // not UTF-8: a Latin-1 byte
      code = static_cast<unsigned char>(text[0]);
      length = 1;
    }
    // After a byte that is not UTF-8 only that byte is dropped, so decoding resumes at the very
    // next one.
    text.remove_prefix(length);
    // `continue` here goes on with the while loop, past the encoding below.
    switch (code) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += in_attribute ? "&quot;" : "\""; continue;
      // An XML parser turns a raw tab or line feed in an attribute into a space; a character
      // reference survives.
      case '\t': out += in_attribute ? "&#9;" : "\t"; continue;
      case '\n': out += in_attribute ? "&#10;" : "\n"; continue;
      // Escaped in element text too, since parsers read a raw CR as a line feed.
      case '\r': out += "&#13;"; continue;
      default: break;
    }
    // Tab, LF and CR were dealt with above, so what is left below 0x20 cannot appear in XML 1.0,
    // not even as a reference.
    if (code < 0x20 || code == 0xFFFE || code == 0xFFFF) code = '?';
    AppendUtf8(out, code);
  }
}

bool IsPlainXmlName(std::string_view key) {
  if (key.empty()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!letter && (i == 0 || !other)) return false;
  }
  return true;
}

void AppendRom(std::string& out, const DatRom& rom) {
  out += "\t\t<rom";
  std::vector<std::string_view> written;
  for (const RomAttribute& attribute : RomAttributes(rom)) {
    if (!IsPlainXmlName(attribute.key)) continue;
    bool repeated = false;
    for (std::string_view key : written) repeated |= key == attribute.key;
    // XML forbids the same attribute twice in a tag; the first one in the source's order wins.
    if (repeated) continue;
    written.push_back(attribute.key);
    out += ' ';
    out += attribute.key;
    out += "=\"";
    AppendEscaped(out, attribute.value, true);
    out += '"';
  }
  out += "/>\n";
}

}  // namespace

std::string FixdatText(const DatCatalog& catalog, const DatFindings& findings) {
  // front() needs an element; an empty catalog yields a fixdat named just " (fixdat)".
  std::string name = catalog.dats.empty() ? std::string() : catalog.dats.front().name;
  name += " (fixdat)";
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datafile>\n\t<header>\n";
  out += "\t\t<name>";
  AppendEscaped(out, name, false);
  out += "</name>\n\t\t<description>";
  AppendEscaped(out, name, false);
  out += "</description>\n\t</header>\n";
  for (uint32_t d = 0; d < catalog.dats.size(); ++d) {
    const DatFile& dat = catalog.dats[d];
    for (const DatGame& game : dat.games) {
      if (!GameIsCounted(dat, game) || GameIsFoundWhole(findings, d, dat, game)) continue;
      out += "\t<game name=\"";
      AppendEscaped(out, game.name, true);
      out += "\">\n\t\t<description>";
      AppendEscaped(out, game.description.empty() ? game.name : game.description, false);
      out += "</description>\n";
      for (const DatRom& rom : RomsOf(dat, game)) AppendRom(out, rom);
      out += "\t</game>\n";
    }
  }
  out += "</datafile>\n";
  return out;
}

}  // namespace vorn
