// A scan stopped by SIGINT or SIGTERM while an extractor runs empties its
// scratch folder before it ends, as a run that ends normally does, and then
// ends by that signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Stands in for the host extractor: leaves a member in the staging folder
// (the value after -o), says where it is, and waits to be interrupted.
const char kSlowExtractor[] =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do\n"
    "  if [ \"$1\" = -o ]; then out=$2; fi\n"
    "  shift\n"
    "done\n"
    "echo member > \"$out/GAME.GB\"\n"
    "echo $$ > \"$MARKER.tmp\" && mv \"$MARKER.tmp\" \"$MARKER\"\n"
    "exec sleep 30\n";

TEST(InterruptedScan, SignalEmptiesTheScratchFolderAndEndsTheRun) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    WriteFile(dir / "bin/unar", kSlowExtractor);
    fs::permissions(dir / "bin/unar", fs::perms::owner_all);
    WriteFile(dir / "roms/GAMES.ZIP", "PK\x03\x04 not really an archive");
    fs::create_directories(dir / "tmp");
    const std::string marker = dir / "extractor.pid";

    std::vector<std::string> arguments = {VORNSCAN_PROGRAM, "-zip", "-ns", "-temp=" + (dir / "tmp"),
                                          "-dir=" + (dir / "roms")};
    std::vector<std::string> environment = {"PATH=" + (dir / "bin") + ":/usr/bin:/bin",
                                            "MARKER=" + marker};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t scan = 0;
    ASSERT_EQ(posix_spawn(&scan, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(marker)) << "the extractor never started";
    pid_t extractor = std::stoi(ReadFile(marker));
    // A signal from the terminal reaches the whole group; here it is sent to
    // the scan alone, and the stand-in extractor is stopped afterwards.
    kill(scan, signal_number);
    int status = 0;
    waitpid(scan, &status, 0);
    kill(extractor, SIGKILL);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
    const std::string scratch = dir / "tmp/VORNINFO.XXX";
    ASSERT_TRUE(fs::is_directory(scratch));
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
      left.push_back(entry.path().string());
    }
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

}  // namespace
}  // namespace vorn
