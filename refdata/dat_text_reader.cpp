#include "refdata/dat_text_reader.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refdata/text_clean.h"

namespace vorn {
namespace {

enum class Token { kEnd, kOpen, kClose, kText, kFailed };

// The tokens of the text, one by one: "(", ")", or a bare or quoted text.
class Tokens {
 public:
  explicit Tokens(DatSource& source) : source_(source) {}

  // The next token; its text (for kText) in `text`, and the line it began on.
  Token Next(std::string& text) {
    int c = Run(nullptr, IsSpace);
    token_line_ = line_;
    if (c < 0) return failure_.empty() ? Token::kEnd : Token::kFailed;
    if (c == '(' || c == ')') {
      ++at_;
      return c == '(' ? Token::kOpen : Token::kClose;
    }
    text.clear();
    if (c == '"') return Quoted(text);
    Run(&text, [](char b) { return !IsSpace(b) && b != '(' && b != ')' && b != '"' && b != '\0'; });
    return failure_.empty() ? Token::kText : Token::kFailed;
  }

  uint64_t token_line() const { return token_line_; }
  const std::string& failure() const { return failure_; }
  bool failed() const { return !failure_.empty(); }

  // Records what is wrong (the first failure counts).
  void Fail(std::string detail) {
    if (failure_.empty()) failure_ = std::move(detail);
  }

 private:
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  }

  // Moves on to the next piece when the current one is used up. False at the
  // end of the bytes (or after a failure).
  bool Refill() {
    while (at_ == piece_.size()) {
      if (ended_ || !failure_.empty()) return false;
      piece_ = source_.Next();
      at_ = 0;
      if (piece_.empty()) {
        ended_ = true;
        if (source_.failed()) Fail("the file could not be read");
        return false;
      }
      if (first_piece_) SkipByteOrderMark();
    }
    return true;
  }

  // A UTF-8 byte order mark before the first token is dropped, even when the
  // first piece holds only part of it.
  void SkipByteOrderMark() {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    first_piece_ = false;
    if (piece_.size() < kMark.size()) {
      start_.assign(piece_);
      for (std::string_view more;
           start_.size() < kMark.size() && !(more = source_.Next()).empty();) {
        start_.append(more);
      }
      piece_ = start_;
    }
    if (piece_.starts_with(kMark)) at_ = kMark.size();
  }

  // Passes over the bytes for which `keep` holds (appending them to `text`
  // when there is one), piece after piece, counting lines. The byte that
  // ends the run, left in place; -1 at the end of the bytes or on a failure
  // (a NUL byte fails: `keep` must not hold for it).
  template <typename Keep>
  int Run(std::string* text, Keep keep) {
    for (;;) {
      if (!Refill()) return -1;
      const char* bytes = piece_.data();
      const size_t start = at_;
      while (at_ < piece_.size() && keep(bytes[at_])) {
        if (bytes[at_] == '\n') ++line_;
        ++at_;
      }
      if (text != nullptr) text->append(bytes + start, at_ - start);
      if (at_ == piece_.size()) continue;
      if (bytes[at_] == '\0') {
        Fail("the file holds a NUL byte" + OnLine(line_) + ", so it is no text");
        return -1;
      }
      return static_cast<unsigned char>(bytes[at_]);
    }
  }

  Token Quoted(std::string& text) {
    ++at_;  // the opening quote
    for (;;) {
      int c = Run(&text, [](char b) { return b != '"' && b != '\\' && b != '\n' && b != '\0'; });
      if (c < 0) {
        if (failure_.empty())
          Fail("the file ends inside the quoted text begun" + OnLine(token_line_));
        return Token::kFailed;
      }
      if (c == '\n') {
        Fail("the quoted text begun" + OnLine(token_line_) + " is not closed on its line");
        return Token::kFailed;
      }
      ++at_;
      if (c == '"') return Token::kText;
      // A backslash: before a quote or a backslash it stands for that.
      if (Refill() && (piece_[at_] == '"' || piece_[at_] == '\\')) {
        c = piece_[at_];
        ++at_;
      }
      text += static_cast<char>(c);
    }
  }

