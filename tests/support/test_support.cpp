#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tools/sample_files.h"

extern char** environ;

namespace vorn::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorntest.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only files and folders behind; make them removable.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::none, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  sample::WriteSampleFile(path, bytes);
}

void SetFixtureDateUtc(const std::string& path) {
  constexpr std::time_t kNoonUtc = 857563200;  // 1997-03-05 12:00:00 UTC
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(
                                             std::chrono::system_clock::from_time_t(kNoonUtc)));
}

void WriteDated(const std::string& path, const std::string& bytes) {
  WriteFile(path, bytes);
  SetFixtureDateUtc(path);
}

void WriteFiles(const std::string& folder, const std::vector<FileBytes>& files) {
  for (const FileBytes& file : files) WriteFile(folder + "/" + file.name, file.bytes);
}

void WriteDatedFiles(const std::string& folder, const std::vector<FileBytes>& files) {
  for (const FileBytes& file : files) WriteDated(folder + "/" + file.name, file.bytes);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string PathPastTheLimit(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string longer = slash == std::string::npos ? "." : path.substr(0, slash);
  for (int step = 0; step < 2100; ++step) longer += "/.";
  return longer + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string SevenZipProgram() {
  std::string program = FindProgram("7zz");
  return program.empty() ? FindProgram("7z") : program;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::vector<std::string>& environment,
                     bool replace_environment) {
  std::vector<std::string> env;
  if (!replace_environment) {
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const auto& extra : environment) {
        if (extra.substr(0, extra.find('=')) == name) replaced = true;
      }
      if (!replaced) env.push_back(entry);
    }
  }
  env.insert(env.end(), environment.begin(), environment.end());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<size_t>(n));
        } else {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open_count;
        }
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

RunResult RunInUtc(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory, const std::vector<std::string>& environment) {
  std::vector<std::string> env = {"TZ=UTC"};
  env.insert(env.end(), environment.begin(), environment.end());
  return RunProgram(program, arguments, directory, env, true);
}

RunResult RunProgramWithStandardOutput(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& directory,
                                       const std::string& standard_output,
                                       const std::vector<ResourceLimit>& limits) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int err_pipe[2];
  if (pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(err_pipe[1], 2);
    close(err_pipe[0]);
    close(err_pipe[1]);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    close(1);
    if (!standard_output.empty()) {
      int out = open(standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out != 1) _exit(125);
    }
    for (const ResourceLimit& limit : limits) {
      const rlimit value = {static_cast<rlim_t>(limit.value), static_cast<rlim_t>(limit.value)};
      if (setrlimit(limit.resource, &value) != 0) _exit(124);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(err_pipe[1]);
  RunResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(err_pipe[0], buffer, sizeof buffer)) > 0) {
    result.errors.append(buffer, static_cast<size_t>(n));
  }
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int InChild(const std::function<void()>& body) {
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

bool WaitUntilEnded(int pid, int seconds) {
  auto ended = [pid] {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t state = stat.rfind(") ");
    return stat.empty() || (state != std::string::npos && state + 2 < stat.size() &&
                            (stat[state + 2] == 'Z' || stat[state + 2] == 'X'));
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ended()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void SetFixtureDate(const std::string& path) { sample::SetSampleDate(path); }

long long BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

std::FILE* FileWith(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  if (!FillAndRewind(file, bytes)) throw std::runtime_error("cannot write a temporary file");
  return file;
}

std::string ContentsAndClose(std::FILE* file) {
  std::string bytes = ContentsOf(file);
  std::fclose(file);
  return bytes;
}

}  // namespace vorn::test
