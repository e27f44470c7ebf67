// The console of a program (its standard output) that cannot be written:
// the unit, then the four programs with their console on a full device or
// cut by a file-size limit.
#include "tzconsole.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "cli/chain.h"
#include "cli/cli.h"
#include "cli/shell.h"
#include "tzsignal.h"

namespace {

const std::string kReport = "prog: the standard output cannot be written: the console log is incomplete.\n";

// In a child: its standard output on `path`.
void console_on(const char* path) {
  const int fd = open(path, O_WRONLY);
  dup2(fd, 1);
  close(fd);
}

// A console that takes every write is never reported; one that takes none
// (a full device) is reported once, whether the C or the C++ stream wrote
// to it, and the status of a sound end becomes 1, any other stays.
TEST(Console, AFailedConsoleIsReportedOnceAndMakesTheStatus1) {
  cli::Folder d;
  cli::Child sound(
      [] {
        tz::NameConsoleProgram("prog");
        std::printf("a line\n");
        std::cout << "another" << std::endl;
        return tz::ConsoleWritten() && tz::ConsoleStatus(0) == 0 ? 0 : 1;
      },
      d.path());
  cli::Result r = sound.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a line\nanother\n");
  EXPECT_EQ(r.err, "");
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const struct {
    const char* what;
    void (*write)();
  } cases[] = {
      {"C", [] { std::printf("a line\n"); }},
      {"C++", [] { std::cout << "a line" << std::endl; }},
      {"C++, no flush", [] { std::cout << std::string(100000, 'x'); }},
  };
  for (const auto& c : cases) {
    cli::Child full(
        [&] {
          tz::NameConsoleProgram("prog");
          console_on("/dev/full");
          c.write();
          if (tz::ConsoleWritten() || tz::ConsoleWritten()) return 1;
          return tz::ConsoleStatus(0) * 10 + tz::ConsoleStatus(3);
        },
        d.path());
    r = full.finish();
    EXPECT_EQ(r.status, 13) << c.what;
    EXPECT_EQ(r.err, kReport) << c.what;
  }
}

// A pipe closed by its reader while SIGPIPE is caught is a stop, which the
// program announces itself: the console is not reported besides.
TEST(Console, AClosedPipeNotedAsAStopIsNotReported) {
  cli::Folder d;
  cli::Child child(
      [] {
        tz::NameConsoleProgram("prog");
        tz::CatchStopSignals();
        int p[2];
        if (pipe(p) != 0) return 1;
        close(p[0]);
        dup2(p[1], 1);
        std::printf("a line\n");
        if (tz::ConsoleWritten() || tz::StopSignal() != SIGPIPE) return 2;
        return tz::ConsoleStatus(128 + SIGPIPE);
      },
      d.path());
  cli::Result r = child.finish();
  EXPECT_EQ(r.status, 128 + SIGPIPE);
  EXPECT_EQ(r.err, "");
}

// ---- the four programs ----

// One program of the chain: its arguments and answers, the files it reads
// and the files it writes.
struct Step {
  const cli::Program& program;
  std::vector<std::string> args;
  std::string answers;  // a file of the examples
  std::vector<std::string> inputs, outputs;
};

std::vector<Step> chain() {
  return {
      {cli::pelmic, {"edges.dat", "nodes.dat", "basin.e4"}, "", {"edges.dat", "nodes.dat"}, {"basin.e4"}},
      {cli::dorvask, {"basin.e4", "basin.con"}, "", {"basin.e4"}, {"basin.con"}},
      {cli::sarnolt, {}, "sarnolt.answers", {"basin.con"}, {"basin.pmt", "basin.ist"}},
      {cli::tmorvelan2d,
       {},
       "tmorvelan2d.answers",
       {"basin.con", "basin.pmt", "basin.ist", "radarRain_4.dat", "tmorvelan2d.pmt", "tmorvelan2d.ist"},
       {"tmorvelan2d.out", "tmorvelan2d.sat", "tmorvelan2d.stg", "all_rain.dat", "tmorvelan2d.tst", "tmorvelan2d.tsd",
        "basin.ist.tst"}},
  };
}

// The program's name in its report of the console.
std::string report_of(const Step& s) {
  const std::string path = s.program.path;
  return path.substr(path.rfind('/') + 1) + ": the standard output cannot be written: the console log is incomplete.\n";
}

// Each program of the chain with its console on a full device does its
// whole work: the files it writes are those of a run with a sound console,
// byte for byte, nothing else is left, its error stream is that of the
// sound run with one line more, the report of the console, and its status
// is 1.
TEST(Console, EveryProgramWritesItsFilesWhenItsConsoleIsAFullDevice) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  cli::Folder sound;
  for (const std::string& f : cli::chain_inputs()) sound.copy_in(cli::examples_dir() + f, f);
  for (const Step& s : chain()) {
    const std::string name = s.program.path.substr(s.program.path.rfind('/') + 1);
    const std::string answers = s.answers.empty() ? "" : cli::read_file(cli::examples_dir() + s.answers);
    cli::Folder full;
    for (const std::string& f : s.inputs) full.copy_in(sound.file(f), f);
    const cli::Result ok = cli::run(s.program, s.args, sound.path(), answers);
    ASSERT_EQ(ok.status, 0) << name << ok.err;
    const cli::Result r = cli::run(cli::kShell, cli::shell_line("exec \"$0\" \"$@\" >/dev/full", s.program, s.args),
                                   full.path(), answers);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "") << name;
    const std::size_t at = r.err.find(report_of(s));
    ASSERT_NE(at, std::string::npos) << name << r.err;
    EXPECT_EQ(r.err.substr(0, at) + r.err.substr(at + report_of(s).size()), ok.err) << name;
    std::set<std::string> names(s.inputs.begin(), s.inputs.end());
    for (const std::string& f : s.outputs) {
      names.insert(f);
      EXPECT_EQ(full.read(f), sound.read(f)) << name << " " << f;
    }
    EXPECT_EQ(full.entries(), names) << name;
  }
}

// A file-size limit cuts tmorvelan2d's console log sent to a file (the
// series are shorter than the log): the log holds the limit's bytes of the
// sound run's console, cut within a line, the series and terminal files
// are written whole, and the status is 1.
TEST(Console, AFileSizeLimitCutsTheConsoleLogAndTheRunGoesOn) {
  cli::Folder sound, cut;
  cli::prepare_basin(sound, cli::examples_dir());
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const Step s = chain()[3];
  for (const std::string& f : s.inputs) cut.copy_in(sound.file(f), f);
  const std::string answers = cli::read_file(cli::examples_dir() + s.answers);
  const cli::Result ok = cli::run(s.program, {}, sound.path(), answers);
  ASSERT_EQ(ok.status, 0) << ok.err;
  const std::size_t limit = 8192;
  ASSERT_GT(ok.out.size(), limit);
  cli::Result r = cli::check(cli::kShell, cut,
                             cli::Case("a console log of 8 kB")
                                 .args(cli::shell_line("exec \"$0\" >console.log", s.program))
                                 .input(answers)
                                 .file_size_limit(limit)
                                 .status(1)
                                 .out("")
                                 .writes("console.log", ok.out.substr(0, limit)));
  EXPECT_NE(r.err.find(report_of(s)), std::string::npos) << r.err;
  for (const std::string& f : s.outputs) EXPECT_EQ(cut.read(f), sound.read(f)) << f;
}

}  // namespace