  DatSource& source_;
  std::string_view piece_;
  std::string start_;  // the first pieces, joined when the first is too short for a mark
  size_t at_ = 0;
  bool first_piece_ = true;
  bool ended_ = false;
  uint64_t line_ = 1;
  uint64_t token_line_ = 1;
  std::string failure_;
};

// The text of a block's key and value as they are read; kept from block to
// block, so that reading one allocates nothing.
struct ItemText {
  std::string key;
  std::string value;
};

// The reading of a text DAT: its tokens, the DAT being built, and what its
// blocks are read into.
struct TextReading {
  Tokens tokens;
  DatBuilder builder;
  ItemText block_items;  // of the header and the games
  ItemText rom_items;
  std::string skipped;            // a token of a skipped block
  std::string comment;            // a game's comment, its name when it has none
  std::string rom_text;           // a rom's keys and values, one after the other
  std::vector<size_t> rom_sizes;  // the size of each of them
  std::vector<DatAttribute> rom_attributes;

  TextReading(DatSource& source, const DatOrigin& origin) : tokens(source), builder(origin) {}
};

// Reads the items of a block whose "(" has been read, up to its ")", into
// `items`: pairs of a key and its value go to `pair` (a key that stands alone
// just before the ")" with an empty value), and a key followed by "(" to
// `block`, which reads that block to its end. False on a failure, recorded in
// `tokens`.
template <typename Pair, typename Block>
bool ReadItems(Tokens& tokens, ItemText& items, const std::string& block_name, uint64_t block_line,
               Pair pair, Block block) {
  std::string& key = items.key;
  std::string& value = items.value;
  auto ended_inside = [&] {
    tokens.Fail("the file ends inside the " + block_name + " block begun" + OnLine(block_line));
    return false;
  };
  for (;;) {
    switch (tokens.Next(key)) {
      case Token::kFailed: return false;
      case Token::kEnd: return ended_inside();
      case Token::kClose: return true;
      case Token::kOpen:
        tokens.Fail("a \"(\" stands where a key should" + OnLine(tokens.token_line()));
        return false;
      case Token::kText: break;
    }
    const uint64_t key_line = tokens.token_line();
    switch (tokens.Next(value)) {
      case Token::kFailed: return false;
      case Token::kEnd: return ended_inside();
      case Token::kOpen:
        if (!block(key, key_line)) return false;
        break;
      case Token::kClose: pair(key, std::string_view()); return true;
      case Token::kText: pair(key, std::string_view(value)); break;
    }
  }
}

// Reads a block whose "(" has been read, up to its ")", and drops it. Blocks
// nest to any depth: they are counted, not followed by calls.
bool SkipBlock(TextReading& reading, const std::string& name, uint64_t line) {
  for (uint64_t depth = 1; depth > 0;) {
    switch (reading.tokens.Next(reading.skipped)) {
      case Token::kFailed: return false;
      case Token::kEnd:
        reading.tokens.Fail("the file ends inside the " + name + " block begun" + OnLine(line));
        return false;
      case Token::kOpen: ++depth; break;
      case Token::kClose: --depth; break;
      case Token::kText: break;
    }
  }
  return true;
}

bool ReadHeader(TextReading& reading, const std::string& name, uint64_t line) {
  return ReadItems(
      reading.tokens, reading.block_items, name, line,
      [&](std::string_view key, std::string_view value) {
        if (EqualsIgnoringCase(key, "name")) reading.builder.SetHeaderName(value);
      },
      [&](const std::string& key, uint64_t key_line) { return SkipBlock(reading, key, key_line); });
}

bool ReadRom(TextReading& reading, const std::string& name, uint64_t line) {
  reading.rom_text.clear();
  reading.rom_sizes.clear();
  if (!ReadItems(
          reading.tokens, reading.rom_items, name, line,
          [&](std::string_view key, std::string_view value) {
            reading.rom_text.append(key).append(value);
            reading.rom_sizes.push_back(key.size());
            reading.rom_sizes.push_back(value.size());
          },
          [&](const std::string& key, uint64_t key_line) {
            return SkipBlock(reading, key, key_line);
          })) {
    return false;
  }
  reading.rom_attributes.clear();
  std::string_view rest = reading.rom_text;
  for (size_t i = 0; i < reading.rom_sizes.size(); i += 2) {
    const std::string_view key = rest.substr(0, reading.rom_sizes[i]);
    rest.remove_prefix(key.size());
    const std::string_view value = rest.substr(0, reading.rom_sizes[i + 1]);
    rest.remove_prefix(value.size());
    reading.rom_attributes.push_back({key, value});
  }
  std::string wrong = reading.builder.AddRom(reading.rom_attributes);
  if (wrong.empty()) return true;
  reading.tokens.Fail(wrong + OnLine(line));
  return false;
}

bool ReadGame(TextReading& reading, const std::string& name, uint64_t line) {
  DatBuilder& builder = reading.builder;
  builder.StartGame();
  std::string& comment = reading.comment;
  bool has_comment = false;
  if (!ReadItems(
          reading.tokens, reading.block_items, name, line,
          [&](std::string_view key, std::string_view value) {
            if (EqualsIgnoringCase(key, "name")) {
              builder.SetGameName(value);
            } else if (EqualsIgnoringCase(key, "description")) {
              builder.SetGameDescription(value);
            } else if (EqualsIgnoringCase(key, "comment") && !has_comment) {
              comment.assign(value);
              has_comment = true;
            }
          },
          [&](const std::string& key, uint64_t key_line) {
            if (EqualsIgnoringCase(key, "rom")) return ReadRom(reading, key, key_line);
            return SkipBlock(reading, key, key_line);
          })) {
    return false;
  }
  if (!builder.GameHasName() && has_comment) builder.SetGameName(comment);
  std::string wrong = builder.FinishGame();
  if (wrong.empty()) return true;
  reading.tokens.Fail(wrong + " (the " + name + " block begun" + OnLine(line) + ")");
  return false;
}

bool IsGameBlock(std::string_view name) {
  return EqualsIgnoringCase(name, "game") || EqualsIgnoringCase(name, "machine") ||
         EqualsIgnoringCase(name, "resource");
}

bool IsHeaderBlock(std::string_view name) {
  return EqualsIgnoringCase(name, "clrmamepro") || EqualsIgnoringCase(name, "emulator");
}

}  // namespace

