// Child processes on POSIX: found through the search path, started with an
// argument vector (no shell reads it) in a process group of their own, with
// standard input from /dev/null, and waited for (platform.h). A stop signal
// sends the group SIGTERM (termination_posix.cpp); the child is still waited for.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "platform/termination_hooks.h"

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
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, environ);
  int error = errno;
  [[maybe_unused]] ssize_t written = write(report_fd, &error, sizeof error);
  _exit(127);
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool& started,
               const ChildSettings& settings) {
  started = false;
  // The child writes to the same console: what we printed must come first.
  std::fflush(stdout);
  if (StopRequested()) return -1;
  const std::string path = FindProgram(program);
  if (path.empty()) return -1;

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int output_fd = -1;
  if (!settings.output_path.empty()) {
    output_fd = open(settings.output_path.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (output_fd < 0) return -1;
  }
  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    if (output_fd >= 0) close(output_fd);
    return -1;
  }
  // The stop signals wait until the child's group is known to the handler.
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&stops, signal_number);
  sigprocmask(SIG_BLOCK, &stops, &previous);
  // A stop signal that came since the check above found no group to end: the
  // child it would have missed is not started.
  if (StopRequested()) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    close(report[0]);
    close(report[1]);
    if (output_fd >= 0) close(output_fd);
    return -1;
  }
  pid_t child = fork();
  if (child == 0)
    StartChild(path.c_str(), argv.data(), output_fd, settings.file_size_limit, report[1]);
  if (child > 0) {
    setpgid(child, child);  // also here, so that the group exists before any kill
    SetChildProcessGroup(child);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (output_fd >= 0) close(output_fd);
  if (child < 0) {
    close(report[0]);
    return -1;
  }

  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  started = got == 0;

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      SetChildProcessGroup(0);
      return -1;
    }
  }
  SetChildProcessGroup(0);
  if (!started) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  bool started = false;
  return RunProgram(program, arguments, started);
}

}  // namespace vorn
