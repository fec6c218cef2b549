// Everything a run writes, through one writer: standard output, the listing
// file (-out=), the comparison file (-compfile=) and the JSON Lines (-json=),
// the counts that the summary shows, which roms of the DATs (-dat=) were
// found, for the missing list (-missing=) and the fixdat (-fixdat=), and the
// progress line on standard error's terminal. Entries, the walk's own
// messages and the summary are appended here in the order they are to
// appear, so nothing written to standard output can overtake the listing;
// the scan's examination queue is what appends them, in walk order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/file_examination.h"
#include "listing/scan_progress.h"
#include "platform/replaced_output.h"
#include "refdata/console_type.h"
#include "refdata/dat_findings.h"

namespace vorn {

// An output file of the scan together with its write position (bytes written
// since it was created), which the comparison records need for every entry.
// It takes its target's place when the run's files are closed after a good
// end (CloseScanFiles in listing/scan_files.h).
struct OutputFile {
  ReplacedOutput stream;  // not open: no such file
  std::string name;
  // A write that did not complete leaves the stream's error set, which
  // committing it (ReplacedOutput::Commit) reports.
  uint64_t position = 0;

  bool open() const { return static_cast<bool>(stream); }
};

struct ScanOutput {
  OutputFile listing_file;     // -out=, binary: lines end in "\r\n"
  OutputFile comparison_file;  // -compfile=
  // The files of the -compfile= options that a later one took the place of:
  // a good end leaves them empty.
  std::vector<ReplacedOutput> replaced_comparison_files;
  OutputFile json_file;  // -json=FILE: one object a line, each ending in "\n"
  // -json=-: standard output carries the JSON objects alone; the entries'
  // lines go to the listing file only, and the messages to standard error.
  bool json_on_standard_output = false;

  int64_t files_examined = 0;
  int64_t archive_files_examined = 0;
  int64_t archives_examined = 0;
  FamilyCounts family_counts{};

  ScanProgress progress;

  // Per rom of the run's DATs: matched by some file listed so far.
  DatFindings dat_findings;
  // Written only at the end of a complete walk (WriteDatReports in
  // listing/scan_files.h); otherwise their targets stay as they were.
  OutputFile missing_file;  // -missing=
  OutputFile fixdat_file;   // -fixdat=
  bool dat_reports_written = false;
};

// Appends `entry` to the run: its messages, then its lines to standard
// output, its lines to the listing file, its record to the comparison file
// (positions counted from the listing file's start), its JSON object to the
// JSON Lines, its counts to the run's, its DAT roms to the run's findings;
// then redraws the progress line when that is due. The line is cleared before
// any message. Leaves the entry empty, its buffers kept for the next one.
void AppendEntry(ScanOutput& output, RenderedEntry& entry);

// Appends text of the run's own that is no entry (the summary): `screen` to
// standard output, then `listing` to the listing file when it is open. The
// progress line is cleared first.
void AppendText(ScanOutput& output, std::string_view screen, std::string_view listing = {});

// Writes `bytes` to `file` and advances its position; marks it failed when the
// write does not complete. Does nothing when the file is not open.
void WriteOutput(OutputFile& file, std::string_view bytes);

}  // namespace vorn
