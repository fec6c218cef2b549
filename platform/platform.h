// Every service of the host system that the suite uses, as free functions.
// Nothing outside platform/ calls the operating system directly. This is the
// POSIX implementation's contract (platform_posix.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vorn {

// A local calendar date as the listing prints it.
struct FileDate {
  int day = 0;               // 1-31
  int month = 0;             // 1-12
  int years_since_1900 = 0;  // 97 for 1997, 101 for 2001
};

struct DirectoryEntry {
  std::string name;        // as stored: no change of case
  uint64_t size = 0;       // length in bytes (regular files)
  FileDate date;           // last modification, local time
  int64_t modified = 0;    // the same, in seconds since 1970-01-01 00:00 UTC
  bool read_only = false;  // the owner's write permission is clear
  bool directory = false;
  bool hidden = false;  // the name begins with "."
  uint64_t device = 0;  // identity of the file or directory (after links)
  uint64_t inode = 0;
  // Size, date, device and inode are known. ListFolder (folder.h) can leave a
  // regular file unmeasured for OpenFileInFolder to measure.
  bool measured = true;
};

// Entries of `directory` in byte order of their names, "." and ".." left out.
// Only regular files and directories are returned, symbolic links followed (a
// link whose target is missing is left out); devices, FIFOs and sockets never
// are. Hidden entries only when `include_hidden`. Returns false (and no
// entries) when the directory cannot be read. Paths of any length (here and
// in every function below that takes a path to read).
bool ListDirectory(const std::string& directory, bool include_hidden,
                   std::vector<DirectoryEntry>& entries);

// Names of every entry of `directory` that is not a directory (regular files,
// links themselves, dangling or not, FIFOs, devices, sockets), hidden ones
// included, in byte order. For emptying a directory without following links.
bool ListNonDirectoryNames(const std::string& directory, std::vector<std::string>& names);

// Attributes of `path` (links followed). False when it does not exist.
bool GetAttributes(const std::string& path, DirectoryEntry& attributes);

// Sets the owner's read and write permission of `path`. A link is not
// followed (and fails). False on failure.
bool ClearReadOnly(const std::string& path);

// Creates the directory `path` with permission bits `mode`. False on failure
// (also when it exists already).
bool MakeDirectory(const std::string& path, unsigned mode);

// True when `path` is a real directory (not a link), owned by this user, not
// writable by group or others, and this user can read, write and enter it.
bool IsPrivateDirectory(const std::string& path);

// Creates a new directory, mode 0700, named by `path_template`, whose last six
// characters are "XXXXXX" and are replaced in place. False on failure.
bool MakeUniqueDirectory(std::string& path_template);

// Removes `path` and, when it is a directory, everything below it, never
// following a link (links themselves are deleted). False when something stays.
bool RemoveTree(const std::string& path);

// The process's current working directory. False when it cannot be had.
bool CurrentDirectory(std::string& directory);

// Deletes the file (or link) `path`, never following a link. False on failure.
bool DeleteFile(const std::string& path);

// Opens `path` for binary reading only if it is a regular file (links
// followed); never blocks on a FIFO or device. Null on failure. The file is
// closed on exec, as every file the programs open, so that no child process
// inherits it.
std::FILE* OpenRegularFile(const std::string& path);
// The same, and on failure `absent` says whether no regular file of that name
// is there (nothing, or a folder, device or FIFO) rather than one that could
// not be opened (no descriptor left, no permission).
std::FILE* OpenRegularFile(const std::string& path, bool& absent);

// The length in bytes of the file open as `stream`, by seeking to its end
// (the stream is left there). 0 when it cannot be had.
uint64_t StreamLength(std::FILE* stream);

// The size of the regular file open as `stream`, its position left alone; 0
// for anything else (a pipe, a device) or when it cannot be had.
uint64_t RegularFileSize(std::FILE* stream);

// What a child gets besides its arguments.
struct ChildSettings {
  std::string output_path;       // its standard output goes to this new file; empty: /dev/null
  uint64_t file_size_limit = 0;  // no file it writes may grow past this (0: no limit)
};

// How a child ended.
struct ChildExit {
  bool started = false;  // the program could be started at all
  int status = -1;       // its exit status; -1 when not started or it did not end normally
};

// Starts `program`, found through the search path like a command name, with
// `arguments` (argv[1] on; no shell reads them), in a process group of its own,
// and waits for it. Its standard input and error are /dev/null, and so is its
// standard output unless `settings` names a file: nothing the child says
// reaches the user. Standard output is flushed first. A stop signal
// (stop_signal.h) sends the child's group SIGTERM; after a stop request no
// child is started. On Linux the child gets SIGKILL when this program ends
// first (even by SIGKILL), so that none outlives it.
ChildExit RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildSettings& settings = ChildSettings());

// Waits for one key press on the terminal, without echo, restoring the
// terminal's settings afterwards. Returns at once when standard input is not a
// terminal.
void WaitForKey();

// The process environment as "NAME=value" texts, in the environment's order.
std::vector<std::string> EnvironmentEntries();

// $TMPDIR when it is set and not empty, else "/tmp".
std::string DefaultTempDirectory();

}  // namespace vorn
