#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace vorn::test {

namespace {

ChildStream OfKind(ChildStream::Kind kind) {
  ChildStream stream;
  stream.kind = kind;
  return stream;
}

}  // namespace

ChildStream NullDevice() { return {}; }
ChildStream Captured() { return OfKind(ChildStream::Kind::kCaptured); }
ChildStream Inherited() { return OfKind(ChildStream::Kind::kInherited); }
ChildStream Closed() { return OfKind(ChildStream::Kind::kClosed); }
ChildStream Terminal() { return OfKind(ChildStream::Kind::kTerminal); }

ChildStream Descriptor(int descriptor) {
  ChildStream stream = OfKind(ChildStream::Kind::kDescriptor);
  stream.descriptor = descriptor;
  return stream;
}

ChildStream Opened(const std::string& path, int flags) {
  ChildStream stream = OfKind(ChildStream::Kind::kPath);
  stream.path = path;
  stream.flags = flags;
  return stream;
}

ChildStream FromFile(const std::string& path) { return Opened(path, O_RDONLY); }

ChildStream ToFile(const std::string& path) { return Opened(path, O_WRONLY | O_CREAT | O_TRUNC); }

namespace {

std::vector<std::string> EnvironmentOf(const ChildLaunch& launch) {
  std::vector<std::string> env;
  if (!launch.only_environment) {
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const std::string& extra : launch.environment) {
        if (extra.substr(0, extra.find('=')) == name) replaced = true;
      }
      if (!replaced) env.push_back(entry);
    }
  }
  env.insert(env.end(), launch.environment.begin(), launch.environment.end());
  return env;
}

// Both ends of a pipe, neither inherited by a program that another thread
// starts meanwhile.
void MakePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// In the child, from fork to exec: async-signal-safe calls only. A failed
// step ends the child with 126 (chdir), 125 (a stream) or 124 (a limit).
[[noreturn]] void BecomeChild(const ChildLaunch& launch, char* const* argv, char* const* envp,
                              const int captured[3], const char* terminal_name) {
  if (launch.new_session) setsid();
  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
  const ChildStream* streams[3] = {&launch.input, &launch.output, &launch.errors};
  int sources[3] = {-1, -1, -1};
  int terminal = -1;
  for (int i = 0; i < 3; ++i) {
    const ChildStream& stream = *streams[i];
    int source = -1;
    switch (stream.kind) {
      case ChildStream::Kind::kNullDevice:
        source = open("/dev/null", i == 0 ? O_RDONLY : O_WRONLY);
        break;
      case ChildStream::Kind::kCaptured: source = captured[i]; break;
      case ChildStream::Kind::kPath:
        // One file named for several streams is opened once.
        for (int j = 0; j < i; ++j) {
          if (streams[j]->kind == ChildStream::Kind::kPath && streams[j]->path == stream.path &&
              streams[j]->flags == stream.flags) {
            source = sources[j];
          }
        }
        if (source < 0) source = open(stream.path.c_str(), stream.flags, 0666);
        break;
      case ChildStream::Kind::kDescriptor: source = stream.descriptor; break;
      case ChildStream::Kind::kTerminal:
        if (terminal < 0) {
          terminal = open(terminal_name, O_RDWR);  // after setsid: our controlling terminal
          // No line-end translation: the bytes arrive as the program wrote them.
          termios settings{};
          if (terminal >= 0 && tcgetattr(terminal, &settings) == 0) {
            settings.c_oflag &= static_cast<tcflag_t>(~OPOST);
            tcsetattr(terminal, TCSANOW, &settings);
          }
        }
        source = terminal;
        break;
      case ChildStream::Kind::kClosed:
      case ChildStream::Kind::kInherited: continue;
    }
    if (source < 0) _exit(125);
    sources[i] = source;
  }
  // Above 2 first, so that putting one in its place cannot close another.
  int raised[3] = {-1, -1, -1};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0 && (raised[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, 3)) < 0) _exit(125);
  }
  for (int i = 0; i < 3; ++i) {
    if (raised[i] >= 0 && dup2(raised[i], i) != i) _exit(125);
    if (streams[i]->kind == ChildStream::Kind::kClosed) close(i);
  }
  if (launch.close_other_descriptors) close_range(3, ~0U, 0);
  for (const ResourceLimit& limit : launch.limits) {
    const rlimit value = {static_cast<rlim_t>(limit.value), static_cast<rlim_t>(limit.value)};
    if (setrlimit(limit.resource, &value) != 0) _exit(124);
  }
  if (launch.body) {
    launch.body();
    _exit(0);
  }
  execve(launch.program.c_str(), argv, envp);
  _exit(127);
}

}  // namespace

