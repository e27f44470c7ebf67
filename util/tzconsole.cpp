/*
 * Flushes std::cout and stdout, then checks both for errors. The first failure is reported only
 * once, using g_reported, under the name given to NameConsoleProgram.
 */
#include "tzconsole.h"

#include <csignal>
#include <cstdio>
#include <iostream>

#include "tzsignal.h"

namespace tz {

namespace {
const char* g_program = "";
bool g_reported = false;
}  // namespace

void NameConsoleProgram(const char* program) { g_program = program; }

bool ConsoleWritten() {
  std::cout.flush();
  std::fflush(stdout);
  const bool written = !std::cout.fail() && std::ferror(stdout) == 0;
  // No report is made when the program is stopping because of SIGPIPE.
  if (!written && !g_reported && StopSignal() != SIGPIPE) {
    g_reported = true;
    std::fprintf(stderr, "%s: the standard output cannot be written: the console log is incomplete.\n", g_program);
    std::fflush(stderr);
  }
  return written;
}

int ConsoleStatus(int status) { return !ConsoleWritten() && status == 0 ? 1 : status; }

}  // namespace tz
