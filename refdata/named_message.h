// Messages that name a file, and the one place where a companion program
// prints the failure of its run. A name may come from a command line or from
// the head of a comparison data file, and its bytes must not reach the
// terminal as line ends or control sequences: it is shown through MessageText.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorn {

// `format`, which holds one "%s", with `name` as MessageText shows it.
std::string NamedMessage(std::string_view format, std::string_view name);

// `format`, which holds two "%s", with `name` and `other` in that order.
std::string NamedMessage(std::string_view format, std::string_view name, std::string_view other);

// A failure whose message is NamedMessage(format, name).
Status NamedFailure(std::string_view format, std::string_view name);

// The end of a companion program's run: the message of a failure is printed
// on standard output, once. Returns the exit status: 0 when `run` is ok, else 1.
int ExitStatusAfter(const Status& run);

}  // namespace vorn
