// How the runs the docs tell of end, and what they say, against the
// programs: a run short of its time (status 2) or that computed nothing,
// the docs' scripts and a chain of runs that stop on it, rain records that
// cannot be used or that change while a run holds them, a start whose
// files do not hold together, outputs and a console that cannot be
// written, a console pipe closed by its reader. Every message a doc quotes
// here is the line the program prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/chain.h"
#include "cli/cli.h"
#include "cli/series.h"
#include "docs.h"

#if defined(TZ_PELMIC_EXE) && defined(TZ_DORVASK_EXE) && defined(TZ_SARNOLT_EXE) && defined(TZ_TMORVELAN2D_EXE)

namespace {

using cli::Case;
using cli::Folder;
using cli::Result;
using cli::series;
using docs::Example;
using docs::ExpectQuotesLine;
using docs::ExpectSays;
using docs::kExamples;

const char* const kReadme = "README.md";
const char* const kRunning = "docs/running.md";
const char* const kFormats = "docs/formats.md";

// The small basin's rain file, its line 12 (the first value: x cell 0 of
// the northern row of the record of 1200 s) given another value.
std::string RainWith1200(const std::string& value) {
  return docs::WithLine(Example("radarRain_4.dat"), 12, value + " 100.0");
}

// The small basin's rain file up to its record of 1800 s.
std::string RainUpTo1800() {
  const std::string rain = Example("radarRain_4.dat");
  return rain.substr(0, rain.find("\n2400 ") + 1);
}

const std::string kNoDataAfter1800 =
    "# Error : The simulation ended at current_time = 1800, short of 2400 : radarRain_4.dat has no data after 1800.";

// ---- runs short of their time -------------------------------------------------

// A run whose rain file cannot give a record it needs goes as far as the
// usable records reach, writes its files for the time reached and, ended
// with Y, says why on its last line and ends with 2 (1 at the end of its
// answers); one whose first step lacks rain computes nothing and changes
// nothing (1).
TEST(ManualEnds, RunShortOfItsTimeSaysWhy) {
  const std::string rain = Example("radarRain_4.dat");
  const std::string closing = "# Error : The simulation ended";
  const struct {
    const char* name;
    std::string rain, answers;
    int status;
    std::string last;                                         // the last line of the error stream
    long reached;                                             // the time of the files written; 0: none written
    std::vector<std::pair<const char*, std::string>> quoted;  // a doc and the head of an error line it quotes
  } rows[] = {
      {"no record after 1800 s",
       RainUpTo1800(),
       "2400\n600\nY\n",
       2,
       kNoDataAfter1800,
       1800,
       {{kRunning, closing}, {kReadme, closing}}},
      {"a record that is not finite",
       RainWith1200("inf"),
       "2400\n600\nY\n",
       2,
       "# Error : The simulation ended at current_time = 600, short of 2400 : radarRain_4.dat, record of time 1200, "
       "line 12: 'inf' is not a finite number.",
       600,
       {{kRunning, "E : i_file_matrix.cpp : 130 : "}, {kRunning, closing}, {kReadme, closing}}},
      {"a radar's no-data value",
       RainWith1200("-9999"),
       "2400\n600\nY\n",
       2,
       "# Error : The simulation ended at current_time = 600, short of 2400 : radarRain_4.dat, record of time 1200, "
       "line 12: '-9999' is negative: rain cannot be below 0 (replace the no-data values).",
       600,
       {{kFormats, "E : i_file_matrix.cpp : 130 : "}}},
      {"a record still being written",
       docs::FirstLines(rain, 12),
       "2400\n600\nY\n",
       2,
       "# Error : The simulation ended at current_time = 600, short of 2400 : radarRain_4.dat has no data after 600.",
       600,
       {{kRunning, "W : i_file_matrix.cpp : 120 : "}}},
      {"the answers end short of the time", RainUpTo1800(), "2400\n600\n", 1, kNoDataAfter1800, 1800, {}},
      {"no rain for the first step",
       docs::FirstLines(rain, 7),
       "1800\n600\nY\n",
       1,
       "# Error : No step was computed from current_time = 0 : the output files, tmorvelan2d.tst, tmorvelan2d.tsd "
       "and the terminal files of the components are left as they were.",
       0,
       {{kReadme, "# Error : No step was computed"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    cli::prepare_basin(d, kExamples);
    d.write("radarRain_4.dat", row.rain);
    Case c(row.name);
    c.input(row.answers).env("QAVLENSDIR", "").status(row.status).err(cli::ends_with(row.last + "\n"));
    if (row.reached == 0)
      for (const char* f : {"tmorvelan2d.out", "all_rain.dat", "tmorvelan2d.tst", "tmorvelan2d.tsd", "basin.ist.tst"})
        c.writes(f, cli::absent());
    const Result r = cli::check(cli::tmorvelan2d, d, c);
    if (row.reached != 0) {
      EXPECT_EQ(series(d.read("tmorvelan2d.out")).back().first, row.reached);
      EXPECT_EQ(series(d.read("all_rain.dat")).back().first, row.reached);
      EXPECT_NE(d.read("tmorvelan2d.tst").find("\n# current_time = " + std::to_string(row.reached) + " \n"),
                std::string::npos);
    }
    for (const auto& q : row.quoted) ExpectQuotesLine(q.first, r.err, q.second);
  }
  ExpectSays(kReadme, "the line is given at the end of the input too, whose status is 1");
}

// The scripts of the docs stop on a run short of its time, say so and
// print nothing from it: steps.sh (the table's head, then no row) on the
// small basin and run.sh (no event, no balance) on the reaches' basin,
// each with a rain record that is not finite.
TEST(ManualEnds, ScriptsStopOnARunShortOfItsTime) {
  const struct {
    const char* name;
    std::function<void(const Folder&)> prepare;
    std::vector<std::string> args;
    std::string out, err;
    const char* doc;
    const char* shown;  // the command as the doc gives it
  } rows[] = {
      {"steps.sh",
       [](const Folder& d) {
         cli::prepare_basin(d, kExamples);
         d.write("radarRain_4.dat", RainWith1200("inf"));
       },
       {kExamples + "steps.sh", "3600", "600", "10", "5"},
       docs::FirstLines(Example("steps-small.txt"), 2),
       "steps.sh: the run 10 ended short of the 3600 s asked (status 2), and gives no row:\n"
       "# Error : The simulation ended at current_time = 600, short of 3600 : radarRain_4.dat, record of time 1200, "
       "line 12: 'inf' is not a finite number.\n",
       kRunning,
       "`sh steps.sh 3600 600 10 5`"},
      {"run.sh",
       [](const Folder& d) {
         for (const char* f : {"nodes.dat", "edges.dat", "radarRain_4.dat", "tmorvelan2d.pmt", "tmorvelan2d.ist",
                               "sarnolt.answers", "tmorvelan2d.answers", "run.sh"})
           d.copy_in(kExamples + "reaches/" + f, f);
         docs::CopyExamples(d, {"to-v5.awk", "event.awk", "balance.awk"});
         d.write("radarRain_4.dat", docs::WithLine(d.read("radarRain_4.dat"), 9, "60.0 inf"));
       },
       {"run.sh"},
       "",
       "run.sh: tmorvelan2d ended short of the time asked (status 2):\n"
       "# Error : The simulation ended at current_time = 600, short of 7200 : radarRain_4.dat, record of time 1200, "
       "line 9: 'inf' is not a finite number.\n",
       kFormats,
       "run `sh run.sh` there"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    row.prepare(d);
    cli::check(docs::kShell, d,
               Case(row.name).args(row.args).env("PATH", docs::ProgramPath()).status(2).out(row.out).err(row.err));
    ExpectSays(row.doc, row.err);
    ExpectSays(row.doc, row.shown);
  }
}

// A day at a time, each day's end the next one's start: a day short of its
// time stops the line before restart.sh, and the folder keeps the day's
// start; the rain completed, the line run again computes the day from its
// start as one unbroken run does, and makes its end the next start.
TEST(ManualEnds, DayIsChainedOnlyWhenItReachedItsTime) {
  const std::string line = "tmorvelan2d < day.answers && sh restart.sh";
  ExpectSays(kRunning, "    " + line + "\n");
  Folder whole;
  cli::prepare_basin(whole, kExamples);
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, whole.path(), "2400\n600\nY\n").status, 0);

  Folder d;
  cli::prepare_basin(d, kExamples);
  docs::CopyExamples(d, {"restart.sh"});
  d.write("day.answers", "2400\n600\nY\n");
  d.write("radarRain_4.dat", RainUpTo1800());
  cli::check(docs::kShell, d,
             docs::Command(line)
                 .env("QAVLENSDIR", "")
                 .status(2)
                 .err(cli::ends_with(kNoDataAfter1800 + "\n"))
                 .writes("tmorvelan2d.ist", Example("tmorvelan2d.ist"))
                 .writes("basin.ist", Example("basin.ist"))
                 .writes("tmorvelan2d.isd", cli::absent())
                 .writes("runs/start/tmorvelan2d.ist", cli::absent()));

  d.copy_in(kExamples + "radarRain_4.dat", "radarRain_4.dat");
  cli::check(docs::kShell, d,
             docs::Command(line)
                 .status(0)
                 .out(cli::ends_with("restart.sh: the next run starts at 2400 s\n"))
                 .writes("runs/2400/tmorvelan2d.out", whole.read("tmorvelan2d.out"))
                 .writes("tmorvelan2d.isd", whole.read("tmorvelan2d.tsd")));
}

// ---- rain records ---------------------------------------------------------------

// A record the run holds, given other values while it waits at the Quit
// prompt, is named once, at the first read after the change; the values
// read before are used, and the series are those of an unbroken run.
TEST(ManualEnds, RainRecordChangedWhileHeldIsNamedOnce) {
  Folder whole;
  cli::prepare_basin(whole, kExamples);
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, whole.path(), "3000\n600\nY\n").status, 0);

  Folder d;
  cli::prepare_basin(d, kExamples);
  long mtime = 4102444800;
  auto changed = [&mtime](const std::string& text) {
    return [&mtime, text](const Folder& f) {
      f.write("radarRain_4.dat", text);
      cli::set_mtime(f.file("radarRain_4.dat"), mtime++);
    };
  };
  const std::string edited = docs::WithLine(Example("radarRain_4.dat"), 18, "30.0 0.0");
  Case c("the record of 2400 s changed");
  c.env("QAVLENSDIR", "")
      .step("time_step = ", "1800\n")
      .step("increment = ", "600\n")
      .step("# Quit? [Y / N] : ", changed(edited), "N\n")
      .step("time_step = ", "600\n")
      .step("increment = ", "600\n")
      .step("# Quit? [Y / N] : ", changed(edited + "# read again\n"), "N\n")
      .step("time_step = ", "600\n")
      .step("increment = ", "600\n")
      .step("# Quit? [Y / N] : ", "Y\n")
      .status(0)
      .writes("tmorvelan2d.out", whole.read("tmorvelan2d.out"))
      .writes("all_rain.dat", whole.read("all_rain.dat"));
  const Result r = cli::check(cli::tmorvelan2d, d, c);
  auto count = [&r](const std::string& part) {
    int n = 0;
    for (std::size_t at = r.err.find(part); at != std::string::npos; at = r.err.find(part, at + 1)) ++n;
    return n;
  };
  const std::string head = "W : i_file_matrix.cpp : 180 : ";
  ExpectQuotesLine(kRunning, r.err, head);
  EXPECT_EQ(count(head), 1) << r.err;
  EXPECT_EQ(count("File: radarRain_4.dat  newest data time : 3600\n"), 3) << "read three times: " << r.err;
}

// A radar's no-data values refused (the run above), then replaced by 0
// with the awk line of formats.md: the run reaches its time.
TEST(ManualEnds, NoDataValuesReplacedByTheDocsAwk) {
  const std::string doc = cli::read_file(docs::kTop + "/docs/formats.md");
  const std::size_t at = doc.find("```\nawk '/^#/ || NF == 0");
  ASSERT_NE(at, std::string::npos);
  const std::string line = doc.substr(at + 4, doc.find("\n```", at + 4) - at - 4);
  Folder d;
  cli::prepare_basin(d, kExamples);
  d.write("radar.dat", RainWith1200("-9999"));
  cli::check(docs::kShell, d, docs::Command(line).status(0).out("").err(""));
  EXPECT_EQ(d.read("radarRain_4.dat"), RainWith1200("0"));
  EXPECT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), Example("tmorvelan2d.answers")).status, 0);
}

