// A companion program stopped by a signal while it writes a large output
// leaves the target as it was and no file beside it. Each run reads an input
// from a FIFO, so that it is caught in the middle of its output: the test
// feeds part of the input, waits until the new file beside the target has
// taken some of the output, and sends the signal while the program waits for
// the rest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::string kOldText = "the old output\r\n";
const std::string kOldDatabase = test::DatabaseFile({{7, 12, "THE OLD OUTPUT"}});

// Starts `program` in `folder` with `arguments`, its standard output into
// the file `screen`.
test::Child Start(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, const std::string& screen) {
  test::ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.directory = folder;
  launch.output = test::ToFile(screen);
  launch.errors = test::Inherited();
  return test::StartChild(launch);
}

// Writes `bytes` into the FIFO `path` once a reader opens it, and keeps it
// open until the feed goes.
struct FifoFeed {
  FifoFeed(const std::string& path, std::string bytes) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    writer = std::thread([this, path, bytes = std::move(bytes)] {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      for (size_t at = 0; at < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (wrote <= 0) break;  // the reader is gone
        at += static_cast<size_t>(wrote);
      }
      released.get_future().wait();
      ::close(fd);
    });
  }
  ~FifoFeed() {
    released.set_value();
    writer.join();
  }
  std::promise<void> released;
  std::thread writer;
};

// The size of the hidden new file that `folder` holds beside a target, -1
// while there is none.
long long NewFileSize(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string()[0] == '.' && entry.is_regular_file()) {
      return static_cast<long long>(entry.file_size());
    }
  }
  return -1;
}

std::vector<std::string> HiddenNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().string());
  }
  return names;
}

struct Case {
  const char* what;
  const char* program;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> fifos;  // name, what is fed into it
  int signal_number;
  std::string target = "out.txt";
  std::string old_bytes = kOldText;
};

// Database records that no collection of the fixture holds, sorted.
std::string ManyRecords(uint32_t first, int count) {
  std::vector<test::DatabaseEntry> entries;
  for (int i = 0; i < count; ++i) {
    entries.push_back({first + static_cast<uint32_t>(i) * 2, 12, "GAME " + std::to_string(i)});
  }
  return test::DatabaseFile(entries);
}

std::string ManyEntries(const std::string& title, int count) {
  std::string listing;
  for (int i = 0; i < count; ++i) {
    listing += test::Entry("SNES", title + " " + std::to_string(100000 + i), 1000 + i);
  }
  return listing;
}

TEST(StoppedOutputs, ASignalInTheMiddleOfTheOutputLeavesTheTargetAsItWas) {
  std::signal(SIGPIPE, SIG_IGN);  // a feed whose reader ended
  // The inputs are read in large blocks: each feed is several blocks long.
  const std::vector<Case> cases = {
      {"vornsift -join",
       VORNSIFT_PROGRAM,
       {"-join", "a.fifo", "b.fifo", "out.txt"},
       {{"a.fifo", ManyEntries("A", 5000)}, {"b.fifo", ManyEntries("B", 5000)}},
       SIGTERM},
      {"vornkeep -join",
       VORNKEEP_PROGRAM,
       {"-join", "a.fifo", "b.fifo", "out.db"},
       {{"a.fifo", ManyRecords(1, 20000)}, {"b.fifo", ManyRecords(2, 20000)}},
       SIGINT,
       "out.db",
       kOldDatabase},
      {"vornkeep -show",
       VORNKEEP_PROGRAM,
       {"-show=0", "a.fifo", "out.txt"},
       {{"a.fifo", ManyRecords(1, 20000)}},
       SIGHUP},
      {"vorndiff -dbfile=",
       VORNDIFF_PROGRAM,
       {"-dbfile=a.fifo", "c.cmp", "out.txt"},
       {{"a.fifo", ManyRecords(1, 3000)}},
       SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / c.target, c.old_bytes);
    WriteFile(dir / "c.txt", "");
    WriteFile(dir / "c.cmp", test::ComparisonFile("c.txt", {}));
    std::vector<std::unique_ptr<FifoFeed>> feeds;
    for (const auto& [name, bytes] : c.fifos) {
      feeds.push_back(std::make_unique<FifoFeed>(dir / name, bytes));
    }
    TempDir elsewhere;
    test::Child child = Start(c.program, c.arguments, dir.path(), elsewhere / "screen.txt");
    EXPECT_TRUE(
        test::WaitUntil([&] { return NewFileSize(dir.path()) > 0; }, std::chrono::seconds(30)))
        << "the output never began: " << ReadFile(elsewhere / "screen.txt");
    ::kill(child.pid(), c.signal_number);
    EXPECT_TRUE(test::KilledBy(child.Wait().wait_status, c.signal_number));
    feeds.clear();
    EXPECT_EQ(ReadFile(dir / c.target), c.old_bytes);
    EXPECT_EQ(HiddenNames(dir.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vorn
