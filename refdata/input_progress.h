// The progress line of vornsift, vornkeep and vorndiff while they read an
// input larger than 64 MiB: "vornsift: 1234567 entries read, 45% of
// 1.2 GiB", kept on standard error's terminal (platform/status_line.h) by a
// thread of its own, redrawn ten times a second from the counts that the
// readers add to progress(), and cleared when it stops. Off, with no thread,
// for a smaller input, with -quiet, and when standard error is no terminal of
// its own (or any terminal, when the program prints nothing to standard
// output while it reads).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/status_line.h"
#include "refdata/read_progress.h"

namespace vorn {

// Inputs up to this size are read too quickly for a progress line.
inline constexpr uint64_t kProgressInputSize = uint64_t{64} << 20;

// "vornsift: 1234567 entries read, 45% of 1.2 GiB": `what` ("entries",
// "records") read of `total` bytes, the share never above 100%.
std::string InputProgressText(std::string_view program, std::string_view what, uint64_t entries,
                              uint64_t bytes, uint64_t total);

class InputProgressLine {
 public:
  // On when `wanted`, `total` (the input's bytes) is larger than
  // kProgressInputSize, and the line fits the terminal (StatusLineFits with
  // `standard_output_idle`).
  InputProgressLine(std::string_view program, std::string_view what, uint64_t total, bool wanted,
                    bool standard_output_idle);
  ~InputProgressLine() { Stop(); }
  InputProgressLine(const InputProgressLine&) = delete;
  InputProgressLine& operator=(const InputProgressLine&) = delete;

  // Where the readers count; null when the line is off, so that they count
  // nothing.
  ReadProgress* progress() { return on_ ? &counts_ : nullptr; }

  // Ends the thread and erases the line: before anything else is printed.
  void Stop();

 private:
  void Run();

  const std::string program_;
  const std::string what_;
  const uint64_t total_;
  bool on_ = false;
  ReadProgress counts_;
  StatusLine line_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vorn
