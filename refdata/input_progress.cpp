/*
 * Builds a progress text and keeps it on the terminal from a background thread. The constructor
 * starts that thread only when the line is wanted and can be shown. Run redraws from the shared
 * counts until Stop sets stopping_, wakes it and joins it.
 */
#include "refdata/input_progress.h"

#include <chrono>
#include <cstdio>
#include <system_error>

namespace vorn {

namespace {

std::string Bytes(uint64_t bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  // The bound on unit leaves larger values in the last unit; 1536 bytes end as 1.5 with unit 1,
  // "1.5 KiB".
  while (value >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace

std::string InputProgressText(std::string_view program, std::string_view what, uint64_t entries,
                              uint64_t bytes, uint64_t total) {
  // A total of 0 gives 100 instead of a division by zero.
  const uint64_t percent = total == 0 ? 100 : bytes >= total ? 100 : bytes * 100 / total;
  char counts[64];
  std::snprintf(counts, sizeof counts, ": %llu ", static_cast<unsigned long long>(entries));
  std::string text(program);
  text += counts;
  text += what;
  text += " read, " + std::to_string(percent) + "% of " + Bytes(total);
  return text;
}

InputProgressLine::InputProgressLine(std::string_view program, std::string_view what,
                                     uint64_t total, bool wanted, bool standard_output_idle)
    : program_(program), what_(what), total_(total) {
  if (!wanted || total <= kProgressInputSize) return;
  line_.TurnOn(true, standard_output_idle);
  if (!line_.on()) return;
  try {
    thread_ = std::thread([this] { Run(); });
    // Set only once the thread runs, so progress() stays null if starting it throws.
    on_ = true;
  } catch (const std::system_error&) {
    // No thread: no line, and the run goes on.
  }
}

void InputProgressLine::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    line_.Draw(InputProgressText(program_, what_, counts_.entries.load(std::memory_order_relaxed),
                                 counts_.bytes.load(std::memory_order_relaxed), total_));
    // Waiting releases the mutex, which lets Stop set stopping_; its notification ends the wait
    // early.
    wake_.wait_for(lock, std::chrono::milliseconds(100));
  }
  line_.Clear();
}

void InputProgressLine::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  on_ = false;
}

}  // namespace vorn
