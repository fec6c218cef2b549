// The run's DAT files, read on a thread of their own while the run's other
// files are opened and the walk and its workers start: the catalog of a DAT
// of a few MiB takes milliseconds to make, which the workers spend taking the
// digests of the first files. Until it is made, the workers leave their
// files' look-ups for later (ScanSettings::dat_catalog_ready), and nothing
// of the listing is written: a DAT that cannot be read ends the run with its
// message before any entry, as if it had been read first.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "platform/status.h"

namespace vorn {

class DatLoading {
 public:
  DatLoading() = default;
  // Waits for the reading.
  ~DatLoading();
  DatLoading(const DatLoading&) = delete;
  DatLoading& operator=(const DatLoading&) = delete;

  // Starts reading the DAT files `names`, in their order, up to the first
  // that cannot be read, into settings.dat_catalog; sets
  // settings.dat_catalog_ready, which turns true once the catalog is made or
  // a file failed. The catalog is read once it is true. Read here when no
  // thread can be started.
  void Start(std::vector<std::string> names, ScanSettings& settings);

  // True between Start and the first Finish.
  bool pending() const { return started_ && !finished_; }

  // Waits for the reading and, the first time, puts the catalog to use in
  // `settings` and `output` (the digests the catalog needs, under -strict,
  // and the findings). The failure of the first file that could not be read,
  // every time; ok when every file was read or none was named. What the
  // reading threw (std::bad_alloc) is thrown here, every time.
  Status Finish(ScanSettings& settings, ScanOutput& output);

  // Waits for the reading; the position among the names of the file that
  // could not be read, or the count of names when every file was read.
  size_t FailedAt();

 private:
  void Read(ScanSettings& settings);
  void Join();

  std::vector<std::string> names_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  Status status_;
  std::exception_ptr failure_;  // what reading them threw
  size_t failed_at_ = 0;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace vorn
