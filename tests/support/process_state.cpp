/*
 * Answers questions about a process by reading its text files under /proc anew on each call, so an
 * answer is a snapshot. ReadFile gives an empty string for a file it cannot open, and StateIn
 * turns that into 0, which ProcessEnded counts as an end and the sleep checks as not asleep.
 */
#include "tests/support/process_state.h"

#include <sys/syscall.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_support.h"

namespace vorn::test {
namespace {

// The state letter of /proc/.../stat ('R', 'S', 'Z' ...); 0 when it is gone.
char StateIn(const std::string& stat_path) {
  const std::string stat = ReadFile(stat_path);
  // Searched from the right because the name in parentheses may itself hold ") ": in "7 (a) b) S
  // 1" the letter found is S.
  const size_t end_of_name = stat.rfind(") ");
  if (end_of_name == std::string::npos || end_of_name + 2 >= stat.size()) return 0;
  return stat[end_of_name + 2];
}

std::string Proc(int pid) { return "/proc/" + std::to_string(pid); }

}  // namespace

bool ProcessEnded(int pid) {
  const char state = StateIn(Proc(pid) + "/stat");
  return state == 0 || state == 'Z' || state == 'X';
}

bool ThreadAsleep(int tid) {
  return StateIn("/proc/self/task/" + std::to_string(tid) + "/stat") == 'S';
}

bool WaitsToOpenAFifo(int pid) {
  if (StateIn(Proc(pid) + "/stat") != 'S') return false;
  std::string channel = ReadFile(Proc(pid) + "/wchan");
  if (channel == "wait_for_partner") return true;
  // Where the kernel hides its functions: asleep in the open call itself.
  std::istringstream call(ReadFile(Proc(pid) + "/syscall"));
  long number = -1;
  call >> number;
  return number == SYS_openat
#ifdef SYS_open
         || number == SYS_open
#endif
      ;
}

bool SignalPending(int pid, int signal_number) {
  std::istringstream status(ReadFile(Proc(pid) + "/status"));
  // Signal n is bit n - 1 of the hexadecimal masks: 15 gives 0x4000. SigPnd holds signals sent to
  // one thread, ShdPnd those sent to the whole process.
  const unsigned long long bit = 1ULL << (signal_number - 1);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
    }
  }
  return false;
}

std::vector<int> ChildrenOf(int pid) {
  std::vector<int> children;
  std::error_code ignored;
  // Each thread lists only the children it started itself; a process already gone gives an empty
  // result.
  for (const auto& task : std::filesystem::directory_iterator(Proc(pid) + "/task", ignored)) {
    std::ifstream in(task.path() / "children");
    int child;
    while (in >> child) children.push_back(child);
  }
  return children;
}

std::string CommandName(int pid) {
  std::string name = ReadFile(Proc(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

}  // namespace vorn::test
