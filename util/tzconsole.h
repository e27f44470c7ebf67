// The standard output of a program: the console log a user may send to a
// file, a device or a pipe.
//
// A write there that fails (a full disk, /dev/full, a file-size limit, a
// closed pipe when SIGPIPE was ignored at the start) does not stop the
// program: its files are worth more than its log. The failure is found
// where the program flushes the standard output (a prompt) and at its end,
// reported once on the standard error stream, and the exit status becomes
// 1. Both the C++ stream std::cout and the C stream stdout under it are
// checked: the C++ stream writes through the C stream. A pipe closed by its
// reader while SIGPIPE is caught is a stop of the program instead
// (tzsignal.h), and not reported here.
#ifndef TZCONSOLE_H
#define TZCONSOLE_H

namespace tz {

// The program's name in the report; set at the start.
void NameConsoleProgram(const char* program);
// Flushes the standard output and tells whether every write to it so far
// succeeded. The first failure found is reported:
// "<program>: the standard output cannot be written: the console log is
// incomplete."
bool ConsoleWritten();
// The exit status of a program that ends with `status`: the console is
// checked (ConsoleWritten), and a status 0 becomes 1 when it failed.
int ConsoleStatus(int status);

}  // namespace tz

#endif
