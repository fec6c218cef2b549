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

// The end of every program: FinishStandardOutput, and when it fails, the line
// "Could not write standard output" on standard error (the one place left to
// say so) and 1 instead of `status`. Returns the status to end with.
int EndWithStandardOutput(int status);

}  // namespace vorn