// ---- the files of one start -----------------------------------------------------

// The files of the example's first run made the next start by restart.sh,
// one of them then cut, edited or joined: refused before anything is
// written, as the docs quote or name the reports.
TEST(ManualEnds, StartThatDoesNotHoldTogetherIsRefused) {
  Folder base;
  docs::FirstRunOfTheSmallBasin(base);
  docs::CopyExamples(base, {"restart.sh"});
  cli::check(docs::kShell, base, Case("restart.sh").args({"restart.sh"}).status(0));
  auto lines = [](const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); };
  const struct {
    const char* name;
    const char* file;
    std::function<std::string(const std::string&)> change;
    std::string report;  // on the error stream
    const char* doc;
    std::string quote;  // what the doc says of it
  } rows[] = {
      {"a stock cut after its rain port's block", "tmorvelan2d.isd",
       [](const std::string& t) { return docs::FirstLines(t, 40); },
       "E : total.cpp : 270 : \nFile: tmorvelan2d.isd, line 40: the file ends without the block of Morvelan2d "
       "morvelan2d 0.\n    Morvelan2d morvelan2d 0\n        owner > VirtualRiverBasin vrb 0\n",
       kRunning,
       "E : total.cpp : 270 : \nFile: tmorvelan2d.isd, line 40: the file ends without the block of Morvelan2d "
       "morvelan2d 0.\n    Morvelan2d morvelan2d 0\n        owner > VirtualRiverBasin vrb 0\n"},
      {"a stock value that is not finite", "tmorvelan2d.isd",
       [](std::string t) { return t.replace(t.find("(0.0893042)"), 11, "(nan)"); },
       "E : element.cpp : 595 : \nFile: tmorvelan2d.isd, line 47: send port 0 (sp), pack 1 of 1: 'nan' is not a "
       "finite number.\n",
       kReadme, "`File: tmorvelan2d.isd, line 47: send port 0 (sp), pack 1 of 1: 'nan' is not a finite number.`"},
      {"a stock without its last line", "tmorvelan2d.isd",
       [&](const std::string& t) { return docs::FirstLines(t, lines(t) - 1); },
       "E : run_files.cpp : 40 : The send-port stock file tmorvelan2d.isd begins with the mark of run ", kRunning,
       "a file that begins with a mark but does not end with it has been cut (`E : run_files.cpp : 40`)"},
      {"an initial discharge file cut through a record", "basin.ist",
       [&](const std::string& t) { return docs::FirstLines(t, lines(t) - 3); },
       "E : morvelan2d-1.cpp : 911 : \nFile: basin.ist, record 3, line 14: ", kRunning,
       "(a cut through a record, or through the blocks of the stock, is refused first, as the file is read)"},
      {"an initial discharge file of two pieces", "basin.ist",
       [](std::string t) { return t.insert(t.find("[Data]\n"), t.substr(0, t.find('\n') + 1)); },
       "E : run_files.cpp : 50 : ", kRunning,
       "a file with a mark elsewhere, or with the marks of two runs, is made of pieces (`E : run_files.cpp : 50`)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    for (const std::string& n : base.entries())
      if (n != "runs") d.copy_in(base.file(n), n);
    d.write(row.file, row.change(d.read(row.file)));
    docs::ExpectRefusedChangingNothing(d, Case(row.name), row.report, d.entries());
    ExpectSays(row.doc, row.quote);
  }
}

