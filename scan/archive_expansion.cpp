// (Placeholder until archive expansion lands.)
#include "scan/archive_expansion.h"

namespace vorn {

void PrepareScratchDirectory(ScanOptions&) {}
void ExpandArchives(ScanContext&, const ScanOptions&, const std::string&, ArchiveKind) {}
void FinishScratchDirectory() {}

}  // namespace vorn
