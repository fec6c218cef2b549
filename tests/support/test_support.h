// Helpers for the tests: private temporary folders, whole-file reads and
// writes, and running a built program with its output captured
// (tests/support/child_process.h starts children of every other kind).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/stream_bytes.h"

namespace vorn::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating or truncating it (and its parent folders).
void WriteFile(const std::string& path, const std::string& bytes);

// Gives `path` the last-write time noon of 5 March 1997 UTC, which a run with
// TZ=UTC lists as kFixtureDate (tests/support/listing_fixtures.h).
void SetFixtureDateUtc(const std::string& path);

// Writes `bytes` to `path` as WriteFile does, then SetFixtureDateUtc.
void WriteDated(const std::string& path, const std::string& bytes);

// A file to make below a folder: its path from there and its bytes.
struct FileBytes {
  std::string name;
  std::string bytes;
};

// Writes every one of `files` below `folder` as WriteFile does (WriteDated:
// as WriteDated does), in the order given.
void WriteFiles(const std::string& folder, const std::vector<FileBytes>& files);
void WriteDatedFiles(const std::string& folder, const std::vector<FileBytes>& files);

// The whole content of `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);

bool FileExists(const std::string& path);

// `path` written so that it is longer than the system takes in one lookup
// (4096 bytes on Linux): "/." again and again before its last name.
std::string PathPastTheLimit(const std::string& path);

// The program `name` as the shell finds it on $PATH; "" when it is not
// installed.
std::string FindProgram(const std::string& name);

// Debian's 7-Zip: 7zz (package 7zip), else 7z; "" when neither is installed.
std::string SevenZipProgram();

struct RunResult {
  int status = -1;      // exit status, or -1 when killed by a signal (which fails the test)
  int wait_status = 0;  // as waitpid gives it
  std::string output;   // everything it wrote to standard output
  std::string errors;   // everything it wrote to standard error
};

// Runs `program` with `arguments` in the folder `directory` (empty: the
// current one), standard input from /dev/null. `environment` holds
// "NAME=value" texts; when `replace_environment` is false they are added to
// (or replace entries of) the test's own environment, else they are the whole
// environment. A program killed by a signal fails the test (these runs are
// for programs that end with a status).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory = "",
                     const std::vector<std::string>& environment = {},
                     bool replace_environment = false);

// Runs `program` as RunProgram does with an environment of its own: TZ=UTC
// (in which the files WriteDated made show kFixtureDate) and `environment`,
// nothing inherited.
RunResult RunInUtc(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory, const std::vector<std::string>& environment = {});

// Runs `program` as RunProgram does, but with its standard output on the file
// `standard_output` opened for writing ("/dev/full", a file), or closed when
// that is empty, and under `limits`. `output` of the result stays empty.
RunResult RunProgramWithStandardOutput(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& directory,
                                       const std::string& standard_output,
                                       const std::vector<ResourceLimit>& limits = {});

// The result of a child that ran a program, as RunProgram gives it: a death
// by signal fails the test, naming `program`.
RunResult ProgramResult(const std::string& program, ChildResult child);

// Bytes of a text with "\n" line ends turned into "\r\n" (for listing files).
std::string WithCrLf(const std::string& text);

// Gives `path` the last-write time noon of 5 March 1997, local time, which a
// listing shows as kFixtureDate (tests/support/listing_fixtures.h).
void SetFixtureDate(const std::string& path);

// The bytes this process has read by system calls so far (read, pread and
// the like; "rchar" of /proc/self/io), or -1 where the system does not say.
long long BytesReadSoFar();

// An anonymous temporary file holding `bytes`, positioned at its start.
std::FILE* FileWith(const std::string& bytes);

// Everything in `file`, which is then closed (ContentsOf leaves it open).
std::string ContentsAndClose(std::FILE* file);

}  // namespace vorn::test
