/*
 * Turns the bytes of a DAT, or the files at given paths, into DatFile values. KindOf looks at the
 * first bytes and ReadKind hands the source to the XML or the text reader, or fails with a message
 * for the kinds that neither reads. A path is opened once: its head is read for the decision and
 * then passed on together with the stream, so no byte is read twice. ZIP archives branch off
 * before that, and each of their DAT members comes back through ReadDat. The first failure ends a
 * load, and the DATs read before it are dropped.
 */
#include "refdata/dat_load.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/archive_member_bytes.h"
#include "platform/file_streams.h"
#include "platform/owned_file.h"
#include "refdata/dat_source.h"
#include "refdata/dat_text_reader.h"
#include "refdata/dat_xml_reader.h"
#include "refdata/text_clean.h"

namespace vorn {
namespace {

// Enough of a file's start to tell what it is.
constexpr size_t kHead = size_t{64} << 10;

enum class DatKind { kEmpty, kBlank, kXml, kText, kZip };

// Takes a plain char and a fixed set, so the answer depends neither on the locale nor on the sign
// of char.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The order matters: signatures and byte order marks are tested before the first visible
// character, since the last step would call a ZIP archive text.
DatKind KindOf(std::string_view head) {
  if (head.empty()) return DatKind::kEmpty;
  // The second signature is the end record, with which an archive without members begins.
  if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) return DatKind::kZip;
  // XML in UTF-16 begins with its byte order mark; libxml2 reads it.
  if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE")) return DatKind::kXml;
  // Without this step the mark's first byte would count as a visible character and make an XML
  // file text. Only the local view is shortened; the reader still gets the mark.
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  for (char c : head) {
    if (IsSpace(c)) continue;
    return c == '<' ? DatKind::kXml : DatKind::kText;
  }
  return DatKind::kBlank;
}

// The size of the file that `stream` reads, its position kept; 0 when it
// cannot be known (a pipe).
uint64_t SizeOf(std::FILE* stream) {
  const long at = std::ftell(stream);
  if (at < 0 || std::fseek(stream, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(stream);
  if (std::fseek(stream, at, SEEK_SET) != 0) return 0;
  // Should the second ftell fail with -1, the larger value is still the number of bytes already
  // passed.
  return static_cast<uint64_t>(std::max(end, at));
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Result<DatFile> ReadKind(DatKind kind, DatSource& source, const DatOrigin& origin) {
  switch (kind) {
    case DatKind::kEmpty: return DatReadFailure(origin.source, "the file is empty");
    case DatKind::kBlank: return DatReadFailure(origin.source, "the file holds only white space");
    case DatKind::kXml: return ReadXmlDat(source, origin);
    case DatKind::kText: return ReadTextDat(source, origin);
    // Reached only through ReadDat, for instance for a ZIP archive inside a ZIP archive, because
    // LoadDatFile takes archives out first.
    case DatKind::kZip: break;
  }
  return DatReadFailure(origin.source,
                        "a ZIP archive is read only as a file of its own, not inside another");
}

bool IsDatMember(const std::string& path) {
  return EndsWithIgnoringCase(path, ".dat") || EndsWithIgnoringCase(path, ".xml");
}

Result<std::vector<DatFile>> LoadZip(std::FILE* stream, const std::string& path) {
  std::vector<DatFile> dats;
  // The callback can only answer true or false, so the reason for stopping is kept here. It is
  // tested before `read`, so that the member's own message is the one reported.
  Status member_failure;
  const Status read = ReadZipMembersInMemory(
      stream, kDatMemberLimit, IsDatMember, [&](const std::string& member, std::string_view bytes) {
        // Failures name archive and member, as in "pack.zip (second.xml)", while the name a DAT
        // falls back on is the member's base name.
        const std::string source = path + " (" + member + ")";
        Result<DatFile> dat = ReadDat(bytes, DatOrigin{source, BaseName(member)});
        if (!dat.ok()) {
          member_failure = dat.status();
          return false;
        }
        dats.push_back(std::move(*dat));
        return true;
      });
  if (!member_failure.ok()) return member_failure;
  if (!read.ok()) return DatReadFailure(path, read.message());
  if (dats.empty()) {
    return DatReadFailure(path, "the archive holds no DAT file (no member named *.dat or *.xml)");
  }
  return dats;
}

}  // namespace

Result<DatFile> ReadDat(std::string_view bytes, const DatOrigin& origin) {
  DatSource source(bytes);
  return ReadKind(KindOf(bytes), source, origin);
}

Result<std::vector<DatFile>> LoadDatFile(const std::string& path) {
  const Status unopened = Status::Failure("Could not open DAT file " + MessageText(path) + "\n");
  OwnedFile file(OpenForReading(path));
  if (!file) return unopened;
  std::string head(kHead, '\0');
  // Shrinks the buffer to what was read; a shorter file would otherwise seem to end in NUL bytes.
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  // A folder opens, but reads nothing.
  if (head.empty() && std::ferror(file.get())) return unopened;
  const DatKind kind = KindOf(head);
  if (kind == DatKind::kZip) return LoadZip(file.get(), path);
  // The head has already left the stream, so it is passed along with it. Nothing needs to be
  // rewound, which lets a pipe be read too.
  DatSource source(head, file.get(), SizeOf(file.get()));
  Result<DatFile> dat = ReadKind(kind, source, DatOrigin{path, BaseName(path)});
  if (!dat.ok()) return dat.status();
  std::vector<DatFile> dats;
  dats.push_back(std::move(*dat));
  return dats;
}

Result<std::vector<DatFile>> LoadDatFiles(const std::vector<std::string>& paths) {
  std::vector<DatFile> all;
  for (const std::string& path : paths) {
    Result<std::vector<DatFile>> dats = LoadDatFile(path);
    if (!dats.ok()) return dats.status();
    // Moves each DAT over, so that the rom lists are not copied.
    for (DatFile& dat : *dats) all.push_back(std::move(dat));
  }
  return all;
}

}  // namespace vorn
