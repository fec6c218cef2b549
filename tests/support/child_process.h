// Starting a child process from a test: a built program (or a function run in
// a fork) with its folder, environment and standard streams set, and its raw
// wait status, so that a death by signal is never taken for an exit status.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn::test {

// Where one standard stream of a child is.
struct ChildStream {
  enum class Kind {
    kNullDevice,  // /dev/null
    kCaptured,    // a pipe whose bytes the result holds (output and errors only)
    kPath,        // `path` opened in the child, after its chdir, with `flags`
    kDescriptor,  // a copy of the test's `descriptor`
    kClosed,      // no descriptor at all
    kInherited,   // the test's own stream, as it is
    kTerminal,    // a new pseudo-terminal, which becomes the child's own
  };
  Kind kind = Kind::kNullDevice;
  std::string path;
  int flags = 0;
  int descriptor = -1;
};

ChildStream NullDevice();
ChildStream Captured();
ChildStream Inherited();
ChildStream Closed();
ChildStream Terminal();
ChildStream Descriptor(int descriptor);
ChildStream FromFile(const std::string& path);  // read only
ChildStream ToFile(const std::string& path);    // created or truncated
ChildStream Opened(const std::string& path, int flags);

// A limit the child is held to: a resource of setrlimit (RLIMIT_AS, say) and
// its value, as the soft and the hard limit alike.
struct ResourceLimit {
  int resource = 0;
  uint64_t value = 0;
};

struct ChildLaunch {
  std::string program;  // a path; run as it is, not looked up on $PATH
  std::vector<std::string> arguments;
  std::string directory;  // empty: the test's own
  // "NAME=value" texts, added to (or replacing entries of) the test's own
  // environment, or the whole environment when `only_environment`.
  std::vector<std::string> environment;
  bool only_environment = false;
  ChildStream input = NullDevice();
  ChildStream output = Captured();
  ChildStream errors = Captured();
  std::vector<ResourceLimit> limits;
  bool close_other_descriptors = false;  // nothing above 2 survives into the program
  bool new_session = false;              // a session of its own (so with a Terminal stream)
  int terminal_columns = 80;
  // Run in the fork in place of `program` (which is then unused); the child
  // ends with status 0 when it returns.
  std::function<void()> body;
};

struct ChildResult {
  int wait_status = 0;   // as waitpid gives it: see ExitedWith and KilledBy
  std::string output;    // standard output, when Captured
  std::string errors;    // standard error, when Captured
  std::string terminal;  // every byte written to the Terminal
};

// A started child. Its streams are read (and the child waited for) by Wait;
// a child never waited for is killed and reaped when the object goes, so that
// a failed assertion leaves no process behind.
class Child {
 public:
  Child() = default;
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int pid() const { return pid_; }
  // True once the child has ended (it is then reaped), without waiting.
  bool Ended();
  // Reads the captured streams to their end, then waits for the child.
  ChildResult Wait();

 private:
  friend Child StartChild(const ChildLaunch& launch);
  void Reap(bool block);
  void Abandon();  // kills and reaps a child still running, closes our ends

  int pid_ = -1;
  bool reaped_ = false;
  ChildResult result_;
  int output_ = -1;  // our ends of the captured streams
  int errors_ = -1;
  int terminal_ = -1;  // the pseudo-terminal's master
};

Child StartChild(const ChildLaunch& launch);

// StartChild, then Wait.
ChildResult RunChild(const ChildLaunch& launch);

// A launch that runs `body` in the fork, with the test's own streams.
ChildLaunch BodyInChild(const std::function<void()>& body);

// Runs `body` in a child process with the test's own streams, which ends
// with status 0 when `body` returns; the child's wait status.
int InChild(const std::function<void()>& body);

// "exited with status 3", "killed by signal 15 (Terminated)".
std::string DescribeWaitStatus(int wait_status);

// Whether the child ended normally with `code` / was ended by `signal_number`;
// when not, the message says how it ended.
::testing::AssertionResult ExitedWith(int wait_status, int code);
::testing::AssertionResult KilledBy(int wait_status, int signal_number);

// The exit status, or -1 when the child did not end normally.
int ExitCode(int wait_status);

}  // namespace vorn::test
