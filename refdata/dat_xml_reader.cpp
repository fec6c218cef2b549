#include "refdata/dat_xml_reader.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {
namespace {

// The text that the parser hands on (element text and attribute values,
// entities expanded) may reach this much, and then this many times the bytes
// of the document read so far, before the document is refused.
constexpr uint64_t kTextAllowance = uint64_t{1} << 20;
constexpr uint64_t kTextAmplification = 8;
// A piece handed to the parser at once: it copies what it is given.
constexpr size_t kParsePiece = size_t{64} << 10;

std::atomic<uint64_t> refused_loads{0};

// libxml2 opens files and URLs through its one process-wide loader: for an
// external DTD, an external entity, an XInclude, a catalog. Nothing of a DAT
// may ever be read from outside it, so every load is refused.
xmlParserInputPtr RefuseLoad(const char*, const char*, xmlParserCtxtPtr) {
  refused_loads.fetch_add(1, std::memory_order_relaxed);
  return nullptr;
}

void PrepareLibxml2() {
  static const bool prepared = [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseLoad);
    return true;
  }();
  (void)prepared;
}

std::string_view View(const xmlChar* text) {
  return text == nullptr ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(text));
}

std::string_view View(const xmlChar* begin, const xmlChar* end) {
  return {reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin)};
}

enum class Collecting { kNothing, kHeaderName, kDescription };

// An internal general entity: the bytes it expands to (kDatEntityLimit + 1
// for more), counting those of the entities declared before it, and the line
// of its declaration.
struct DeclaredEntity {
  std::string value;
  size_t expansion = 0;
  int line = 0;
};

struct XmlReading {
  xmlParserCtxtPtr parser = nullptr;  // the document's (an entity's text has its own)
  DatBuilder builder;
  int depth = 0;
  bool in_header = false;
  bool in_game = false;
  bool root_seen = false;
  Collecting collecting = Collecting::kNothing;
  std::string text;
  std::vector<DatAttribute> rom_attributes;
  std::vector<std::string> qualified_keys;  // keys of attributes with a namespace prefix
  std::string failure;                   // what is wrong, once the parser has been stopped for it
  bool conversion_failed = false;        // a byte that is no character of the encoding
  uint64_t handed_on = 0;                // bytes of text the parser handed on
  uint64_t text_limit = kTextAllowance;  // what they may reach (as far as known)
  std::map<std::string, DeclaredEntity, std::less<>> entities;
  std::vector<std::map<std::string, DeclaredEntity, std::less<>>::iterator> declared;
  bool forward_references = false;  // an entity refers to one declared after it

  explicit XmlReading(const DatOrigin& origin) : builder(origin) {}

  int Line() const { return xmlSAX2GetLineNumber(parser); }
};

