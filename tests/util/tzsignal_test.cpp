#include "tzsignal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "cli/cli.h"
#include "tzreplace.h"
#include "tztemp.h"

namespace {

// A stop signal is noted and the program goes on; a second one ends it at
// once, as the signal does, with the temporary files of its replacements
// removed. A signal ignored at the start stays ignored.
TEST(StopSignals, TheFirstIsNotedTheSecondEndsTheProgram) {
  cli::Folder d;
  const std::string path = d.file("state.tst");
  // A child of this process, in this folder.
  cli::Child child(
      [&] {
        std::signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        tz::CatchStopSignals();
        std::raise(SIGHUP);
        if (tz::StopSignal() != 0) return 1;
        std::raise(SIGTERM);
        if (tz::StopSignal() != SIGTERM || std::string(tz::SignalName(SIGTERM)) != "SIGTERM") return 2;
        tz::ReplacementBatch batch;
        tz::FileReplacement r(path);
        std::FILE* f = r.Open();
        if (!f || !r.Close()) return 3;
        batch.Add(r);
        std::raise(SIGINT);
        return 4;
      },
      d.path());
  EXPECT_EQ(child.finish().status, 128 + SIGINT);
  EXPECT_TRUE(d.entries().empty());
}

// A closed pipe is a stop like the others when it comes first; it comes
// again at every write to the pipe, and is never the second stop that ends
// the program at once, whether it comes after itself or after another.
TEST(StopSignals, AClosedPipeIsAStopButNeverTheSecond) {
  cli::Folder d;
  const struct {
    int first;
    int status;  // after SIGPIPE twice, then SIGTERM
  } cases[] = {{SIGPIPE, 128 + SIGTERM}, {SIGINT, 128 + SIGTERM}};
  for (const auto& c : cases) {
    cli::Child child(
        [&] {
          tz::CatchStopSignals();
          std::raise(c.first);
          std::raise(SIGPIPE);
          std::raise(SIGPIPE);
          if (tz::StopSignal() != c.first || std::string(tz::SignalName(SIGPIPE)) != "SIGPIPE") return 1;
          std::raise(SIGTERM);
          return 2;
        },
        d.path());
    EXPECT_EQ(child.finish().status, c.status) << tz::SignalName(c.first);
  }
}

// Under EndAtStopSignals every stop signal ends the program at once, as
// the signal does, without the temporary files listed; one ignored at the
// start stays ignored.
TEST(StopSignals, EveryStopEndsAToolAtOnceWithoutItsTemporaries) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    cli::Folder d;
    const std::string kept = d.file("kept.dat");
    cli::Child child(
        [&] {
          std::signal(SIGQUIT, SIG_IGN);
          tz::EndAtStopSignals();
          std::string name = kept + ".XXXXXX";
          static tz::ListedTemp temp;  // a stop runs no destructor
          if (temp.Make(name) < 0) return 1;
          cli::write_file(kept, "kept\n");
          std::raise(sig);
          return 2;
        },
        d.path());
    EXPECT_EQ(child.finish().status, 128 + sig) << tz::SignalName(sig);
    EXPECT_EQ(d.entries(), std::set<std::string>{"kept.dat"}) << tz::SignalName(sig);
  }
  cli::Folder d;
  cli::Child nohup(
      [] {
        std::signal(SIGHUP, SIG_IGN);
        tz::EndAtStopSignals();
        std::raise(SIGHUP);
        return 3;
      },
      d.path());
  EXPECT_EQ(nohup.finish().status, 3);
}

// While the stop signals are held, a step runs whole; the signal that came
// meanwhile is delivered at its end.
TEST(StopSignals, AHeldStepRunsWholeAndTheStopFollows) {
  cli::Folder d;
  cli::Child child(
      [&] {
        tz::EndAtStopSignals();
        {
          tz::StopSignalsHeld held;
          std::raise(SIGTERM);
          cli::write_file(d.file("whole.dat"), "done\n");
        }
        return 1;
      },
      d.path());
  EXPECT_EQ(child.finish().status, 128 + SIGTERM);
  EXPECT_EQ(d.read("whole.dat"), "done\n");
}

}  // namespace
