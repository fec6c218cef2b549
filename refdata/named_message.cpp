/*
 * Fills names into message formats, and turns the outcome of a run into printed text and an exit
 * status. Both NamedMessage forms work through Fill, which shares the position `at` between calls.
 */
#include "refdata/named_message.h"

#include <cstdio>

#include "refdata/text_clean.h"

namespace vorn {
namespace {

// Puts `name` in the place of the first "%s" of `format` from `at` on.
void Fill(std::string& text, std::size_t& at, std::string_view name) {
  at = text.find("%s", at);
  if (at == std::string::npos) return;
  const std::string shown = MessageText(name);
  text.replace(at, 2, shown);
  // Moves past the name put in, so that a "%s" inside the first name is not taken for the second
  // one's place.
  at += shown.size();
}

}  // namespace

std::string NamedMessage(std::string_view format, std::string_view name) {
  std::string text(format);
  std::size_t at = 0;
  Fill(text, at, name);
  return text;
}

std::string NamedMessage(std::string_view format, std::string_view name, std::string_view other) {
  std::string text(format);
  std::size_t at = 0;
  Fill(text, at, name);
  if (at != std::string::npos) Fill(text, at, other);
  return text;
}

Status NamedFailure(std::string_view format, std::string_view name) {
  return Status::Failure(NamedMessage(format, name));
}

int ExitStatusAfter(const Status& run) {
  if (run.ok()) return 0;
  // Written by its length, not as a format, since a message may hold "%".
  std::fwrite(run.message().data(), 1, run.message().size(), stdout);
  return 1;
}

}  // namespace vorn