XmlReading& ReadingOf(void* context) {
  return *static_cast<XmlReading*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// Records what is wrong (the first failure counts) and stops the parser that
// called: `context` is the document's parser or that of an entity's text.
void Fail(void* context, XmlReading& reading, std::string detail, int line) {
  if (!reading.failure.empty()) return;
  reading.failure = std::move(detail) + OnLine(static_cast<uint64_t>(line));
  xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void Fail(void* context, XmlReading& reading, std::string detail) {
  Fail(context, reading, std::move(detail), reading.Line());
}

// Counts `size` bytes of text handed on; false (and the reading failed) past
// what the document's size allows.
bool HandOn(void* context, XmlReading& reading, size_t size) {
  reading.handed_on += size;
  if (reading.handed_on <= reading.text_limit) return true;
  // The limit grows with the document's bytes read, which are asked for only
  // when it is reached (and where the parser stands, not where its reads
  // stopped: the same document gives the same result however it is cut).
  const long read = xmlByteConsumed(reading.parser);
  reading.text_limit =
      kTextAllowance + kTextAmplification * static_cast<uint64_t>(std::max(read, 0L));
  if (reading.handed_on <= reading.text_limit) return true;
  Fail(context, reading,
       "the document's entities expand to more than " + std::to_string(kTextAmplification) +
           " times its own size");
  return false;
}

std::string ElementName(const xmlChar* prefix, const xmlChar* local_name) {
  if (prefix == nullptr) return std::string(View(local_name));
  return std::string(View(prefix)) + ":" + std::string(View(local_name));
}

std::string_view LongEntity(const XmlReading& reading);

void StartElement(void* context, const xmlChar* local_name, const xmlChar* prefix, const xmlChar*,
                  int, const xmlChar**, int attribute_count, int, const xmlChar** attributes) {
  XmlReading& reading = ReadingOf(context);
  if (!reading.failure.empty()) return;
  if (!reading.root_seen) {
    reading.root_seen = true;
    if (reading.forward_references) {
      const std::string_view name = LongEntity(reading);
      if (!name.empty()) {
        Fail(context, reading,
             "the entity " + std::string(name) + " expands to more than " +
                 std::to_string(kDatEntityLimit) + " bytes",
             reading.entities.find(name)->second.line);
        return;
      }
    }
  }
  size_t attribute_bytes = 0;
  for (int i = 0; i < attribute_count; ++i) {
    attribute_bytes += static_cast<size_t>(attributes[5 * i + 4] - attributes[5 * i + 3]);
  }
  if (!HandOn(context, reading, attribute_bytes)) return;
  // attributes: local name, prefix, namespace, value begin, value end
  auto key_of = [&](int i) -> std::string_view {
    if (attributes[5 * i + 1] == nullptr) return View(attributes[5 * i]);
    reading.qualified_keys.push_back(ElementName(attributes[5 * i + 1], attributes[5 * i]));
    return reading.qualified_keys.back();
  };
  const std::string_view element =
      prefix == nullptr ? View(local_name) : std::string_view();  // a prefixed name is no DAT's
  ++reading.depth;
  if (reading.depth == 1) {
    if (element != "datafile" && element != "mame") {
      Fail(context, reading,
           "the document is a <" + ElementName(prefix, local_name) + ">, not a <datafile>");
    }
  } else if (reading.depth == 2) {
    if (element == "header") {
      reading.in_header = true;
    } else if (element == "game" || element == "machine") {
      reading.in_game = true;
      reading.builder.StartGame();
      for (int i = 0; i < attribute_count; ++i) {
        if (attributes[5 * i + 1] == nullptr && View(attributes[5 * i]) == "name") {
          reading.builder.SetGameName(View(attributes[5 * i + 3], attributes[5 * i + 4]));
          break;
        }
      }
    }
  } else if (reading.depth == 3) {
    if (reading.in_header && element == "name") {
      reading.collecting = Collecting::kHeaderName;
    } else if (reading.in_game && element == "description") {
      reading.collecting = Collecting::kDescription;
    } else if (reading.in_game && element == "rom") {
      reading.rom_attributes.clear();
      reading.qualified_keys.clear();
      reading.qualified_keys.reserve(static_cast<size_t>(attribute_count));
      for (int i = 0; i < attribute_count; ++i) {
        reading.rom_attributes.push_back(
            {key_of(i), View(attributes[5 * i + 3], attributes[5 * i + 4])});
      }
      std::string wrong = reading.builder.AddRom(reading.rom_attributes);
      if (!wrong.empty()) Fail(context, reading, std::move(wrong));
    }
    reading.text.clear();
  }
}

void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  XmlReading& reading = ReadingOf(context);
  if (!reading.failure.empty()) return;
  if (reading.depth == 3) {
    if (reading.collecting == Collecting::kHeaderName) reading.builder.SetHeaderName(reading.text);
    if (reading.collecting == Collecting::kDescription) {
      reading.builder.SetGameDescription(reading.text);
    }
    reading.collecting = Collecting::kNothing;
  } else if (reading.depth == 2) {
    if (reading.in_game) {
      std::string wrong = reading.builder.FinishGame();
      if (!wrong.empty()) Fail(context, reading, std::move(wrong));
    }
    reading.in_header = false;
    reading.in_game = false;
  }
  --reading.depth;
}

void Characters(void* context, const xmlChar* text, int length) {
  XmlReading& reading = ReadingOf(context);
  if (!reading.failure.empty() || !HandOn(context, reading, static_cast<size_t>(length))) return;
  if (reading.collecting != Collecting::kNothing) {
    reading.text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  }
}

void RefuseExternal(void* context, XmlReading& reading, const xmlChar* name,
                    const xmlChar* system_id) {
  Fail(context, reading,
       "the document declares the external entity " + std::string(View(name)) + " (SYSTEM \"" +
           std::string(View(system_id)) + "\"), and nothing outside the file is ever read");
}

// The bytes that `value` expands to (kDatEntityLimit + 1 for more): its own,
// and those of the entities it refers to, each as `expansion` counts it (0
// for an entity not declared, or predefined).
template <typename Expansion>
size_t ExpansionOf(std::string_view value, Expansion expansion) {
  constexpr size_t kTooMuch = kDatEntityLimit + 1;
  size_t total = value.size();
  for (size_t at = value.find('&'); at != std::string_view::npos && total < kTooMuch;
       at = value.find('&', at + 1)) {
    const size_t end = value.find(';', at);
    if (end == std::string_view::npos) break;
    total += expansion(value.substr(at + 1, end - at - 1));
  }
  return std::min(total, kTooMuch);
}

// The first entity, in the order of declaration, that expands to more than
// kDatEntityLimit bytes once every entity is declared; empty when none.
std::string_view LongEntity(const XmlReading& reading) {
  std::map<std::string_view, size_t> known;  // counted, or being counted (0 so far)
  for (const auto& entity : reading.declared) {
    if (!known.contains(entity->first)) {
      // Depth first, without recursion: a chain of entities may be long.
      std::vector<std::string_view> counting{entity->first};
      known.emplace(entity->first, 0);
      while (!counting.empty()) {
        std::string_view next;  // an entity it refers to that is not counted yet
        const size_t total =
            ExpansionOf(reading.entities.find(counting.back())->second.value,
                        [&](std::string_view referred) -> size_t {
                          auto found = reading.entities.find(referred);
                          if (found == reading.entities.end()) return 0;
                          // One being counted is a loop, which the parser refuses.
                          if (auto seen = known.find(found->first); seen != known.end())
                            return seen->second;
                          if (next.empty()) next = found->first;
                          return 0;
                        });
        if (!next.empty() && total <= kDatEntityLimit) {
          known.emplace(next, 0);
          counting.push_back(next);
        } else {
          known[counting.back()] = total;
          counting.pop_back();
        }
      }
    }
    if (known[entity->first] > kDatEntityLimit) return entity->first;
  }
  return {};
}

void EntityDeclaration(void* context, const xmlChar* name, int type, const xmlChar* public_id,
                       const xmlChar* system_id, xmlChar* content) {
  XmlReading& reading = ReadingOf(context);
  if (!reading.failure.empty()) return;
  if (type == XML_EXTERNAL_GENERAL_PARSED_ENTITY || type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ||
      type == XML_EXTERNAL_PARAMETER_ENTITY || system_id != nullptr || content == nullptr) {
    RefuseExternal(context, reading, name, system_id);
    return;
  }
  const std::string_view value = View(content);
  if (value.size() > kDatEntityLimit) {
    Fail(context, reading,
         "the entity " + std::string(View(name)) + " expands to more than " +
             std::to_string(kDatEntityLimit) + " bytes");
    return;
  }
  if (type == XML_INTERNAL_GENERAL_ENTITY) {
    // Counted from the entities declared before it; one declared after it is
    // counted once every declaration has been read.
    const size_t expansion = ExpansionOf(value, [&](std::string_view referred) -> size_t {
      auto found = reading.entities.find(referred);
      if (found != reading.entities.end()) return found->second.expansion;
      if (xmlGetPredefinedEntity(reinterpret_cast<const xmlChar*>(std::string(referred).c_str())) ==
          nullptr) {
        reading.forward_references = true;
      }
      return 0;
    });
    if (expansion > kDatEntityLimit) {
      Fail(context, reading,
           "the entity " + std::string(View(name)) + " expands to more than " +
               std::to_string(kDatEntityLimit) + " bytes");
      return;
    }
    auto [entity, added] = reading.entities.try_emplace(std::string(View(name)));
    if (added) {  // the first declaration of an entity is the one that counts
      entity->second = DeclaredEntity{std::string(value), expansion, reading.Line()};
      reading.declared.push_back(entity);
    }
  }
  xmlSAX2EntityDecl(context, name, type, public_id, system_id, content);
}

void UnparsedEntityDeclaration(void* context, const xmlChar* name, const xmlChar*,
                               const xmlChar* system_id, const xmlChar*) {
  XmlReading& reading = ReadingOf(context);
  RefuseExternal(context, reading, name, system_id);
}

// The parser asks for an entity by its URL: refused (the loader refuses too).
xmlParserInputPtr ResolveEntity(void*, const xmlChar*, const xmlChar*) {
  refused_loads.fetch_add(1, std::memory_order_relaxed);
  return nullptr;
}

// An entity that the document does not declare, where its DOCTYPE names
// declarations in a file that is never read.
void UndeclaredReference(void* context, const xmlChar* name) {
  XmlReading& reading = ReadingOf(context);
  Fail(context, reading,
       "the entity &" + std::string(View(name)) +
           "; is not declared in the file, and nothing outside it is ever read");
}

// The wording of the parser's most common complaints; the others as it words
// them (their first line).
std::string ErrorText(const XmlReading& reading, const xmlError& error) {
  const std::string_view message = error.message != nullptr ? error.message : "";
  switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_TAG_NOT_FINISHED: return "no element found";
    // What the parser says of a document cut short, and of one that goes on
    // after its end.
    case XML_ERR_DOCUMENT_END:
      return reading.depth > 0 || !reading.root_seen ? "no element found"
                                                     : "junk after document element";
    case XML_ERR_TAG_NAME_MISMATCH: return "mismatched tag";
    case XML_ERR_UNDECLARED_ENTITY: return "undefined entity";
    case XML_ERR_ENTITY_LOOP:
      return "an entity refers to itself, or the document's entities expand too far";
    case XML_ERR_ATTRIBUTE_REDEFINED: return "duplicate attribute";
    case XML_ERR_UNSUPPORTED_ENCODING: return "unknown encoding";
    case XML_ERR_NAME_REQUIRED:
      if (message.starts_with("xmlParseEntityRef")) {
        return "a \"&\" is not followed by the name of an entity (a plain \"&\" is written "
               "\"&amp;\")";
      }
      break;
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
      if (message.starts_with("AttValue length too long")) {
        return "an attribute's value is longer than the parser allows";
      }
      break;
    case XML_ERR_INVALID_CHAR:
      if (message.starts_with("Input is not proper UTF-8")) {
        return "the text is not UTF-8, and the XML declaration names no other encoding";
      }
      break;
    default: break;
  }
  std::string text(message.substr(0, message.find('\n')));
  if (text.starts_with("xmlParse") && text.find(": ") != std::string::npos) {
    text.erase(0, text.find(": ") + 2);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '!')) text.pop_back();
  if (text.empty()) return "the XML is not well-formed";
  // "Comment not terminated", but "AttValue length too long".
  const std::string_view word = std::string_view(text).substr(0, text.find(' '));
  if (word[0] >= 'A' && word[0] <= 'Z' &&
      std::none_of(word.begin() + 1, word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

// Errors of the parser (of the document or of an entity's text): the first
// fatal one is what is wrong, on the document's line. An external entity
// whose URI the parser cannot read is not declared at all: refused as the
// others are.
void ParserError(void* context, xmlErrorPtr error) {
  if (error == nullptr || context == nullptr) return;
  XmlReading& reading = ReadingOf(context);
  if (!reading.failure.empty()) return;
  const int line = error->ctxt == reading.parser && error->line > 0 ? error->line : reading.Line();
  if (error->code == XML_ERR_INVALID_URI || error->code == XML_ERR_URI_FRAGMENT) {
    reading.failure = "the document declares an external entity" +
                      (error->str1 != nullptr ? " (SYSTEM \"" + std::string(error->str1) + "\")"
                                              : std::string()) +
                      ", and nothing outside the file is ever read" +
                      OnLine(static_cast<uint64_t>(line));
    return;
  }
  if (error->level != XML_ERR_FATAL) return;
  reading.failure = ErrorText(reading, *error) + OnLine(static_cast<uint64_t>(line));
}

xmlSAXHandler DatHandler() {
  xmlSAXHandler handler;
  xmlSAXVersion(&handler, 2);  // the defaults keep the DTD's entities, and nothing else
  handler.startElementNs = StartElement;
  handler.endElementNs = EndElement;
  handler.startElement = nullptr;
  handler.endElement = nullptr;
  handler.characters = Characters;
  handler.ignorableWhitespace = Characters;
  handler.cdataBlock = Characters;
  handler.entityDecl = EntityDeclaration;
  handler.unparsedEntityDecl = UnparsedEntityDeclaration;
  handler.resolveEntity = ResolveEntity;
  handler.externalSubset = nullptr;  // never read
  handler.reference = UndeclaredReference;
  handler.comment = nullptr;
  handler.processingInstruction = nullptr;
  handler.warning = nullptr;
  handler.error = nullptr;
  handler.fatalError = nullptr;
  handler.serror = ParserError;
  return handler;
}

// Some of libxml2's complaints (of a character encoding, of a read) go to
// its generic error function, which prints them on standard error. The
// reader says what is wrong itself: they are dropped.
void DropComplaint(void*, const char*, ...) {}

// A byte that is no character of the document's encoding: libxml2 says so
// through the thread's error function, not the parser's, and then stops, or
// (in some places) goes on with the text after it. Either way the DAT is
// refused.
void ConversionError(void* context, xmlErrorPtr error) {
  if (error == nullptr || context == nullptr) return;
  XmlReading& reading = *static_cast<XmlReading*>(context);
  if (error->domain != XML_FROM_I18N || error->code != XML_I18N_CONV_FAILED) return;
  // (Not stopped from here: libxml2 goes on reading its input after this
  // call, which stopping would free. The reader stops it once the piece is
  // parsed, and names the line the parse reached, where it stopped at the
  // byte or past it: the conversion runs ahead of the parse.)
  if (reading.failure.empty()) reading.conversion_failed = true;
}

// The thread's two error functions, for what libxml2 says without a parser,
// while the reader reads (DropComplaint, ConversionError), and the ones
// before them again after.
class ReaderErrors {
 public:
  explicit ReaderErrors(XmlReading& reading)
      : generic_(xmlGenericError),
        generic_context_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structured_context_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, DropComplaint);
    xmlSetStructuredErrorFunc(&reading, ConversionError);
  }
  ~ReaderErrors() {
    xmlSetStructuredErrorFunc(structured_context_, structured_);
    xmlSetGenericErrorFunc(generic_context_, generic_);
  }
  ReaderErrors(const ReaderErrors&) = delete;
  ReaderErrors& operator=(const ReaderErrors&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* generic_context_;
  xmlStructuredErrorFunc structured_;
  void* structured_context_;
};

// What is wrong when the parser stopped without saying so (an error it
// only printed).
std::string Stopped(int status) {
  if (status == XML_ERR_INVALID_ENCODING) {
    return "the text holds bytes that are no characters of its encoding";
  }
  return "the XML is not well-formed";
}

struct ParserFree {
  void operator()(xmlParserCtxt* parser) const {
    if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
    xmlFreeParserCtxt(parser);
  }
};

}  // namespace

