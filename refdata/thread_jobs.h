// Jobs run at the same time, one thread each, for the companion programs'
// reading and sorting of large listings.
#pragma once

#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace vorn {

// The most threads the companions use, as many as the scan's default.
inline constexpr int kMaximumJobThreads = 16;

// How many threads to give a task of `size` bytes: one per processor of the
// process (at most kMaximumJobThreads), but none for less than `bytes_per_thread`
// of work, so that a small task, for which starting threads would cost more
// than they bring, runs on the calling thread alone. At least 1.
int JobThreads(uint64_t size, uint64_t bytes_per_thread);

// Runs job(0), ..., job(count - 1) at the same time: job(0) on the calling
// thread, every other one on a thread of its own; returns when all have ended.
// A job for which no thread can be had runs on the calling thread after
// job(0), so a job may not wait for another. When jobs throw, the exception of
// the first of them (in index order) is thrown again once all have ended.
template <typename Job>
void RunJobs(int count, const Job& job) {
  if (count <= 1) {
    if (count == 1) job(0);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
  std::vector<char> on_thread(static_cast<std::size_t>(count), 0);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(count) - 1);
  auto run = [&](int index) {
    try {
      job(index);
    } catch (...) {
      failures[static_cast<std::size_t>(index)] = std::current_exception();
    }
  };
  for (int index = 1; index < count; ++index) {
    try {
      threads.emplace_back(run, index);
      on_thread[static_cast<std::size_t>(index)] = 1;
    } catch (const std::system_error&) {
      // No thread to be had: the job runs below.
    }
  }
  run(0);
  for (int index = 1; index < count; ++index) {
    if (!on_thread[static_cast<std::size_t>(index)]) run(index);
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace vorn
