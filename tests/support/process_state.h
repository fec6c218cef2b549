// What Linux's /proc says of a process: whether it ended, what it waits in,
// which signals wait for it. For a test that must act only once another
// process has reached a point.
#pragma once

#include <string>
#include <vector>

namespace vorn::test {

// The process `pid` (which need not be a child of this one) is gone or a
// zombie (an orphan's new parent may reap it late).
bool ProcessEnded(int pid);

// The thread `tid` of this process is asleep (waiting for a lock, a
// condition, a system call).
bool ThreadAsleep(int tid);

// The process `pid` waits in opening a FIFO, for the other end.
bool WaitsToOpenAFifo(int pid);

// `signal_number` is sent to the process `pid` but not yet taken.
bool SignalPending(int pid, int signal_number);

// The children of the process `pid` (of any of its threads).
std::vector<int> ChildrenOf(int pid);

// The process's name: its program's name, cut to 15 bytes.
std::string CommandName(int pid);

}  // namespace vorn::test