uint64_t RefusedXmlLoads() { return refused_loads.load(std::memory_order_relaxed); }

Result<DatFile> ReadXmlDat(DatSource& source, const DatOrigin& origin) {
  PrepareLibxml2();
  XmlReading reading(origin);
  const ReaderErrors errors(reading);
  xmlSAXHandler handler = DatHandler();
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(
      xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr));
  if (!parser) return DatReadFailure(origin.source, "out of memory");
  reading.builder.Expect(source.size());
  reading.parser = parser.get();
  parser->_private = &reading;
  // Entities are expanded; the network is never used; no DTD is loaded, no
  // XInclude followed (neither is asked for).
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NOENT | XML_PARSE_NONET);

  // The parser gives 0 while the document is well-formed so far; it may
  // also stop on an error that it only prints.
  int status = 0;
  auto parse = [&](const char* bytes, size_t size, bool last) {
    status = xmlParseChunk(parser.get(), bytes, static_cast<int>(size), last ? 1 : 0);
    if (reading.conversion_failed) {
      reading.failure = "the text holds bytes that are no characters of its encoding" +
                        OnLine(static_cast<uint64_t>(reading.Line()));
      return false;
    }
    return status == 0 && reading.failure.empty() && parser->wellFormed != 0;
  };
  bool parsed = true;
  for (std::string_view piece = source.Next(); parsed && !piece.empty(); piece = source.Next()) {
    while (parsed && !piece.empty()) {
      const size_t size = std::min(piece.size(), kParsePiece);
      parsed = parse(piece.data(), size, false);
      piece.remove_prefix(size);
    }
  }
  if (parsed && source.failed()) return DatReadFailure(origin.source, "the file could not be read");
  if (parsed) parsed = parse(nullptr, 0, true);
  if (!parsed) {
    if (reading.failure.empty()) reading.failure = Stopped(status) + OnLine(reading.Line());
    return DatReadFailure(origin.source, reading.failure);
  }
  return std::move(reading.builder).Finish();
}

}  // namespace vorn
