#include "platform/status_line.h"

#include "platform/terminal.h"

namespace vorn {

namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string StatusLineBytes(std::string_view text, int width) {
  std::string bytes = "\r";
  // The last column stays free: a line that fills it would wrap on some
  // terminals, and the next carriage return would not reach its start.
  int columns = width > 1 ? width - 1 : 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsContinuationByte(byte)) {
      if (columns == 0) break;
      --columns;
    }
    bytes += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  bytes += "\x1b[K";
  return bytes;
}

void StatusLine::TurnOn(bool wanted, bool standard_output_idle) {
  on_ = wanted && StatusLineFits(standard_output_idle);
}

bool StatusLine::Due() const {
  return on_ && std::chrono::steady_clock::now() - drawn_ >= kRedrawInterval;
}

void StatusLine::Draw(std::string_view text) {
  if (!on_) return;
  WriteStandardError(StatusLineBytes(text, StatusLineWidth()));
  shown_ = true;
  drawn_ = std::chrono::steady_clock::now();
}

void StatusLine::Clear() {
  if (!shown_) return;
  WriteStandardError(kStatusLineErase);
  shown_ = false;
}

}  // namespace vorn
