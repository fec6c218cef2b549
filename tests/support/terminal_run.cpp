#include "tests/support/terminal_run.h"

#include "tests/support/test_support.h"

namespace vorn::test {

TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory, int columns, bool output_on_terminal) {
  ChildSpec spec;
  spec.program = program;
  spec.arguments = arguments;
  spec.directory = directory;
  spec.environment = {"TZ=UTC"};
  spec.only_environment = true;
  spec.output = output_on_terminal ? Terminal() : Captured();
  spec.errors = Terminal();
  spec.new_session = true;
  spec.terminal_columns = columns;
  ChildResult child = RunChild(spec);
  TerminalRun result;
  result.terminal = std::move(child.terminal);
  RunResult run = ProgramResult(program, std::move(child));
  result.status = run.status;
  result.output = std::move(run.output);
  return result;
}

}  // namespace vorn::test
