// Child processes on POSIX: started through the search path with an argument
// vector (no shell), waited for (platform.h).
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

extern char** environ;

namespace vorn {

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               bool& started) {
  started = false;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The child writes to the same console: what we printed must come first.
  std::fflush(stdout);
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  started = true;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  bool started = false;
  return RunProgram(program, arguments, started);
}

}  // namespace vorn
