/*
 * Turns the results of one file's examination into a single line of JSON. RenderEntryJson writes
 * the members in a fixed order, and the small helpers above it decide whether a value appears and
 * in what form. The path, the size and the messages are written for every file, while an empty or
 * unset value leaves its member out. The arrays of parts and messages are built as finished JSON
 * first and then inserted as they are.
 */
#include "listing/entry_json.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "refdata/json_text.h"

namespace vorn {

namespace {

std::string HexDigits(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

// Two digits for each byte, high half first, so A5 gives a5 and leading zeros are kept.
template <size_t N>
std::string HexDigits(const std::array<unsigned char, N>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// Writes the value as it is, padding included; OptionalText is the one that trims.
void OptionalString(JsonObjectWriter& object, std::string_view key, std::string_view value) {
  if (!value.empty()) object.String(key, value);
}

// A text of a header field, without the spaces that pad it in the header.
void OptionalText(JsonObjectWriter& object, std::string_view key, std::string_view value) {
  // GB with two trailing spaces becomes GB. A value of spaces only has no last character to find
  // and is left out like an empty one; leading spaces stay.
  const size_t end = value.find_last_not_of(' ');
  if (end != std::string_view::npos) object.String(key, value.substr(0, end + 1));
}

// The messages, one string each, without their line ends.
std::string MessageArray(std::string_view messages) {
  std::vector<std::string_view> lines;
  while (!messages.empty()) {
    const size_t end = messages.find('\n');
    lines.push_back(messages.substr(0, end));
    // Text without a final line feed ends the loop here. Without this test, npos + 1 would wrap to
    // 0 and the same line would be taken forever.
    messages.remove_prefix(end == std::string_view::npos ? messages.size() : end + 1);
  }
  std::string array;
  AppendJsonStringArray(array, lines.begin(), lines.end());
  return array;
}

// The parts of a split image, each named as the image's path names it: its
// folder (or archive) and the part's own name.
std::string PartArray(const std::string& image_path, const std::vector<EntryPart>& parts) {
  const size_t slash = image_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : image_path.substr(0, slash + 1);
  std::string array = "[";
  for (const EntryPart& part : parts) {
    if (array.size() > 1) array += ',';
    // A part of an archive member may lie in a temporary folder, so only its last name is used:
    // /tmp/x/GAME.2 beside packs/split.zip/GAME.1 becomes packs/split.zip/GAME.2.
    const size_t part_slash = part.path.rfind('/');
    JsonObjectWriter object(array);
    object.String(
        "path",
        folder + (part_slash == std::string::npos ? part.path : part.path.substr(part_slash + 1)));
    object.Unsigned("size", part.size);
    object.End();
  }
  array += ']';
  return array;
}

}  // namespace

std::string Rfc3339Time(int64_t seconds) {
  using namespace std::chrono;
  // 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
  if (seconds < -62167219200 || seconds > 253402300799) return "";
  const sys_seconds time{std::chrono::seconds(seconds)};
  // Rounding down matters before 1970: -1 falls on 1969-12-31 with 86399 seconds left, 23:59:59,
  // where rounding towards zero would give a negative time of day.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> clock{time - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// Appends to the entry's text, so anything already in it stays in front of the new object.
void RenderEntryJson(FileExamination& file) {
  const EntryFields& fields = file.fields;
  const std::string path =
      file.member.empty() ? file.relative_path : file.relative_path + "/" + file.member;
  std::string& out = file.entry.json;
  JsonObjectWriter object(out);
  object.String("path", path);
  if (!file.member.empty()) {
    object.String("archive", file.relative_path);
    object.String("member", file.member);
  }
  object.Unsigned("size", file.size);
  if (file.modified) OptionalString(object, "mtime", Rfc3339Time(*file.modified));
  OptionalText(object, "family", fields.family);
  OptionalText(object, "title", fields.title);
  // These tests are for presence, so a size of 0 is still written.
  if (fields.megabits) object.Signed("megabits", *fields.megabits);
  if (fields.banks) object.Signed("banks", *fields.banks);
  OptionalText(object, "country", fields.country);
  OptionalText(object, "maker", fields.maker);
  OptionalString(object, "memory", fields.memory);
  if (fields.copier_header) object.Boolean("copier_header", *fields.copier_header);
  OptionalString(object, "format", fields.format);
  OptionalString(object, "ident", fields.ident);
  OptionalText(object, "domestic_title", fields.domestic_title);
  if (fields.checksum) object.String("checksum", HexDigits(*fields.checksum));
  // The digests that DAT files list, of the plain dump.
  if (const FileDigests* digests = file.entry.digests.get()) {
    if (digests->plain.crc32) object.String("crc32", HexDigits(*digests->plain.crc32));
    if (digests->plain.sha1) object.String("sha1", HexDigits(*digests->plain.sha1));
    if (digests->plain.md5) object.String("md5", HexDigits(*digests->plain.md5));
  }
  OptionalText(object, "database_title", fields.database_title);
  // The game of the first rom of the DATs (-dat=) that the file matched, and
  // that DAT's name.
  if (!file.entry.dat_roms.empty()) {
    const DatCatalog& catalog = file.settings.dat_catalog;
    const DatRomRef first = file.entry.dat_roms.front();
    object.String("dat_game", GameOf(catalog, first).name);
    object.String("dat", catalog.dats[first.dat].name);
  }
  // The path passed on includes the member, so an archive member's parts are named inside the
  // archive.
  if (!fields.parts.empty()) object.Raw("parts", PartArray(path, fields.parts));
  object.Raw("messages", MessageArray(file.entry.messages));
  object.End();
  out += '\n';
}

}  // namespace vorn
