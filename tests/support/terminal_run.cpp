/*
 * Builds a launch whose session, environment and terminal are its own, runs it to its end, and
 * splits what came back into terminal bytes and the usual program result.
 */
#include "tests/support/terminal_run.h"

#include "tests/support/test_support.h"

namespace vorn::test {

TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory, int columns, bool output_on_terminal) {
  ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.directory = directory;
  launch.environment = {"TZ=UTC"};
  launch.only_environment = true;
  launch.output = output_on_terminal ? Terminal() : Captured();
  launch.errors = Terminal();
  launch.new_session = true;
  launch.terminal_columns = columns;
  ChildResult child = RunChild(launch);
  TerminalRun result;
  // Taken out before ProgramResult, which consumes `child` and passes on only its status, output
  // and errors.
  result.terminal = std::move(child.terminal);
  RunResult run = ProgramResult(program, std::move(child));
  result.status = run.status;
  result.output = std::move(run.output);
  return result;
}

}  // namespace vorn::test
