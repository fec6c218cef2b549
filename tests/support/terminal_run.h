// Running a built program with a pseudo-terminal on its standard error (and,
// when asked, on its standard output too), as a user at a terminal runs it.
#pragma once

#include <string>
#include <vector>

namespace vorn::test {

struct TerminalRun {
  int status = -1;       // exit status, or -1 when killed by a signal (which fails the test)
  std::string terminal;  // every byte the program wrote to the terminal
  std::string output;    // standard output, when it was not the terminal
};

// Runs `program` with `arguments` in `directory` and the environment TZ=UTC,
// standard input from /dev/null, standard error on a new pseudo-terminal of
// `columns` columns, and standard output on that same terminal when
// `output_on_terminal`, else into a pipe.
TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory, int columns = 80,
                          bool output_on_terminal = false);

}  // namespace vorn::test
