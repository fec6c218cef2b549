// The standard streams of a program. A program started with one of them closed
// would otherwise get that descriptor for the first file it opens, and print
// into it; a program whose output went to a full disk must not end as if all
// was well.
#pragma once

namespace vorn {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. The
// first thing every program does.
void GuardStandardStreams();

// Flushes standard output. False when anything written to it did not reach it
// completely (a full disk, a closed pipe reader).
bool FinishStandardOutput();

}  // namespace vorn
