// One line of progress kept on standard error's terminal while a program
// works: drawn over itself at most ten times a second, cut to the terminal's
// width, a control byte shown as "?", and cleared before anything else is
// printed and at the end, so that nothing of it stays on the screen. It is
// only ever on when standard error is a terminal that standard output does
// not share (StatusLineFits in platform/terminal.h): never in a file.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vorn {

// The bytes that draw `text` over the line: a carriage return, `text` cut to
// fit `width` columns less one (between UTF-8 characters, each counted one
// column), every byte below 0x20 and 0x7F as "?", then the erasure of the
// rest of the line (ESC "[K").
std::string StatusLineBytes(std::string_view text, int width);

// The bytes that erase the line: a carriage return and ESC "[K".
inline constexpr std::string_view kStatusLineErase = "\r\x1b[K";

class StatusLine {
 public:
  // Off until turned on.
  StatusLine() = default;
  ~StatusLine() { Clear(); }
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // On when `wanted` and standard error is a terminal of its own (or any
  // terminal, with `standard_output_idle`: StatusLineFits).
  void TurnOn(bool wanted, bool standard_output_idle = false);
  bool on() const { return on_; }

  // True when the line is on and a tenth of a second has passed since it was
  // last drawn (or cleared after a drawing): the caller makes the text only
  // then.
  bool Due() const;

  // Draws `text` when the line is on.
  void Draw(std::string_view text);

  // Erases the line when it is shown; the next Draw shows it again.
  void Clear();

 private:
  bool on_ = false;
  bool shown_ = false;
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace vorn
