// Running out of memory on a worker thread ends the scan as it ends with one
// thread: the entries before the file are appended, std::bad_alloc reaches
// the walk's thread, and the workers end cleanly, every file they held
// closed. The workers' allocations of
// a long path fail here (operator new is replaced in this program), which a
// file in a folder nested deep enough makes them do.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "scan/archive_expansion.h"
#include "scan/examination_queue.h"
#include "scan/scan_options.h"
#include "scan/walk.h"
#include "tests/support/test_support.h"

namespace {

std::atomic<bool> fail_workers{false};
std::thread::id main_thread;
// Larger than the path of any file but the one nested deep, and than the
// entries of a worker's batch of small files; smaller than that path.
constexpr std::size_t kFailingSize = 3072;

void* Allocate(std::size_t size) {
  if (fail_workers.load() && size >= kFailingSize && std::this_thread::get_id() != main_thread) {
    throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace vorn {
namespace {

// Scans `directory` (with -r) on `threads` threads as vornscan's driver does,
// its screen output returned; `threw` tells whether std::bad_alloc ended it.
std::string Scan(const std::string& directory, int threads, bool& threw) {
  ScanSettings settings;
  ScanOutput output;
  ScanOptions options;
  options.include_patterns = {"*.*"};
  options.scan_directory = directory + "/";
  options.recursive = true;
  const ScratchFolders scratch;
  threw = false;
  testing::internal::CaptureStdout();
  try {
    ExaminationQueue queue(settings, options, output, threads);
    NameMatches matches;
    (void)WalkScanDirectory(queue, options, scratch, matches);
    queue.AppendQueued();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The descriptors this process holds open.
size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(WorkerFailure, OutOfMemoryOnAWorkerEndsTheScanAfterTheEntriesBeforeIt) {
  main_thread = std::this_thread::get_id();
  test::TempDir dir;
  const std::string large(100 * 1024, 'L');  // always handed to a worker
  for (char name = 'A'; name <= 'J'; ++name) {
    test::WriteFile(dir / (std::string(1, name) + ".BIN"), std::string(100, name));
  }
  test::WriteFile(dir / "K.BIN", large);
  std::string deep = dir.path();
  for (int level = 0; level < 13; ++level) deep += "/" + std::string(240, 'd');
  ASSERT_GT(deep.size(), kFailingSize);
  test::WriteFile(deep + "/X.BIN", large);
  test::WriteFile(deep + "/Y.BIN", std::string(100, 'Y'));

  bool threw = false;
  const std::string whole = Scan(dir.path(), 1, threw);
  ASSERT_FALSE(threw);
  const size_t failing = whole.find("X.BIN");
  ASSERT_NE(failing, std::string::npos);
  ASSERT_NE(whole.find("Y.BIN"), std::string::npos);

  const size_t descriptors_before = OpenDescriptors();
  fail_workers = true;
  const std::string ended = Scan(dir.path(), 4, threw);
  fail_workers = false;
  EXPECT_TRUE(threw);
  EXPECT_EQ(ended, whole.substr(0, failing));
  // The file whose examination threw is closed too.
  EXPECT_EQ(OpenDescriptors(), descriptors_before);

  // The workers ended cleanly: a scan after it starts them afresh.
  EXPECT_EQ(Scan(dir.path(), 4, threw), whole);
  EXPECT_FALSE(threw);
}

}  // namespace
}  // namespace vorn
