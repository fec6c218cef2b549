/*
 * Files, folders and program runs for the tests. The run functions each fill a ChildLaunch, let
 * RunChild carry it out, and turn the raw result into a RunResult through ProgramResult, the one
 * place where a child that did not exit normally becomes a test failure. The file writers all go
 * through WriteFile, which makes the folders needed; the dated ones set the time afterwards, since
 * writing would change it again.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/sample_files.h"

namespace vorn::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorntest.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer that ends in a zero byte.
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
    // Changing permissions follows a symbolic link and could alter a file outside the folder, so
    // links are passed over. A folder gets its permissions before the increment that steps into
    // it, so an unreadable one can still be walked.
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
  // Noon keeps the local date at 5 March in time zones less than twelve hours from UTC.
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

// Reads until the stream ends and never asks for a size, as files under /proc report 0. A file
// that cannot be opened gives the same empty string as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, so a symbolic link to nothing counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string PathPastTheLimit(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string longer = slash == std::string::npos ? "." : path.substr(0, slash);
  // Adds 4200 characters, beyond Linux's limit of 4096 for a path, while each "/." stays in the
  // same folder: "a/b" becomes "a/./. ... /./b".
  for (int step = 0; step < 2100; ++step) longer += "/.";
  return longer + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // For "/a:/b", 5 characters long, `start` goes 0, 3, 6, and 6 ends the loop.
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

RunResult ProgramResult(const std::string& program, ChildResult child) {
  RunResult result;
  result.wait_status = child.wait_status;
  result.status = ExitCode(child.wait_status);
  // ExitCode gives -1 for a child that did not exit normally. The failure does not stop the test,
  // and the caller still gets the output and the raw status.
  if (result.status < 0) {
    ADD_FAILURE() << program << " " << DescribeWaitStatus(child.wait_status);
  }
  result.output = std::move(child.output);
  result.errors = std::move(child.errors);
  return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::vector<std::string>& environment,
                     bool replace_environment) {
  ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.directory = directory;
  launch.environment = environment;
  launch.only_environment = replace_environment;
  return ProgramResult(program, RunChild(launch));
}

RunResult RunInUtc(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory, const std::vector<std::string>& environment) {
  std::vector<std::string> env = {"TZ=UTC"};
  env.insert(env.end(), environment.begin(), environment.end());
  // The list is the whole environment, so a variable of the test's own, PATH included, reaches the
  // program only if the caller passes it.
  return RunProgram(program, arguments, directory, env, true);
}

RunResult RunProgramWithStandardOutput(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& directory,
                                       const std::string& standard_output,
                                       const std::vector<ResourceLimit>& limits) {
  ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.directory = directory;
  // An empty path starts the program with no standard output at all. Either way `output` in the
  // result stays empty, while standard error is still captured.
  launch.output = standard_output.empty() ? Closed() : ToFile(standard_output);
  launch.limits = limits;
  return ProgramResult(program, RunChild(launch));
}

// Expects bare LF line ends: "a\n" becomes "a\r\n", but a text already holding "\r\n" would get a
// second CR.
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
  // The file is pairs such as "rchar: 5120", so name and number are read together. The count is a
  // running total for the process; subtract two calls to measure a step.
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

// The caller owns the stream and must close it, for instance with ContentsAndClose; tmpfile's file
// disappears once closed.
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
