// The signals a program meets from outside.
//
// A stop asked by a signal (SIGINT: Ctrl-C; SIGTERM: kill; SIGHUP: the
// terminal closed) ends a program in one of two ways:
//  - CatchStopSignals (the simulation): the stop is noted, not obeyed at
//    once: the program asks StopSignal() where it can end without losing
//    what it computed (after a step, at a prompt) and ends there. A second
//    stop signal ends the program at once, as the signal would, after
//    removing the temporary files of the run (tztemp.h). A write to a pipe
//    whose reader has gone (SIGPIPE: `| head`) is noted as a stop too, but
//    never ends the program at once: every later write to that pipe sends
//    it again.
//  - EndAtStopSignals (the preparation tools, whose outputs are all or
//    nothing): every stop signal, SIGPIPE included, ends the program at
//    once, as the signal would, after removing the temporary files of the
//    run; earlier files of the outputs' names stay as they were.
// A signal that was ignored when the program started (nohup) stays ignored.
//
// A file-size limit (ulimit -f) sends SIGXFSZ, which would kill the program
// in the middle of a line; ignored, the limit is a write that fails and is
// reported like a full disk.
#ifndef TZSIGNAL_H
#define TZSIGNAL_H

#include <signal.h>

#include <csignal>

namespace tz {

namespace detail {
extern volatile std::sig_atomic_t stop_signal;
}

// Installs the handlers that note the stop signals; reads that wait go on
// after the handler (see InterruptibleReads).
void CatchStopSignals();
// Installs the handlers that end the program at every stop signal.
void EndAtStopSignals();
// Makes a write beyond a file-size limit fail instead of killing.
void IgnoreFileSizeSignal();
// The first stop signal noted; 0 while none has come.
inline int StopSignal() { return detail::stop_signal; }
// "SIGINT", "SIGTERM", "SIGHUP", "SIGPIPE"; "signal <n>" for others.
const char* SignalName(int sig);

// While one lives, a read that waits for input (a prompt) is interrupted by
// a stop signal: it fails with EINTR instead of going on waiting. Check
// StopSignal() before the read and when it fails.
class InterruptibleReads {
 public:
  InterruptibleReads();
  ~InterruptibleReads();
  InterruptibleReads(const InterruptibleReads&) = delete;
  InterruptibleReads& operator=(const InterruptibleReads&) = delete;
};

// While one lives, the stop signals wait: a step that a stop must not cut
// in two (a temporary file made and listed, files put in place together)
// runs whole, and a signal that came meanwhile is delivered at its end.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace tz

#endif