// ---- outputs and the console ------------------------------------------------------

// An output that cannot be written is named with the cause, and with the
// folder where the cause lies; the run goes on and ends with 1.
TEST(ManualEnds, OutputsThatCannotBeWrittenAreNamed) {
  const struct {
    const char* name;
    const cli::Program* program;
    std::function<void(const Folder&, Case&)> prepare;
    std::vector<std::string> reports;  // on the error stream, as running.md quotes them
  } rows[] = {
      {"tmorvelan2d under a file-size limit of 8 kB",
       &cli::tmorvelan2d,
       [](const Folder& d, Case& c) {
         cli::prepare_basin(d, kExamples);
         c.input(Example("tmorvelan2d.answers")).file_size_limit(8192).writes("tmorvelan2d.tst", cli::absent());
       },
       {"E : output_f.cpp : 90 : Cannot write file 'tmorvelan2d.out': File too large.\n",
        "Cannot write all_rain.dat (File too large): ",
        "E : total.cpp : 408 : Cannot write file 'tmorvelan2d.tsd': File too large.\n"}},
      {"tmorvelan2d.out a link into a folder that is not there",
       &cli::tmorvelan2d,
       [](const Folder& d, Case& c) {
         cli::prepare_basin(d, kExamples);
         c.input(Example("tmorvelan2d.answers")).symlink("tmorvelan2d.out", "results/tmorvelan2d.out");
       },
       {"E : output_f.cpp : 30 : Cannot open file 'tmorvelan2d.out' (mode \"w\"): the folder results: No such file "
        "or directory.\n"}},
      {"sarnolt's output in a folder that is not there",
       &cli::sarnolt,
       [](const Folder& d, Case& c) {
         docs::CopyExamples(d, {"basin.con"});
         std::string answers = Example("sarnolt.answers");
         c.input(answers.replace(answers.find("basin.pmt"), 9, "out/basin.pmt"));
       },
       {"E: the output file out/basin.pmt cannot be written: the folder out: No such file or directory.\n"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    Case c(row.name);
    row.prepare(d, c.env("QAVLENSDIR", "").status(1));
    for (const std::string& report : row.reports) c.err(cli::contains(report));
    cli::check(*row.program, d, c);
    for (const std::string& report : row.reports) ExpectSays(kRunning, report.substr(0, report.find('\n')));
  }
}

// A console that cannot be written (/dev/full) does not stop a program: it
// writes its files as usual, says so once on the error stream and ends
// with 1.
TEST(ManualEnds, ConsoleThatCannotBeWrittenEndsWith1) {
  if (!cli::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const struct {
    const char* name;
    std::vector<std::string> inputs;  // examples copied in
    std::string line;
    const char* file;  // an output, as the docs show it
    const char* doc;
  } rows[] = {
      {"pelmic", {"edges.dat", "nodes.dat"}, "pelmic edges.dat nodes.dat basin.e4", "basin.e4", kReadme},
      {"dorvask", {"basin.e4"}, "dorvask basin.e4 basin.con", "basin.con", kReadme},
      {"sarnolt", {"basin.con", "sarnolt.answers"}, "sarnolt < sarnolt.answers", "basin.pmt", kReadme},
      {"tmorvelan2d",
       {"basin.con", "basin.pmt", "basin.ist", "radarRain_4.dat", "tmorvelan2d.pmt", "tmorvelan2d.ist",
        "tmorvelan2d.answers"},
       "tmorvelan2d < tmorvelan2d.answers",
       "tmorvelan2d.out",
       kRunning},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    docs::CopyExamples(d, row.inputs);
    const std::string said =
        std::string(row.name) + ": the standard output cannot be written: the console log is incomplete.\n";
    cli::check(docs::kShell, d,
               docs::Command(row.line + " > /dev/full")
                   .status(1)
                   .err(cli::ends_with(said))
                   .writes(row.file, Example(row.file)));
    ExpectSays(row.doc, said.substr(0, said.size() - 1));
  }
}

// A console piped to a reader that stops (head) is a stop: the run ends at
// the end of the step in progress, its files written for the time
// reached, says so and ends with 141.
TEST(ManualEnds, ConsolePipeClosedByItsReaderIsAStop) {
  Folder d;
  cli::prepare_basin(d, kExamples);
  // Rain (none) far beyond the storm, so that the run is still stepping
  // when the reader stops.
  d.append("radarRain_4.dat", "3600000 2 2\n0.0 0.0\n0.0 0.0\n");
  d.write("long.answers", "3600000\n3600\nY\n");
  cli::check(docs::kShell, d,
             docs::Command("{ tmorvelan2d < long.answers 2> errors; echo $? > status; } | head -c 100000 > /dev/null")
                 .status(0));
  EXPECT_EQ(d.read("status"), std::to_string(128 + SIGPIPE) + "\n");
  const std::string head = "# Error : Signal SIGPIPE at current_time = ";
  const std::string said = docs::LineStarting(d.read("errors"), head);
  ASSERT_FALSE(said.empty());
  const std::string reached = said.substr(head.size(), said.find(' ', head.size()) - head.size());
  EXPECT_EQ(said, head + reached + " : the simulation ends here.");
  EXPECT_EQ(series(d.read("tmorvelan2d.out")).back().first, std::stol(reached));
  EXPECT_NE(d.read("tmorvelan2d.tst").find("\n# current_time = " + reached + " \n"), std::string::npos);
  ExpectSays(kRunning, head + "<time> : the simulation ends here.");
}

}  // namespace

#endif
