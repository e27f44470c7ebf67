// A program run by the shell, for what the harness does not set up itself:
// its standard output sent elsewhere (a device, a file of the folder, a
// pipe to another program) and the status of a program in a pipeline.
#ifndef TZ_TESTS_SHELL_H
#define TZ_TESTS_SHELL_H

#include <string>
#include <vector>

#include "cli/cli.h"

namespace cli {

inline const Program kShell{"/bin/sh"};

// The arguments of kShell that run `program` with `args` as the command
// `line` says, where "$0" stands for the program and "$@" for its
// arguments: "exec \"$0\" \"$@\" >/dev/full".
inline std::vector<std::string> shell_line(const std::string& line, const Program& program,
                                           const std::vector<std::string>& args = {}) {
  std::vector<std::string> words = {"-c", line, program.path};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// The line that runs the program into a pipe to `reader` (a command) and
// writes the program's own status on the standard error stream as
// "status <n>" once it has ended.
inline std::string piped_to(const std::string& reader) {
  return "{ \"$0\" \"$@\"; echo \"status $?\" >&2; } | " + reader;
}

}  // namespace cli

#endif
