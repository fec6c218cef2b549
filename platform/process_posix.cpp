// Child processes on POSIX: found through the search path, started with an
// argument vector (no shell reads it) in a process group of their own, with
// standard input from /dev/null, and waited for (platform.h). A stop signal
// sends the group SIGTERM (stop_signal.h); the child is still waited for.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/owned_file.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "platform/termination_posix.h"

extern char** environ;

namespace vorn {
namespace {

// The program's path as the shell finds a command name: a name with a "/" is
// taken as it is, else the first executable regular file in $PATH.
std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(const char* path, char* const* argv, int output_fd,
                             uint64_t file_size_limit, int report_fd) {
  setpgid(0, 0);
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDIN_FILENO);
    if (null_fd != STDIN_FILENO) close(null_fd);
  }
  if (output_fd >= 0) dup2(output_fd, STDOUT_FILENO);
  // The kernel compares file positions, which are signed, with the limit: a
  // limit past the largest position would stop every write.
  if (file_size_limit > 0 && file_size_limit < (uint64_t{1} << 62)) {
    rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The SIGTERM that stops the child's group must end it even before the
  // program runs, not be taken by the parent's handler.
  ResetSignalsForChild();
  execve(path, argv, environ);
  int error = errno;
  [[maybe_unused]] ssize_t written = write(report_fd, &error, sizeof error);
  _exit(127);
}

// Waits for `child` to end; its wait status, or -1 when it cannot be had.
int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

ChildExit RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildSettings& settings) {
  ChildExit result;
  // The child writes to the same console: what we printed must come first.
  std::fflush(stdout);
  if (StopRequested()) return result;
  const std::string path = FindProgram(program);
  if (path.empty()) return result;

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  OwnedDescriptor output;
  if (!settings.output_path.empty()) {
    output = OwnedDescriptor(open(settings.output_path.c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!output) return result;
  }
  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  int report_ends[2];
  if (pipe2(report_ends, O_CLOEXEC) != 0) return result;
  OwnedDescriptor report(report_ends[0]);
  OwnedDescriptor report_to_parent(report_ends[1]);

  pid_t child = -1;
  SignalCleanup stop_child;
  {
    // The signals wait until the child's group is armed for them.
    SignalsHeld held;
    // A stop signal that came since the look above found no group to end:
    // the child it would have missed is not started.
    if (StopRequested()) return result;
    child = fork();
    if (child == 0) {
      StartChild(path.c_str(), argv.data(), output.get(), settings.file_size_limit,
                 report_to_parent.get());
    }
    if (child < 0) return result;
    setpgid(child, child);  // also here, so that the group exists before any kill
    stop_child = StopChildGroupOnSignal(child);
  }
  report_to_parent.Reset();
  output.Reset();

  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report.get(), &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  result.started = got == 0;

  const int status = WaitFor(child);
  if (result.started && status >= 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace vorn