Child StartChild(const ChildLaunch& launch) {
  std::vector<std::string> env = EnvironmentOf(launch);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const std::string& a : launch.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  Child child;
  int captured[3] = {-1, -1, -1};
  int* ours[3] = {nullptr, &child.output_, &child.errors_};
  bool terminal = false;
  const ChildStream* streams[3] = {&launch.input, &launch.output, &launch.errors};
  for (int i = 0; i < 3; ++i) {
    if (streams[i]->kind == ChildStream::Kind::kTerminal) terminal = true;
    if (streams[i]->kind != ChildStream::Kind::kCaptured) continue;
    if (ours[i] == nullptr) throw std::invalid_argument("standard input cannot be captured");
    int ends[2];
    MakePipe(ends);
    *ours[i] = ends[0];
    captured[i] = ends[1];
  }
  char terminal_name[128] = "";
  if (terminal) {
    if (!launch.new_session) throw std::invalid_argument("a terminal needs a session of its own");
    child.terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (child.terminal_ < 0 || grantpt(child.terminal_) != 0 || unlockpt(child.terminal_) != 0 ||
        ptsname_r(child.terminal_, terminal_name, sizeof terminal_name) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(launch.terminal_columns);
    ioctl(child.terminal_, TIOCSWINSZ, &size);
  }

  std::fflush(nullptr);  // nothing buffered here is written twice
  child.pid_ = fork();
  if (child.pid_ == 0) BecomeChild(launch, argv.data(), envp.data(), captured, terminal_name);
  for (int& end : captured) CloseIfOpen(end);
  if (child.pid_ < 0) throw std::runtime_error("fork failed");
  return child;
}

Child::~Child() { Abandon(); }

void Child::Abandon() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseIfOpen(output_);
  CloseIfOpen(errors_);
  CloseIfOpen(terminal_);
  pid_ = -1;
  reaped_ = false;
}

Child::Child(Child&& other) noexcept { *this = std::move(other); }

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Abandon();
    pid_ = std::exchange(other.pid_, -1);
    reaped_ = std::exchange(other.reaped_, false);
    result_ = std::move(other.result_);
    output_ = std::exchange(other.output_, -1);
    errors_ = std::exchange(other.errors_, -1);
    terminal_ = std::exchange(other.terminal_, -1);
  }
  return *this;
}

void Child::Reap(bool block) {
  if (pid_ <= 0 || reaped_) return;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    reaped_ = true;
    result_.wait_status = status;
  }
}

bool Child::Ended() {
  Reap(false);
  return reaped_;
}

ChildResult Child::Wait() {
  pollfd fds[3] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}, {terminal_, POLLIN, 0}};
  std::string* sinks[3] = {&result_.output, &result_.errors, &result_.terminal};
  int* owners[3] = {&output_, &errors_, &terminal_};
  char buffer[65536];
  int open_count = 0;
  for (const pollfd& fd : fds) open_count += fd.fd >= 0 ? 1 : 0;
  while (open_count > 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 3; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        // A terminal gives EIO once the program and its children closed it.
        CloseIfOpen(*owners[i]);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  Reap(true);
  return std::move(result_);
}

ChildResult RunChild(const ChildLaunch& launch) { return StartChild(launch).Wait(); }

ChildLaunch BodyInChild(const std::function<void()>& body) {
  ChildLaunch launch;
  launch.body = body;
  launch.input = launch.output = launch.errors = Inherited();
  return launch;
}

int InChild(const std::function<void()>& body) { return RunChild(BodyInChild(body)).wait_status; }

std::string DescribeWaitStatus(int wait_status) {
  if (WIFEXITED(wait_status))
    return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int signal_number = WTERMSIG(wait_status);
    return "killed by signal " + std::to_string(signal_number) + " (" + strsignal(signal_number) +
           ")" + (WCOREDUMP(wait_status) ? ", core dumped" : "");
  }
  return "wait status " + std::to_string(wait_status);
}

::testing::AssertionResult ExitedWith(int wait_status, int code) {
  if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << DescribeWaitStatus(wait_status) << ", not with status " << code;
}

::testing::AssertionResult KilledBy(int wait_status, int signal_number) {
  if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal_number) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << DescribeWaitStatus(wait_status) << ", not killed by signal " << signal_number << " ("
         << strsignal(signal_number) << ")";
}

int ExitCode(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

}  // namespace vorn::test
