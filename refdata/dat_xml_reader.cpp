#include "refdata/dat_xml_reader.h"

// Debian's expat is built with DTD support, which brings the limits on entity
// expansion; its header declares them only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {
namespace {

// Past this many bytes of entity expansion in all, expat refuses a document
// whose expansions exceed this many times the document's own bytes.
constexpr unsigned long long kAmplificationThreshold = 1 << 20;
constexpr float kMaximumAmplification = 8.0f;
// Entities nested deeper than this are refused before they are expanded.
constexpr int kEntityNesting = 32;
// A piece handed to expat at once (its length is an int).
constexpr size_t kParsePiece = size_t{16} << 20;

enum class Collecting { kNothing, kHeaderName, kDescription };

struct XmlReading {
  XML_Parser parser = nullptr;
  DatBuilder builder;
  int depth = 0;
  bool in_header = false;
  bool in_game = false;
  Collecting collecting = Collecting::kNothing;
  std::string text;
  std::vector<DatAttribute> rom_attributes;
  std::string failure;  // what is wrong, once the parser has been stopped for it
  std::map<std::string, std::string, std::less<>> entities;  // internal general ones

  explicit XmlReading(const DatOrigin& origin) : builder(origin) {}
};

void Fail(XmlReading& reading, std::string detail) {
  if (!reading.failure.empty()) return;
  reading.failure = std::move(detail) + OnLine(XML_GetCurrentLineNumber(reading.parser));
  XML_StopParser(reading.parser, XML_FALSE);
}

const char* Attribute(const XML_Char** attributes, const char* key) {
  for (; attributes[0] != nullptr; attributes += 2) {
    if (std::strcmp(attributes[0], key) == 0) return attributes[1];
  }
  return nullptr;
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  XmlReading& reading = *static_cast<XmlReading*>(data);
  const std::string_view element = name;
  ++reading.depth;
  if (reading.depth == 1) {
    if (element != "datafile" && element != "mame") {
      Fail(reading, "the document is a <" + std::string(element) + ">, not a <datafile>");
    }
  } else if (reading.depth == 2) {
    if (element == "header") {
      reading.in_header = true;
    } else if (element == "game" || element == "machine") {
      reading.in_game = true;
      reading.builder.StartGame();
      const char* game_name = Attribute(attributes, "name");
      if (game_name != nullptr) reading.builder.SetGameName(game_name);
    }
  } else if (reading.depth == 3) {
    if (reading.in_header && element == "name") {
      reading.collecting = Collecting::kHeaderName;
    } else if (reading.in_game && element == "description") {
      reading.collecting = Collecting::kDescription;
    } else if (reading.in_game && element == "rom") {
      std::vector<DatAttribute> listed;
      for (; attributes[0] != nullptr; attributes += 2)
        listed.push_back({attributes[0], attributes[1]});
      std::string wrong = reading.builder.AddRom(listed);
      if (!wrong.empty()) Fail(reading, std::move(wrong));
    }
    reading.text.clear();
  }
}

void XMLCALL EndElement(void* data, const XML_Char*) {
  XmlReading& reading = *static_cast<XmlReading*>(data);
  if (reading.depth == 3) {
    if (reading.collecting == Collecting::kHeaderName) reading.builder.SetHeaderName(reading.text);
    if (reading.collecting == Collecting::kDescription) {
      reading.builder.SetGameDescription(reading.text);
    }
    reading.collecting = Collecting::kNothing;
  } else if (reading.depth == 2) {
    if (reading.in_game) {
      std::string wrong = reading.builder.FinishGame();
      if (!wrong.empty()) Fail(reading, std::move(wrong));
    }
    reading.in_header = false;
    reading.in_game = false;
  }
  --reading.depth;
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
  XmlReading& reading = *static_cast<XmlReading*>(data);
  if (reading.collecting != Collecting::kNothing) reading.text.append(text, length);
}

void XMLCALL EntityDeclaration(void* data, const XML_Char* name, int is_parameter_entity,
                               const XML_Char* value, int value_length, const XML_Char*,
                               const XML_Char* system_id, const XML_Char*, const XML_Char*) {
  XmlReading& reading = *static_cast<XmlReading*>(data);
  if (system_id != nullptr || value == nullptr) {
    Fail(reading, "the document declares the external entity " + std::string(name) + " (SYSTEM \"" +
                      std::string(system_id != nullptr ? system_id : "") +
                      "\"), and nothing outside the file is ever read");
    return;
  }
  if (static_cast<size_t>(value_length) > kDatEntityLimit) {
    Fail(reading, "the entity " + std::string(name) + " expands to more than " +
                      std::to_string(kDatEntityLimit) + " bytes");
    return;
  }
  if (!is_parameter_entity) reading.entities.emplace(name, std::string(value, value_length));
}

// The bytes that the entity `name` expands to, counting the entities its
// value refers to; more than kDatEntityLimit is reported as kDatEntityLimit + 1,
// and so is nesting deeper than kEntityNesting.
size_t Expansion(const XmlReading& reading, std::string_view name,
                 std::map<std::string, size_t, std::less<>>& known, int nesting) {
  constexpr size_t kTooMuch = kDatEntityLimit + 1;
  auto entity = reading.entities.find(name);
  if (entity == reading.entities.end()) return 0;  // predefined, or declared nowhere
  if (auto found = known.find(name); found != known.end()) return found->second;
  if (nesting > kEntityNesting) return kTooMuch;
  known.emplace(std::string(name), 0);  // a loop counts nothing more (expat refuses it)
  const std::string& value = entity->second;
  size_t total = value.size();
  for (size_t at = value.find('&'); at != std::string::npos && total < kTooMuch;
       at = value.find('&', at + 1)) {
    const size_t end = value.find(';', at);
    if (end == std::string::npos) break;
    total += Expansion(reading, std::string_view(value).substr(at + 1, end - at - 1), known,
                       nesting + 1);
  }
  total = std::min(total, kTooMuch);
  known[std::string(name)] = total;
  return total;
}

void XMLCALL EndDoctype(void* data) {
  XmlReading& reading = *static_cast<XmlReading*>(data);
  std::map<std::string, size_t, std::less<>> known;
  for (const auto& [name, value] : reading.entities) {
    if (Expansion(reading, name, known, 0) > kDatEntityLimit) {
      Fail(reading, "the entity " + name + " expands to more than " +
                        std::to_string(kDatEntityLimit) + " bytes");
      return;
    }
  }
}

// An entity whose declaration is in a file that is never read.
void XMLCALL SkippedEntity(void* data, const XML_Char* name, int is_parameter_entity) {
  XmlReading& reading = *static_cast<XmlReading*>(data);
  Fail(reading, std::string("the entity ") + (is_parameter_entity ? "%" : "&") + name +
                    "; is not declared in the file, and nothing outside it is ever read");
}

int XMLCALL ExternalEntity(XML_Parser parser, const XML_Char*, const XML_Char*,
                           const XML_Char* system_id, const XML_Char*) {
  XmlReading& reading = *static_cast<XmlReading*>(XML_GetUserData(parser));
  Fail(reading, "the document refers to the external entity \"" +
                    std::string(system_id != nullptr ? system_id : "") +
                    "\", and nothing outside the file is ever read");
  return XML_STATUS_ERROR;
}

struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

Result<DatFile> ReadXmlDat(DatSource& source, const DatOrigin& origin) {
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
  if (!parser) return DatReadFailure(origin.source, "out of memory");
  XmlReading reading(origin);
  reading.parser = parser.get();
  XML_SetUserData(reading.parser, &reading);
  XML_SetElementHandler(reading.parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(reading.parser, CharacterData);
  XML_SetEntityDeclHandler(reading.parser, EntityDeclaration);
  XML_SetEndDoctypeDeclHandler(reading.parser, EndDoctype);
  XML_SetSkippedEntityHandler(reading.parser, SkippedEntity);
  XML_SetExternalEntityRefHandler(reading.parser, ExternalEntity);
  XML_SetParamEntityParsing(reading.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(reading.parser, kAmplificationThreshold);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(reading.parser, kMaximumAmplification);

  bool parsed = true;
  for (std::string_view piece = source.Next(); parsed && !piece.empty(); piece = source.Next()) {
    while (parsed && !piece.empty()) {
      const size_t size = std::min(piece.size(), kParsePiece);
      parsed = XML_Parse(reading.parser, piece.data(), static_cast<int>(size), XML_FALSE) ==
               XML_STATUS_OK;
      piece.remove_prefix(size);
    }
  }
  if (parsed && source.failed()) return DatReadFailure(origin.source, "the file could not be read");
  if (parsed) parsed = XML_Parse(reading.parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
  if (!parsed) {
    if (!reading.failure.empty()) return DatReadFailure(origin.source, reading.failure);
    return DatReadFailure(origin.source,
                          std::string(XML_ErrorString(XML_GetErrorCode(reading.parser))) +
                              OnLine(XML_GetCurrentLineNumber(reading.parser)));
  }
  return std::move(reading.builder).Finish();
}

}  // namespace vorn