Result<DatFile> ReadTextDat(DatSource& source, const DatOrigin& origin) {
  TextReading reading(source, origin);
  Tokens& tokens = reading.tokens;
  reading.builder.Expect(source.size());
  std::string name, after;
  bool any_block = false;
  for (bool going_on = true; going_on;) {
    switch (tokens.Next(name)) {
      case Token::kFailed: going_on = false; continue;
      case Token::kEnd: going_on = false; continue;
      case Token::kOpen:
        tokens.Fail("a \"(\" stands where a block's name should" + OnLine(tokens.token_line()));
        going_on = false;
        continue;
      case Token::kClose:
        tokens.Fail("a \")\"" + OnLine(tokens.token_line()) + " closes no block");
        going_on = false;
        continue;
      case Token::kText: break;
    }
    const uint64_t line = tokens.token_line();
    const Token next = tokens.Next(after);
    if (next != Token::kOpen) {
      if (next != Token::kFailed) {
        tokens.Fail("\"" + name + "\"" + OnLine(line) +
                    " is not followed by \"(\" as a block such as game ( ... ) begins");
      }
      break;
    }
    any_block = true;
    if (IsHeaderBlock(name)) {
      going_on = ReadHeader(reading, name, line);
    } else if (IsGameBlock(name)) {
      going_on = ReadGame(reading, name, line);
    } else {
      going_on = SkipBlock(reading, name, line);
    }
  }
  if (tokens.failed()) return DatReadFailure(origin.source, tokens.failure());
  if (!any_block)
    return DatReadFailure(origin.source, "the file holds no block such as game ( ... )");
  return std::move(reading.builder).Finish();
}

}  // namespace vorn
