#include "scan/dat_loading.h"

#include <exception>
#include <system_error>
#include <utility>

#include "listing/scan_files.h"
#include "refdata/dat_findings.h"
#include "refdata/dat_index.h"
#include "refdata/dat_load.h"

namespace vorn {

DatLoading::~DatLoading() { Join(); }

void DatLoading::Start(std::vector<std::string> names, ScanSettings& settings) {
  names_ = std::move(names);
  started_ = true;
  settings.dat_catalog_ready = &ready_;
  try {
    thread_ = std::thread([this, &settings] {
      // A new thread may take the processor of the one that started it, and
      // keep it for the whole reading while the walk waits: it gives way
      // first, and another processor takes it up.
      std::this_thread::yield();
      Read(settings);
    });
  } catch (const std::system_error&) {
    // No thread to spare: read here.
    Read(settings);
  }
}

void DatLoading::Read(ScanSettings& settings) {
  failed_at_ = names_.size();
  try {
    std::vector<DatFile> dats;
    for (size_t i = 0; i < names_.size(); ++i) {
      Result<std::vector<DatFile>> loaded = LoadDatFile(names_[i]);
      if (!loaded.ok()) {
        status_ = loaded.status();
        failed_at_ = i;
        break;
      }
      for (DatFile& dat : *loaded) dats.push_back(std::move(dat));
    }
    if (status_.ok()) settings.dat_catalog = MakeDatCatalog(std::move(dats));
  } catch (...) {
    // Out of memory: thrown where the run waits for the catalog, as the
    // reading would throw there on the run's own thread.
    failure_ = std::current_exception();
    failed_at_ = 0;
  }
  ready_.store(true, std::memory_order_release);
  ready_.notify_all();
}

void DatLoading::Join() {
  if (thread_.joinable()) thread_.join();
}

size_t DatLoading::FailedAt() {
  Join();
  return failed_at_;
}

Status DatLoading::Finish(ScanSettings& settings, ScanOutput& output) {
  if (!started_) return Status();
  Join();
  if (failure_) std::rethrow_exception(failure_);
  if (!finished_) {
    finished_ = true;
    if (status_.ok()) {
      // Without -strict the CRC-32 alone, which the workers took already.
      if (settings.strict) settings.digests = DigestsForCatalog(settings.dat_catalog, true);
      output.dat_findings = NothingFound(settings.dat_catalog);
    }
  }
  return status_;
}

}  // namespace vorn
