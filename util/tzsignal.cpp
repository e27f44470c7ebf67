#include "tzsignal.h"

#include <cstdio>

#include "tztemp.h"

namespace tz {

namespace detail {
volatile std::sig_atomic_t stop_signal = 0;
}

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr std::size_t kCount = sizeof kStopSignals / sizeof kStopSignals[0];
bool g_caught[kCount] = {};
void (*g_handler)(int) = nullptr;

// Ends the program at once, as the signal itself does, without the
// temporary files of the run.
void end_now(int sig) {
  RemoveTemporaries();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered when the handler returns
}

void note_stop(int sig) {
  if (detail::stop_signal == 0) {
    detail::stop_signal = sig;
    return;
  }
  // Every write to a closed pipe sends SIGPIPE again: never a second stop.
  if (sig != SIGPIPE) end_now(sig);
}

// Installs the handler of every stop signal caught, `restart` deciding
// whether an interrupted read goes on waiting.
void install(bool restart) {
  struct sigaction sa {};
  sa.sa_handler = g_handler;
  sigemptyset(&sa.sa_mask);
  for (int s : kStopSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = restart ? SA_RESTART : 0;
  for (std::size_t k = 0; k < kCount; ++k)
    if (g_caught[k]) sigaction(kStopSignals[k], &sa, nullptr);
}

// Catches every stop signal not ignored at the start with `handler`.
void catch_all(void (*handler)(int)) {
  g_handler = handler;
  for (std::size_t k = 0; k < kCount; ++k) {
    struct sigaction old {};
    g_caught[k] = sigaction(kStopSignals[k], nullptr, &old) == 0 && old.sa_handler != SIG_IGN;
  }
  install(true);
}

}  // namespace

void CatchStopSignals() { catch_all(note_stop); }

void EndAtStopSignals() { catch_all(end_now); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

const char* SignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "SIGPIPE";
    default: {
      static char name[32];
      std::snprintf(name, sizeof name, "signal %d", sig);
      return name;
    }
  }
}

InterruptibleReads::InterruptibleReads() {
  if (g_handler) install(false);
}

InterruptibleReads::~InterruptibleReads() {
  if (g_handler) install(true);
}

StopSignalsHeld::StopSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : kStopSignals) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &before_);
}

StopSignalsHeld::~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace tz
