// An output file that takes its target's place only when the run ends well.
// The program writes a new file in the target's folder, under a hidden name
// that no other run picks (".NAME.vorn-XXXXXXXX", created exclusively and
// close-on-exec), which a signal that ends the process removes while it
// lives (stop_signal.h). Commit flushes it to the disk and renames it over
// the target; Abandon, and the owner's end without a commit, remove it. So a
// failed or stopped run leaves the target as it was, absent or with its old
// bytes, and no file beside it.
//
// - The new file gets the mode a created file gets (0666 less the umask), or
//   the existing target's permission bits.
// - A target that is a symbolic link is followed: the file it names (or
//   would name, for a dangling link) is replaced, and the link stays.
// - A target that exists and is no regular file (a device such as /dev/null
//   or /dev/full, a FIFO) is written as it stands, as a stream: it has no
//   bytes to keep. A stop signal ends a run that waits in opening a FIFO for
//   its reader at once.
// - A target that this user may not write is not replaced either: opening it
//   fails, as creating it would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/owned_file.h"
#include "platform/stop_signal.h"

namespace vorn {

class ReplacedOutput {
 public:
  ReplacedOutput() = default;
  // An output already open as a stream (an anonymous file, a file the caller
  // made itself): written as it stands, as a stream target is.
  ReplacedOutput(OwnedFile stream) : stream_(std::move(stream)) {}  // NOLINT: a stream converts
  ReplacedOutput(const ReplacedOutput&) = delete;
  ReplacedOutput& operator=(const ReplacedOutput&) = delete;
  ReplacedOutput(ReplacedOutput&& other) noexcept;
  ReplacedOutput& operator=(ReplacedOutput&& other) noexcept;
  ~ReplacedOutput() { Abandon(); }

  // Opens the output for `target` (a path of any length), for binary
  // writing. False when the file cannot be made there: the target is a
  // folder, its folder is missing or not writable, the target may not be
  // written; nothing is left behind.
  bool Open(const std::string& target);

  std::FILE* get() const { return stream_.get(); }
  explicit operator bool() const { return static_cast<bool>(stream_); }
  const std::string& target() const { return target_; }

  // Flushes every byte into the new file and renames it over the target; a
  // stream target is flushed and closed. False when a write, the flush or
  // the rename failed (a full disk): the target then stays as it was and the
  // new file is removed. True when nothing is open.
  bool Commit();

  // Removes the new file; the target stays as it was. A stream target is
  // only closed.
  void Abandon();

  // The device and inode of the file written (the new one, or the stream
  // target); false when nothing is open.
  bool Identity(uint64_t& device, uint64_t& inode) const;

 private:
  friend std::vector<const ReplacedOutput*> CommitOutputs(
      const std::vector<ReplacedOutput*>& outputs);
  bool Finish();   // all bytes into the new file, which is closed
  bool Replace();  // the new file renamed over the target

  OwnedFile stream_;
  std::string target_;  // as the caller named it
  // The folder and name of the file replaced, links followed; empty for a
  // stream target.
  std::string folder_;
  std::string base_;
  std::string new_name_;  // the new file's name in `folder_`
  bool finished_ = false;
  SignalCleanup removal_;
};

// Commits `outputs` (those not open are passed over) as one: each is
// flushed into its new file first, and only when every one got all its bytes
// are they renamed over their targets, the stop signals held off meanwhile,
// so that a signal finds every target replaced or none. Otherwise none is
// replaced and every one is abandoned. Returns the outputs that did not get
// all their bytes (or could not be renamed), in the order given; empty when
// all were committed.
std::vector<const ReplacedOutput*> CommitOutputs(const std::vector<ReplacedOutput*>& outputs);

}  // namespace vorn
