// The modeller's part of the docs against the programs: the figures they
// give about the numerics (the time step and the divisions, the first step
// from the wave speed and its checks on the river of three reaches in
// series of docs/examples/river, the least wave speed, the water balance
// and what the storage series leaves out of it, the rain taken at the end
// of each step, what a restart costs), the scripts of docs/examples they
// show (event.awk, balance.awk, steps.sh, wavestep.awk, to-v5.awk,
// restart.sh) and the plot lines, the basin whose river has two reaches in
// series run from its node and edge files to its water balance, and what
// they say of unchecked values, a missing rain file, the warnings after
// which a run goes on, what tmorvelan2d refuses before it writes anything
// (numbers not read whole among them),
// stops by a signal and the restarts from them, a run's last time,
// pelmic's slips that change nothing, dorvask's file size, numbers the
// tools refuse when only partly numbers, and the explanations of reports.
// Every file a script or a program writes here is an example of
// docs/examples (TZ_DOCS_REGENERATE=1 rewrites them).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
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
using docs::ExpectExample;
using docs::ExpectSays;
using docs::kExamples;

// The numbers of a text, in order (words that do not begin with a number
// are passed over).
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double x = std::strtod(w.c_str(), &end);
    if (end != w.c_str()) v.push_back(x);
  }
  return v;
}

// ---- the time step and the divisions ----------------------------------------

// The river basin of docs/examples/river prepared as running.md shows it:
// pelmic, dorvask, to-v5.awk (its reaches are in series), sarnolt.
void PrepareRiver(const Folder& d) {
  const std::string from = kExamples + "river/";
  cli::connect_basin(d, from);
  docs::CopyExamples(d, {"to-v5.awk"});
  cli::check(docs::kShell, d, docs::Command("awk -f to-v5.awk basin.con > basin-v5.con").status(0).err(""));
  std::remove(d.file("to-v5.awk").c_str());
  Result o = cli::run(cli::sarnolt, {}, d.path(), cli::read_file(from + "sarnolt.answers"));
  ASSERT_EQ(o.status, 0) << o.err;
}

// The parameter file's text with `divisions` in the last column of every
// record.
std::string WithDivisions(const std::string& params, int divisions) {
  std::istringstream in(params);
  std::string line, out;
  bool data = false;
  while (std::getline(in, line)) {
    if (data && Numbers(line).size() == 13u)
      line = line.substr(0, line.find_last_of(' ') + 1) + std::to_string(divisions);
    if (line.rfind("[Data]", 0) == 0) data = true;
    out += line + "\n";
  }
  return out;
}

// A row of a table of steps.sh, as the programs' files give it.
struct StepRow {
  long step;
  int divisions;
  double peak;
  long at;
  double storage, residual;
};

// The change of the peak from row a to row b, in per cent of a's.
double Change(const StepRow& a, const StepRow& b) { return 100 * (b.peak / a.peak - 1); }

std::string Format(const char* format, double x) {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

// The tables of docs/running.md: the basin prepared in `d` over its storm
// at several steps or divisions ("STEP" or "STEP/DIVISIONS"), as steps.sh
// prints it, every row the figures of the programs' own files for that
// run.
std::vector<StepRow> ExpectStepTable(const Folder& d, const std::string& length, const std::string& increment,
                                     const std::vector<std::string>& runs, const std::string& table) {
  std::vector<StepRow> figures;
  const auto names = d.entries();
  std::vector<std::string> args = {kExamples + "steps.sh", length, increment};
  args.insert(args.end(), runs.begin(), runs.end());
  Result printed = cli::check(docs::kShell, d, Case("steps.sh").args(args).env("PATH", docs::ProgramPath()).status(0));
  ExpectExample(table, printed.out);
  if (printed.status != 0) return figures;
  EXPECT_EQ(d.entries(), names) << "steps.sh works on copies of the folder's files";
  const std::string params = "basin.pmt";

  std::istringstream rows(printed.out);
  std::string line;
  std::getline(rows, line);
  std::getline(rows, line);
  for (const std::string& run : runs) {
    SCOPED_TRACE("run " + run);
    if (!std::getline(rows, line)) {
      ADD_FAILURE() << "no row";
      break;
    }
    const std::vector<double> row = Numbers(line);  // step, divisions, peak, its time, outflow, storage, residual, %
    if (row.size() != 8u) {
      ADD_FAILURE() << line;
      break;
    }
    const long step = std::stol(run);
    const std::size_t slash = run.find('/');
    Folder f;
    for (const std::string& n : names) f.copy_in(d.file(n), n);
    f.write("tmorvelan2d.pmt", docs::WithElementStep(d.read("tmorvelan2d.pmt"), step));
    if (slash != std::string::npos) f.write(params, WithDivisions(d.read(params), std::stoi(run.substr(slash + 1))));
    const std::string firstRecord = f.read(params).substr(f.read(params).find("[Data]\n") + 7);
    const int divisions = static_cast<int>(Numbers(firstRecord.substr(0, firstRecord.find('\n'))).back());
    Result r = cli::run(cli::tmorvelan2d, {}, f.path(), length + "\n" + increment + "\nY\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const docs::Event e = docs::OutletEvent(series(f.read("tmorvelan2d.out")));
    const docs::Balance b = docs::WaterBalance(f, docs::TotalArea(r.out));
    EXPECT_EQ(row[0], step);
    EXPECT_EQ(row[1], divisions);
    EXPECT_NEAR(row[2], e.peak, 5e-4 * e.peak);
    EXPECT_EQ(row[3], e.at);
    // Whole cubic metres, rounded from the scripts' tenths.
    EXPECT_NEAR(row[4], e.volume, 0.6);
    const double stored = series(f.read("tmorvelan2d.stg")).back().second;
    EXPECT_NEAR(row[5], stored, 0.6);
    EXPECT_NEAR(row[6], b.residual(), 0.6);
    EXPECT_NEAR(row[7], 100 * b.residual() / b.rain, 0.06);  // rounded twice: to hundredths, then tenths
    figures.push_back({step, divisions, e.peak, e.at, stored, b.residual()});
  }
  return figures;
}

// Rows of one table at one number of divisions, by decreasing step: the
// peaks rise and the residuals shrink as the step is shortened.
void ExpectConvergesWithTheStep(const std::vector<StepRow>& rows) {
  for (std::size_t k = 1; k < rows.size(); ++k) {
    SCOPED_TRACE(rows[k].step);
    EXPECT_EQ(rows[k].divisions, rows[0].divisions);
    EXPECT_LT(rows[k].step, rows[k - 1].step);
    EXPECT_GT(rows[k].peak, rows[k - 1].peak);
    EXPECT_LT(rows[k].residual, rows[k - 1].residual);
  }
}

// wavestep.awk on a prepared basin: its table, and the smallest dx / c.
struct Criterion {
  std::string table;
  double step;
  std::string edge;
};

Criterion WaveStep(const Folder& d, const std::string& connection, const std::string& params, double rain) {
  docs::CopyExamples(d, {"wavestep.awk"});
  const std::string line = "awk -v rain=" + Format("%g", rain) + " -f wavestep.awk " + connection + " " + params;
  Criterion c;
  c.table = cli::check(docs::kShell, d, docs::Command(line).status(0).err("")).out;
  std::remove(d.file("wavestep.awk").c_str());
  const std::string head = "smallest dx/c: ";
  const std::size_t at = c.table.find(head);
  if (at == std::string::npos) {
    ADD_FAILURE() << c.table;
    return c;
  }
  std::istringstream last(c.table.substr(at + head.size()));
  std::string unit, edgeWord;
  last >> c.step >> unit >> edgeWord >> c.edge;
  c.edge = c.edge.substr(0, c.edge.find(','));
  return c;
}

// The largest value of a rain grid file's records.
double LargestRain(const std::string& file) {
  std::istringstream in(file);
  double largest = 0;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<double> v = Numbers(line);
    if (rows == 0) {
      rows = static_cast<int>(v.at(2));
      continue;
    }
    for (double x : v) largest = std::max(largest, x);
    --rows;
  }
  return largest;
}

// The basin of examples/ at steps from 600 s to 5 s, then at finer
// divisions; the small basin at steps from 300 s to 1 s. What the docs
// say of them: at 600 s less than half the peak of short steps; the
// example's step of 60 s chosen for speed, and how far its peak is from
// the one at the step and divisions that pass the checks; the small basin
// at its 2 s. The figures quoted are those of the tables.
TEST(ManualTimeStep, TablesHoldTheFiguresOfTheRunsAtEachStep) {
  std::vector<StepRow> rows;
  {
    SCOPED_TRACE("the basin of examples/");
    Folder d;
    cli::prepare_basin(d, cli::examples_dir());
    rows = ExpectStepTable(d, "21600", "3600",
                           {"600", "300", "60", "30", "10", "5", "20/20", "20/40", "20/80", "10/40"}, "steps.txt");
    ASSERT_EQ(rows.size(), 10u);
    // A residual of a few per cent from 60 s on, within the storage over
    // the 10 divisions from 30 s on.
    ExpectConvergesWithTheStep({rows.begin(), rows.begin() + 6});
    EXPECT_LT(rows[0].peak, rows[5].peak / 2);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(rows[k].residual < rows[k].storage / 10, rows[k].step <= 30);

    // The step the criterion gives at 40 divisions, 20 s, and its checks.
    const StepRow &at60 = rows[2], &at30 = rows[3], &div20 = rows[6], &chosen = rows[7], &div80 = rows[8],
                  &halved = rows[9];
    EXPECT_EQ(chosen.step, 20);
    EXPECT_EQ(chosen.divisions, 40);
    EXPECT_LT(Change(chosen, div80), 2);
    EXPECT_LT(Change(chosen, halved), 2);
    EXPECT_GT(Change(div20, chosen), Change(chosen, div80));
    ExpectSays("docs/running.md", "from 20 to 40 divisions the peak rises by " + Format("%.1f", Change(div20, chosen)) +
                                      " %, from 40 to 80 by " + Format("%.1f", Change(chosen, div80)) + " %.");
    ExpectSays("docs/running.md",
               "halving a step of 20 s changes the peak by " + Format("%.1f", Change(chosen, halved)));
    const std::string example = Format("%.4g", at60.peak) + " m3/s at " + std::to_string(at60.at) + " s, is " +
                                Format("%.0f", -Change(chosen, at60)) + " % below the " + Format("%.4g", chosen.peak) +
                                " m3/s at 20 s and 40 divisions";
    ExpectSays("docs/running.md", example + ", and " + std::to_string(at60.at - chosen.at) + " s later.");
    ExpectSays("README.md", example);
    ExpectSays("README.md", "halving 60 s alone raises the peak by " + Format("%.1f", Change(at60, at30)) + " %");

    // wavestep.awk on the basin, from its V.5 file, at its largest rain.
    docs::CopyExamples(d, {"to-v5.awk"});
    cli::check(docs::kShell, d, docs::Command("awk -f to-v5.awk basin.con > basin-v5.con").status(0));
    const double rain = LargestRain(d.read("radarRain_4.dat"));
    const Criterion ten = WaveStep(d, "basin-v5.con", "basin.pmt", rain);
    d.write("basin40.pmt", WithDivisions(d.read("basin.pmt"), 40));
    const Criterion forty = WaveStep(d, "basin-v5.con", "basin40.pmt", rain);
    EXPECT_EQ(forty.edge, ten.edge);
    EXPECT_NEAR(forty.step * 4, ten.step, 0.2);
    EXPECT_NEAR(forty.step, chosen.step, 1);
    ExpectSays("docs/running.md", "At its largest rain, " + Format("%.3g", rain) + " mm/h, `wavestep.awk` gives " +
                                      Format("%.3g", ten.step) + " s for it at 10 divisions (edge " + ten.edge);
    ExpectSays("docs/running.md", "At 40 divisions dx / c is a quarter, " + Format("%.3g", forty.step) + " s");
  }
  {
    SCOPED_TRACE("the small basin");
    Folder d;
    cli::prepare_basin(d, kExamples);
    rows = ExpectStepTable(d, "3600", "600", {"300", "60", "10", "5", "2", "1"}, "steps-small.txt");
    ASSERT_EQ(rows.size(), 6u);
    ExpectConvergesWithTheStep(rows);
    // Its step of 2 s: halved, the peak changes by 1 %; the criterion
    // would have allowed far more.
    EXPECT_EQ(rows[4].step, docs::ElementStep(Example("tmorvelan2d.pmt")));
    EXPECT_NEAR(Change(rows[4], rows[5]), 1, 0.5);
    docs::CopyExamples(d, {"basin-v5.con"});
    const Criterion small = WaveStep(d, "basin-v5.con", "basin.pmt", LargestRain(d.read("radarRain_4.dat")));
    ExpectSays("docs/running.md",
               "`wavestep.awk` gives " + Format("%.2g", small.step) + " s at " +
                   Format("%g", LargestRain(d.read("radarRain_4.dat"))) +
                   " mm/h and its 10 divisions, yet halving a step of 10 s still raises its peak by " +
                   Format("%.1f", Change(rows[2], rows[3])) +
                   " %. Its guides run at 2 s, where "
                   "halving the step changes the peak by " +
                   Format("%.1f", Change(rows[4], rows[5])) + " %");
  }
}

// The river basin, checked as running.md tells: wavestep.awk gives the
// step from the divisions, the divisions pass their doubling test at that
// step and the step its halving test at those divisions, each doubling
// about halving the change; the least wave speed moves the peak.
TEST(ManualTimeStep, RiverStepFromTheWaveSpeedPassesTheChecks) {
  Folder d;
  PrepareRiver(d);
  const Criterion c = WaveStep(d, "basin-v5.con", "basin.pmt", 50);
  ExpectExample("river/wavestep.txt", c.table);
  const long step = docs::ElementStep(d.read("tmorvelan2d.pmt"));
  EXPECT_EQ(step, static_cast<long>(c.step)) << "the river runs at the whole seconds of dx / c";
  EXPECT_EQ(c.edge, "5");

  const std::vector<StepRow> divisions = ExpectStepTable(
      d, "14400", "3600", {"12/5", "12/10", "12/20", "12/40", "12/80", "12/160"}, "river/divisions.txt");
  const std::vector<StepRow> steps =
      ExpectStepTable(d, "14400", "3600", {"48", "24", "12", "6", "3"}, "river/steps.txt");
  ASSERT_EQ(divisions.size(), 6u);
  ASSERT_EQ(steps.size(), 5u);
  ExpectConvergesWithTheStep(steps);
  for (std::size_t k = 2; k < divisions.size(); ++k) {
    SCOPED_TRACE(divisions[k].divisions);
    EXPECT_GT(divisions[k].peak, divisions[k - 1].peak);
    EXPECT_GT(divisions[k].at, divisions[k - 1].at) << "more divisions, a later peak";
    const double ratio = Change(divisions[k - 1], divisions[k]) / Change(divisions[k - 2], divisions[k - 1]);
    EXPECT_NEAR(ratio, 0.5, 0.1) << "each doubling about halves the change";
  }
  const StepRow &ten = divisions[1], &chosen = divisions[4], &finest = divisions[5], &halved = steps[3];
  EXPECT_EQ(chosen.peak, steps[2].peak);
  EXPECT_LT(Change(chosen, finest), 2);
  EXPECT_GT(Change(divisions[3], chosen), 2) << "40 divisions are too few";
  EXPECT_LT(Change(chosen, halved), 2);
  ExpectSays("docs/running.md", "At 10 divisions the peak is " + Format("%.0f", -Change(finest, ten)) +
                                    " % below the peak at 160 divisions and " + std::to_string(finest.at - ten.at) +
                                    " s early.");
  ExpectSays("docs/running.md", "from 80 to 160 divisions the peak rises by " + Format("%.1f", Change(chosen, finest)) +
                                    " %, and the basin takes 80. At 80 divisions `wavestep.awk` gives " +
                                    Format("%.3g", c.step) + " s, and halving the step of 12 s changes the peak by " +
                                    Format("%.1f", Change(chosen, halved)) + " %");

  // The arithmetic by hand for edge 5: 250 m at 0.12, 150 000 m2 draining
  // through it, 300 m wide, n = 0.3, m = 1.667, 80 divisions; va is left
  // out beside the overland flow, which wavestep.awk's speed bears out.
  const double r = 50 / 3.6e6, q = r * 150000 / 300, sine = 0.12 / std::sqrt(1 + 0.12 * 0.12);
  const double alpha = std::sqrt(sine) / 0.3, depth = std::pow(q / alpha, 1 / 1.667), speed = 1.667 * q / depth;
  const double length = 250 * std::sqrt(1 + 0.12 * 0.12), dx = length / 80;
  EXPECT_NEAR(dx / speed, c.step, 0.01 * c.step);
  ExpectSays("docs/running.md", "r = 50 mm/h is " + Format("%.3g", r) + " m/s, and q = " + Format("%.3g", r) +
                                    " x 150 000 / 300 = " + Format("%.3g", q) +
                                    " m2/s; with n = 0.3 and m = 1.667, "
                                    "alpha = sqrt(" +
                                    Format("%.3g", sine) + ") / 0.3 = " + Format("%.3g", alpha) + ", h - da = (" +
                                    Format("%.3g", q) + " / " + Format("%.3g", alpha) +
                                    ")^(1 / 1.667) = " + Format("%.3g", depth) + " m and c = 1.667 x " +
                                    Format("%.3g", q) + " / " + Format("%.3g", depth) + " = " + Format("%.3g", speed) +
                                    " m/s; dx = " + Format("%.1f", length) + " m / 80 = " + Format("%.3g", dx) +
                                    " m, and dx / c = " + Format("%.3g", dx / speed) + " s.");

  // The least wave speed 1e-10 m/s in place of 1e-06 m/s.
  std::string params = d.read("basin.pmt");
  for (std::size_t at = 0; (at = params.find(" 1e-06 ", at)) != std::string::npos; at += 2)
    params.replace(at + 1, 5, "1e-10");
  d.write("basin.pmt", params);
  Result o = cli::run(cli::tmorvelan2d, {}, d.path(), "14400\n3600\nY\n");
  ASSERT_EQ(o.status, 0) << o.err;
  const docs::Event low = docs::OutletEvent(series(d.read("tmorvelan2d.out")));
  ExpectSays("docs/running.md", "1e-10 m/s in place of 1e-06 m/s gives a peak of " + Format("%.4g", low.peak) +
                                    " m3/s in place of " + Format("%.4g", chosen.peak) + " m3/s, " +
                                    Format("%.1f", 100 * (1 - low.peak / chosen.peak)) + " % lower and " +
                                    std::to_string(low.at - chosen.at) + " s later.");
}

// The rain is taken at the end of each step: with a step of 1200 s on
// records 600 s apart, the records of 600 s and 1800 s are never seen.
TEST(ManualTimeStep, RainIsTakenAtTheEndOfEachStep) {
  Folder d;
  cli::prepare_basin(d, kExamples);
  d.write("tmorvelan2d.pmt", docs::WithElementStep(Example("tmorvelan2d.pmt"), 1200));
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), "2400\n1200\nY\n").status, 0);
  EXPECT_EQ(d.read("all_rain.dat"), "1200 90\n2400 0\n");
  ExpectSays("docs/running.md", "`all_rain.dat` then holds `1200 90` and `2400 0`");
}

// ---- the water balance -----------------------------------------------------

// event.awk and balance.awk on the files of the small basin's first run
// give what the docs show, and the figures of the files themselves; with
// `from`, the balance of the steps after that time.
TEST(ManualBalance, ScriptsGiveTheFiguresOfTheFiles) {
  Folder d;
  const double area = docs::TotalArea(docs::FirstRunOfTheSmallBasin(d));
  docs::CopyExamples(d, {"event.awk", "balance.awk"});
  const std::string files = " all_rain.dat tmorvelan2d.out tmorvelan2d.stg";
  char a[64];
  std::snprintf(a, sizeof a, "%g", area);
  const std::string balance = std::string("awk -v area=") + a + " -v divisions=10 -f balance.awk" + files;
  ExpectSays("docs/running.md", balance);
  ExpectExample(
      "event.txt",
      cli::check(docs::kShell, d, docs::Command("awk -f event.awk all_rain.dat tmorvelan2d.out").status(0)).out);
  ExpectExample("balance.txt", cli::check(docs::kShell, d, docs::Command(balance).status(0)).out);

  const docs::Event e = docs::OutletEvent(series(d.read("tmorvelan2d.out")));
  std::vector<double> got = Numbers(
      cli::check(docs::kShell, d, docs::Command("awk -v row=1 -f event.awk all_rain.dat tmorvelan2d.out").status(0))
          .out);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NEAR(got[0], e.volume, 0.05);
  EXPECT_NEAR(got[1], e.peak, 1e-5 * e.peak);
  EXPECT_EQ(got[2], e.at);
  EXPECT_EQ(got[3], e.at);  // the rain begins in the first step

  for (long from : {LONG_MIN, 600L}) {
    SCOPED_TRACE(from);
    const std::string option = from == LONG_MIN ? "" : " -v from=" + std::to_string(from);
    got = Numbers(
        cli::check(
            docs::kShell, d,
            docs::Command(std::string("awk -v row=1 -v area=") + a + option + " -f balance.awk" + files).status(0))
            .out);
    const docs::Balance b = docs::WaterBalance(d, area, from);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_NEAR(got[0], b.rain, 0.05);
    EXPECT_NEAR(got[1], b.outflow, 0.05);
    EXPECT_NEAR(got[2], b.storage, 0.05);
    EXPECT_NEAR(got[3], b.residual(), 0.1);
  }
}

// The storage series against the water the step keeps, on one slope edge
// with dm = 0 (below da the law is then linear and the step loses no
// water) under steady rain: while the water stands equally high along the
// edge, rain - outflow - storage is 1 / (2 x divisions) of the rain; once
// the outflow is rain x area, it is 1 / divisions of the storage.
// One slope edge, 100 m long at a gradient of 0.1, 10 000 m2, dm = 0 and
// da = 1 m, draining into a river edge, the outlet; 36 mm/h on the one rain
// cell, for ever. The files of a dry start, at conductivity ka, the time
// step `step` and `divisions`.
void OneSlopeEdge(const Folder& d, double ka, long step, int divisions) {
  char line[160];
  std::snprintf(line, sizeof line, " 0.3 1.667 %g 1 1 0 1 0.65 1e-06 10 0.0001 %d\n", ka, divisions);
  d.write("one.con",
          "[Data Format Name]\nedge connection V.2\n[Number of Total Edges]\n2\n[Data]\n"
          "1 50 50 5 0 1 -2 1 100 0.1 10000\n2 50 0 0 1 1 0 2\n");
  d.write("one.pmt",
          std::string("[Data Format Name]\nMorvelan Parameter Format\n[Number of Total Edges]\n2\n[Data]\n") + "1" +
              line + "2" + line);
  d.write("one.ist",
          "[Data Format Name]\nMorvelan Initial State Format\n[Number of Total Edges]\n2\n[Data]\n1 0 0\n2 0 0\n");
  d.write("radarRain_4.dat", "0 1 1\n36\n100000 1 1\n36\n");
  d.write("tmorvelan2d.pmt", "VirtualRiverBasin vrb 0\n{\nMorvelan2d morvelan2d 0\n" + std::to_string(step) +
                                 " one.con one.pmt 0 0 1000 1000\n}\n");
  d.write("tmorvelan2d.ist", "VirtualRiverBasin vrb 0\n0\n{\nMorvelan2d morvelan2d 0\n0 one.ist\n}\n");
}

TEST(ManualBalance, StorageSeriesLeavesOutHalfADivisionAtTheLowerEnd) {
  // The edge of OneSlopeEdge.
  const double area = 10000, rain = 36;
  // Slow: after the run the wave from the top has not gone far down the
  // first division. Fast: the outflow has long been rain x area.
  struct Regime {
    double ka;
    long step, length;
  };
  const Regime slow{0.001, 10, 3600}, fast{1, 1, 20000};
  auto run = [&](const Regime& g, int divisions) {
    Folder d;
    OneSlopeEdge(d, g.ka, g.step, divisions);
    const std::string n = std::to_string(g.length);
    EXPECT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), n + "\n" + n + "\nY\n").status, 0);
    const docs::Balance b = docs::WaterBalance(d, area);
    EXPECT_NEAR(b.rain, rain / 3600000 * area * static_cast<double>(g.length), 1e-6 * b.rain);
    const double outflow = series(d.read("tmorvelan2d.out")).back().second;
    return std::vector<double>{b.residual(), b.rain, b.storage, outflow};
  };
  char head[600];
  std::snprintf(head, sizeof head,
                "one slope edge of 100 m at a gradient of 0.1, %g m2, dm = 0, da = 1 m,\n"
                "draining into a river edge, under %g mm/h of steady rain:\n"
                "  wetting: ka = %g m/s, a step of %ld s, after %ld s\n"
                "  steady:  ka = %g m/s, a step of %ld s, after %ld s, the outflow rain x area\n"
                "\n"
                "divisions   wetting: residual / rain   steady: residual / storage\n",
                area, rain, slow.ka, slow.step, slow.length, fast.ka, fast.step, fast.length);
  std::string table = head;
  for (int n : {1, 2, 5, 10}) {
    SCOPED_TRACE(n);
    const std::vector<double> wetting = run(slow, n);
    EXPECT_NEAR(wetting[0] / wetting[1], 0.5 / n, 0.005);
    const std::vector<double> steady = run(fast, n);
    EXPECT_NEAR(steady[3], rain / 3600000 * area, 1e-6);
    EXPECT_NEAR(steady[0] / steady[2], 1.0 / n, 0.001);
    char row[100];
    std::snprintf(row, sizeof row, "%9d   %22.1f %%   %24.1f %%\n", n, 100 * wetting[0] / wetting[1],
                  100 * steady[0] / steady[2]);
    table += row;
  }
  ExpectExample("residual.txt", table);
}

// On dry soil under light rain the storage series is off both ways: cmin
// moves the water faster than the law would (the series shows more water
// than fell), and nodes below 1e-8 m3/s count none.
TEST(ManualBalance, LightRainOnDrySoil) {
  std::string shares;
  double fell = 0;
  for (const char* cmin : {"1e-06", "1e-10"}) {
    Folder d;
    cli::prepare_basin(d, kExamples);
    // A tenth of the small basin's storm.
    std::istringstream in(Example("radarRain_4.dat"));
    std::string rain;
    for (std::string line; std::getline(in, line);) {
      double a, b;
      char tail;
      if (std::sscanf(line.c_str(), "%lf %lf %c", &a, &b, &tail) == 2 && line.find('.') != std::string::npos) {
        char row[64];
        std::snprintf(row, sizeof row, "%g %g", a / 10, b / 10);
        line = row;
      }
      rain += line + "\n";
    }
    d.write("radarRain_4.dat", rain);
    std::string params = d.read("basin.pmt");
    for (std::size_t at = 0; (at = params.find(" 1e-06 ", at)) != std::string::npos; at += 2)
      params.replace(at + 1, 5, cmin);
    d.write("basin.pmt", params);
    Result r = cli::run(cli::tmorvelan2d, {}, d.path(), "3600\n600\nY\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const double area = docs::TotalArea(r.out);
    const docs::Balance b = docs::WaterBalance(d, area);
    fell = b.rain / area * 1000;
    char share[120];
    std::snprintf(share, sizeof share, "%s%.1f %% of the rain with cmin = %s m/s", shares.empty() ? "" : ", ",
                  100 * b.residual() / b.rain, cmin);
    shares += share;
    if (std::string(cmin) == "1e-06") {
      EXPECT_LT(b.residual(), 0) << "more water stored than fell";
    } else {
      EXPECT_GT(b.residual(), series(d.read("tmorvelan2d.stg")).back().second / 10);
    }
  }
  char storm[80];
  std::snprintf(storm, sizeof storm, "(%.1f mm in the hour) they give a residual of ", fell);
  ExpectSays("docs/running.md", storm + shares);
}

// ---- rivers of reaches in series -------------------------------------------

// The basin of docs/examples/reaches, as a newcomer builds it from the docs:
// run.sh (pelmic, dorvask, to-v5.awk, sarnolt, tmorvelan2d, event.awk,
// balance.awk) writes the files the docs show, and its water balance closes
// within the storage over the divisions. The V.4 file that dorvask writes
// is refused, as the docs say.
TEST(ManualReaches, NewcomerBuildsRunsAndClosesTheBalance) {
  Folder d;
  for (const char* f : {"nodes.dat", "edges.dat", "radarRain_4.dat", "tmorvelan2d.pmt", "tmorvelan2d.ist",
                        "sarnolt.answers", "tmorvelan2d.answers", "run.sh"})
    d.copy_in(kExamples + "reaches/" + f, f);
  docs::CopyExamples(d, {"to-v5.awk", "event.awk", "balance.awk"});
  Result r = cli::check(docs::kShell, d, Case("run.sh").args({"run.sh"}).env("PATH", docs::ProgramPath()).status(0));
  ExpectExample("reaches/results.txt", r.out);
  for (const char* f : {"basin.con", "basin-v5.con", "tmorvelan2d.out"})
    ExpectExample(std::string("reaches/") + f, d.read(f));

  const docs::Balance b = docs::WaterBalance(d, docs::TotalArea(d.read("tmorvelan2d.log")));
  const double stored = series(d.read("tmorvelan2d.stg")).back().second;
  EXPECT_GT(b.outflow, 0.05 * b.rain);
  EXPECT_LT(std::fabs(b.residual()), stored / 10);
  // The reaches pass their inflow on within the step: at the end the lower
  // end of each reach carries what drains into its upper end.
  // A river edge's upper value stays the initial one.
  std::map<int, double> upper, lower;
  std::istringstream terminal(d.read("basin.ist.tst").substr(d.read("basin.ist.tst").find("[Data]\n") + 7));
  for (int num; terminal >> num;) terminal >> upper[num] >> lower[num];
  ASSERT_EQ(lower.size(), 6u);
  EXPECT_EQ(upper[5], 0);
  EXPECT_EQ(upper[6], 0);
  EXPECT_GT(upper[2], 0);
  EXPECT_NEAR(lower[5], lower[2] + lower[3], 2e-6);
  EXPECT_NEAR(lower[6], lower[5] + lower[4], 2e-6);
  EXPECT_NEAR(series(d.read("tmorvelan2d.out")).back().second, lower[6], 1e-6);

  Folder v4;
  for (const char* f : {"basin.con", "basin.pmt", "basin.ist", "radarRain_4.dat", "tmorvelan2d.ist"})
    v4.copy_in(d.file(f), f);
  std::string pmt = d.read("tmorvelan2d.pmt");
  pmt.replace(pmt.find("basin-v5.con"), std::string("basin-v5.con").size(), "basin.con");
  v4.write("tmorvelan2d.pmt", pmt);
  const std::string refused =
      "File: basin.con: the river edge 5 drains into edge 6: river reaches in series need an edge connection V.3 "
      "or V.5 file, which carries each edge's distribution rate and upper area\n"
      "wrong connection of edges:\nfrom 5 to 6\n";
  cli::check(cli::tmorvelan2d, v4,
             Case("the V.4 file")
                 .input(d.read("tmorvelan2d.answers"))
                 .env("QAVLENSDIR", "")
                 .status(1)
                 .err(cli::contains(refused))
                 .writes("tmorvelan2d.tst", cli::absent()));
  ExpectSays("docs/formats.md", refused);
}

// to-v5.awk gives the distribution rates and upper areas tmorvelan2d
// computes itself: the basin of examples/ (where edges share an upper
// node) from its V.5 file flows as from the V.4 file; the small basin's
// V.5 file is the one the docs show.
TEST(ManualReaches, ToV5GivesTheRatesAndAreasOfTheModel) {
  Folder d;
  cli::prepare_basin(d, cli::examples_dir());
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), "3600\n3600\nY\n").status, 0);
  const cli::Series fromV4 = series(d.read("tmorvelan2d.out"));
  docs::CopyExamples(d, {"to-v5.awk"});
  cli::check(docs::kShell, d, docs::Command("awk -f to-v5.awk basin.con > basin-v5.con").status(0).err(""));
  const std::string v5 = d.read("basin-v5.con");
  EXPECT_NE(v5.find("\nedge connection V.5\n"), std::string::npos);
  // Edges 12 and 21 leave one node and share its water.
  std::map<int, double> rate;
  std::istringstream records(v5.substr(v5.find("[Data]\n") + 7));
  for (std::string line; std::getline(records, line);) {
    const std::vector<double> items = Numbers(line);
    rate[static_cast<int>(items.front())] = items[items.size() - 2];
  }
  EXPECT_LT(rate[12], 1);
  EXPECT_NEAR(rate[12] + rate[21], 1, 1e-9);
  std::string pmt = d.read("tmorvelan2d.pmt");
  pmt.replace(pmt.find("basin.con"), std::string("basin.con").size(), "basin-v5.con");
  d.write("tmorvelan2d.pmt", pmt);
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), "3600\n3600\nY\n").status, 0);
  const cli::Series fromV5 = series(d.read("tmorvelan2d.out"));
  ASSERT_EQ(fromV5.size(), fromV4.size());
  for (std::size_t k = 0; k < fromV4.size(); ++k)
    EXPECT_NEAR(fromV5[k].second, fromV4[k].second, 1e-5 * fromV4[k].second);

  Folder s;
  docs::CopyExamples(s, {"basin.con", "to-v5.awk"});
  const std::string written = cli::check(docs::kShell, s, docs::Command("awk -f to-v5.awk basin.con").status(0)).out;
  const std::string shown = Example("basin-v5.con");
  EXPECT_EQ(written.substr(written.find("[Data]")), shown.substr(shown.find("[Data]")));

  // An edge listed before an edge that drains into it is named.
  Folder late;
  std::string con = Example("basin.con");
  const std::size_t one = con.find("\n1 ") + 1, two = con.find("\n2 ") + 1;
  con = con.substr(0, one) + con.substr(two, con.find("\n3 ") + 1 - two) + con.substr(one, two - one) +
        con.substr(con.find("\n3 ") + 1);
  late.write("basin.con", con);
  docs::CopyExamples(late, {"to-v5.awk"});
  cli::check(docs::kShell, late,
             docs::Command("awk -f to-v5.awk basin.con > basin-v5.con")
                 .status(0)
                 .err("to-v5.awk: edge 1 drains into edge 2 but comes after it: number the edges upstream first\n"));
}

// ---- restarts --------------------------------------------------------------

// restart.sh over three restarts of the small basin: every run starts where
// the one before ended, under the same names (the folder holds the same
// names after every run), the series of each run are kept in runs/, and
// the joined series stay close to an unbroken run.
TEST(ManualRestart, RestartsKeepTheirNames) {
  Folder whole;
  cli::prepare_basin(whole, kExamples);
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, whole.path(), "2400\n600\nY\n").status, 0);
  const cli::Series unbroken = series(whole.read("tmorvelan2d.out"));

  Folder d;
  cli::prepare_basin(d, kExamples);
  docs::CopyExamples(d, {"restart.sh"});
  Result first = cli::run(cli::tmorvelan2d, {}, d.path(), "600\n600\nY\n");
  ASSERT_EQ(first.status, 0);
  const double area = docs::TotalArea(first.out);
  const std::string sarnoltState = d.read("basin.ist");
  const long dt = docs::ElementStep(Example("tmorvelan2d.pmt"));
  std::set<std::string> names;
  double gap = 0;
  cli::Series last = series(d.read("tmorvelan2d.out"));
  for (long end = 1200; end <= 2400; end += 600) {
    SCOPED_TRACE(end);
    const std::string from = std::to_string(end - 600);
    cli::check(
        docs::kShell, d,
        Case("restart.sh").args({"restart.sh"}).status(0).out("restart.sh: the next run starts at " + from + " s\n"));
    cli::check(cli::tmorvelan2d, d,
               Case("the next run")
                   .input("600\n600\nY\n")
                   .status(0)
                   .out(cli::contains("# current_time = " + from + " : time_step = "))
                   .writes("tmorvelan2d.ist", cli::contains("\n" + from + " basin.ist\n"))
                   .writes("tmorvelan2d.tst", cli::contains("\n" + std::to_string(end) + " basin.ist.tst\n"))
                   .writes("runs/" + from + "/tmorvelan2d.out", d.read("runs/" + from + "/tmorvelan2d.out")));
    if (end == 1200)
      names = d.entries();
    else
      EXPECT_EQ(d.entries(), names);
    EXPECT_FALSE(d.read("runs/" + from + "/tmorvelan2d.out").empty());
    const cli::Series next = series(d.read("tmorvelan2d.out"));
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), last.back()) << "the series go on from the last value of the run before";
    // Each edge restarts on a straight line between its end discharges:
    // the outflow departs from the unbroken run's.
    for (std::size_t k = 1; k < next.size(); ++k) {
      const auto& u = unbroken[static_cast<std::size_t>(next[k].first / dt)];
      EXPECT_EQ(next[k].first, u.first);
      gap = std::max(gap, std::fabs(1 - next[k].second / u.second));
    }
    last = next;
  }
  char shortfall[100];
  std::snprintf(shortfall, sizeof shortfall, "up to %.0f %% from the unbroken run", 100 * gap);
  ExpectSays("docs/running.md", shortfall);
  EXPECT_EQ(d.read("runs/start/basin.ist"), sarnoltState);
  EXPECT_EQ(d.read("runs/start/tmorvelan2d.ist"), Example("tmorvelan2d.ist"));
  for (const std::string& n : d.entries()) EXPECT_EQ(n.find(".tst.tst"), std::string::npos) << n;

  // A start from a wet state without its stock file: the storage series
  // begins at 0 as for an empty basin, and the balance closes from the
  // first step on.
  Folder wet;
  for (const std::string& n : d.entries())
    if (n != "runs") wet.copy_in(d.file(n), n);
  cli::check(docs::kShell, wet, Case("restart.sh").args({"restart.sh"}).status(0));
  std::remove(wet.file("tmorvelan2d.isd").c_str());
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, wet.path(), "600\n600\nY\n").status, 0);
  const cli::Series storage = series(wet.read("tmorvelan2d.stg"));
  ASSERT_GT(storage.size(), 2u);
  EXPECT_EQ(storage.front(), std::make_pair(2400L, 0.0));
  EXPECT_GT(storage[1].second, 1000);
  const docs::Balance fromStart = docs::WaterBalance(wet, area);
  const docs::Balance fromStep = docs::WaterBalance(wet, area, storage[1].first);
  EXPECT_LT(fromStart.residual(), -1000) << "the start reads as an empty basin";
  EXPECT_LT(std::fabs(fromStep.residual()), storage.back().second / 10);
}

// The mark of a run, as running.md shows it: the example's first run
// marks its three terminal files alike; continued by restart.sh and
// stopped between the renames of its terminal files (its new terminal
// discharge file beside the first run's .tst and .tsd), the mix copied as
// restart.sh copies it is refused with the report the manual quotes, and
// nothing changes.
TEST(ManualRestart, FilesOfDifferentRunsAreRefusedByTheirMarks) {
  Folder d;
  cli::prepare_basin(d, kExamples);
  docs::CopyExamples(d, {"restart.sh"});
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), "1800\n600\nY\n").status, 0);
  const std::string mark = d.read("tmorvelan2d.tsd").substr(0, d.read("tmorvelan2d.tsd").find('\n') + 1);
  ExpectSays("docs/running.md", "    " + mark);
  for (const char* f : {"tmorvelan2d.tst", "tmorvelan2d.tsd", "basin.ist.tst"}) {
    const std::string text = d.read(f);
    EXPECT_EQ(text.substr(text.size() - mark.size()), mark) << f;
    EXPECT_NE(text.find(mark), text.size() - mark.size()) << f << ": the mark begins it too";
  }
  const std::string firstState = d.read("tmorvelan2d.tst"), firstStock = d.read("tmorvelan2d.tsd");
  cli::check(docs::kShell, d, Case("restart.sh").args({"restart.sh"}).status(0));
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), "1800\n600\nY\n").status, 0);
  d.write("tmorvelan2d.tst", firstState);
  d.write("tmorvelan2d.tsd", firstStock);
  d.copy_in(d.file("basin.ist.tst"), "basin.ist");
  d.copy_in(d.file("tmorvelan2d.tsd"), "tmorvelan2d.isd");
  std::string ist = firstState;
  ist.replace(ist.find("basin.ist.tst"), 13, "basin.ist");
  d.write("tmorvelan2d.ist", ist);
  const std::set<std::string> names = d.entries();
  Result refused = cli::check(cli::tmorvelan2d, d, Case("the mix").input("1800\n600\nY\n").status(1));
  const std::size_t at = refused.err.find("E : run_files.cpp : 60 : ");
  ASSERT_NE(at, std::string::npos) << refused.err;
  ExpectSays("docs/running.md", refused.err.substr(at, refused.err.find('\n', at) - at));
  EXPECT_EQ(d.entries(), names);
}

// A stop by a signal is a point to continue from: at a prompt the program
// ends as at the end of its input; while stepping it stops at the end of
// the step in progress, its series and terminal files of the time reached,
// and restart.sh continues from there. A run whose terminal files were not
// written (the earlier ones left, as a full disk leaves them) is not
// restarted: restart.sh changes nothing.
TEST(ManualRestart, StopBySignalIsAPointToContinueFrom) {
  Folder p;
  cli::prepare_basin(p, kExamples);
  const std::string atPrompt = "# Error : Signal SIGINT at a prompt : the simulation ends here.\n";
  const std::string nothing =
      "# Error : No step was computed from current_time = 0 : the output files, tmorvelan2d.tst, tmorvelan2d.tsd "
      "and the terminal files of the components are left as they were.\n";
  cli::check(cli::tmorvelan2d, p,
             Case("SIGINT at the first prompt")
                 .signal_at("time_step = ", SIGINT)
                 .status(128 + SIGINT)
                 .err(cli::ends_with(atPrompt + "\n" + nothing))
                 .writes("tmorvelan2d.tst", cli::absent())
                 .writes("tmorvelan2d.out", cli::absent()));
  ExpectSays("docs/running.md", atPrompt);
  ExpectSays("docs/running.md", nothing);

  // Rain (none) far beyond the storm, so that the run is still stepping
  // when the signal comes.
  Folder d;
  cli::prepare_basin(d, kExamples);
  d.append("radarRain_4.dat", "3600000 2 2\n0.0 0.0\n0.0 0.0\n");
  docs::CopyExamples(d, {"restart.sh"});
  std::set<std::string> written = d.entries();  // and no temporary file
  written.insert({"tmorvelan2d.out", "tmorvelan2d.sat", "tmorvelan2d.stg", "all_rain.dat", "tmorvelan2d.tst",
                  "tmorvelan2d.tsd", "basin.ist.tst"});
  Result stopped = cli::check(cli::tmorvelan2d, d,
                              Case("SIGTERM while stepping")
                                  .step("time_step = ", "3600000\n")
                                  .step("increment = ", "3600\n")
                                  .signal_at("[morvelan2d 0] 4000 : ", SIGTERM)
                                  .status(128 + SIGTERM)
                                  .leaves(written));
  const std::string head = "# Error : Signal SIGTERM at current_time = ";
  const std::size_t at = stopped.err.find(head);
  ASSERT_NE(at, std::string::npos) << stopped.err;
  const std::string reached =
      stopped.err.substr(at + head.size(), stopped.err.find(' ', at + head.size()) - at - head.size());
  EXPECT_EQ(stopped.err.substr(at), head + reached + " : the simulation ends here.\n");
  ExpectSays("docs/running.md", head + "<time> : the simulation ends here.");
  const long end = std::stol(reached);
  EXPECT_GE(end, 4000);
  EXPECT_LT(end, 3600000);
  EXPECT_EQ(series(d.read("tmorvelan2d.out")).back().first, end);
  EXPECT_EQ(series(d.read("all_rain.dat")).back().first, end);
  EXPECT_NE(d.read("tmorvelan2d.tst").find("\n# current_time = " + reached + " \n"), std::string::npos);
  const auto last = series(d.read("tmorvelan2d.out")).back();

  cli::check(
      docs::kShell, d,
      Case("restart.sh").args({"restart.sh"}).status(0).out("restart.sh: the next run starts at " + reached + " s\n"));
  const std::string earlier[] = {d.read("tmorvelan2d.tst"), d.read("tmorvelan2d.tsd"), d.read("basin.ist.tst")};
  cli::check(cli::tmorvelan2d, d,
             Case("the run continued")
                 .input("600\n600\nY\n")
                 .status(0)
                 .out(cli::contains("# current_time = " + reached + " : time_step = ")));
  EXPECT_EQ(series(d.read("tmorvelan2d.out")).front(), last);

  // The new terminal files lost, the earlier ones left.
  d.write("tmorvelan2d.tst", earlier[0]);
  d.write("tmorvelan2d.tsd", earlier[1]);
  d.write("basin.ist.tst", earlier[2]);
  Case refused("restart.sh after a run that did not write its terminal files");
  refused.args({"restart.sh"})
      .status(1)
      .out("")
      .err("restart.sh: tmorvelan2d.out does not end at " + reached +
           " s, the time of tmorvelan2d.tst: the run's files do not agree (see the run's reports); nothing is "
           "changed\n")
      .leaves(d.entries());
  for (const char* f : {"tmorvelan2d.ist", "tmorvelan2d.isd", "basin.ist"}) refused.writes(f, d.read(f));
  refused.writes("runs/" + reached + "/tmorvelan2d.out", d.read("runs/" + reached + "/tmorvelan2d.out"));
  cli::check(docs::kShell, d, refused);
}

// A restart while the slopes drain after the storm: the river basin run
// 12 hours unbroken, and restarted by restart.sh at 6 hours. The storage
// series drops at the first step after the restart, the outflow departs
// from the unbroken run for hours, and the joined run's water balance
// departs from the unbroken one's: the figures running.md quotes.
TEST(ManualRestart, RestartInTheRecessionDepartsFromTheUnbrokenRun) {
  const long restart = 21600, end = 43200;
  Folder whole;
  PrepareRiver(whole);
  Result o = cli::run(cli::tmorvelan2d, {}, whole.path(), std::to_string(end) + "\n3600\nY\n");
  ASSERT_EQ(o.status, 0) << o.err;
  const double area = docs::TotalArea(o.out);
  const docs::Balance unbroken = docs::WaterBalance(whole, area);
  std::map<long, double> outflow;
  for (const auto& p : series(whole.read("tmorvelan2d.out"))) outflow[p.first] = p.second;
  long dry = 0;  // the end of the last step with rain
  for (const auto& p : series(whole.read("all_rain.dat")))
    if (p.second > 0) dry = p.first + docs::ElementStep(whole.read("tmorvelan2d.pmt"));

  Folder d;
  PrepareRiver(d);
  docs::CopyExamples(d, {"restart.sh"});
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), std::to_string(restart) + "\n3600\nY\n").status, 0);
  const docs::Balance first = docs::WaterBalance(d, area);
  cli::check(docs::kShell, d, Case("restart.sh").args({"restart.sh"}).status(0));
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), std::to_string(end - restart) + "\n3600\nY\n").status, 0);
  const docs::Balance second = docs::WaterBalance(d, area);
  const cli::Series stored = series(d.read("tmorvelan2d.stg"));
  const cli::Series continued = series(d.read("tmorvelan2d.out"));
  ASSERT_GT(stored.size(), 2u);
  ASSERT_EQ(continued.back().first, end);
  EXPECT_EQ(stored.front().first, restart);
  const double drop = 100 * (1 - stored[1].second / stored[0].second);
  double most = 0;
  for (std::size_t k = 1; k < continued.size(); ++k)
    most = std::max(most, continued[k].second / outflow.at(continued[k].first) - 1);
  const double hourLater = continued[3600 / docs::ElementStep(d.read("tmorvelan2d.pmt"))].second;
  EXPECT_EQ(outflow.count(restart + 3600), 1u);
  const double joined = first.residual() + second.residual();
  EXPECT_DOUBLE_EQ(second.rain, 0);
  char figures[600];
  std::snprintf(figures, sizeof figures,
                "restarted at %ld s (%ld h, %.1f h after the rain), the storage series drops by %.1f %% of the stored "
                "water in the first step after the restart (from %.0f to %.0f m3), and the outflow is %.0f %% above "
                "the unbroken run an hour later, up to %.0f %% above over the next six hours; over the 12 hours the "
                "joined run's residual is %.2f %% of the rain, against %.2f %% unbroken.",
                restart, restart / 3600, (restart - dry) / 3600.0, drop, stored[0].second, stored[1].second,
                100 * (hourLater / outflow.at(restart + 3600) - 1), 100 * most, 100 * joined / first.rain,
                100 * unbroken.residual() / unbroken.rain);
  ExpectSays("docs/running.md", figures);
  EXPECT_GT(std::fabs(joined - unbroken.residual()), 0.002 * unbroken.rain) << "the restart shows in the balance";
}

// At a steady state the discharge grows along an edge in a straight line,
// and a restart is as close to the unbroken run as the six decimals of the
// terminal discharge file allow: the one slope edge long at its steady
// outflow, run on unbroken and restarted.
TEST(ManualRestart, RestartAtASteadyStateIsClose) {
  Folder whole, d;
  OneSlopeEdge(whole, 1, 1, 10);
  OneSlopeEdge(d, 1, 1, 10);
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, whole.path(), "21000\n21000\nY\n").status, 0);
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), "20000\n20000\nY\n").status, 0);
  docs::CopyExamples(d, {"restart.sh"});
  cli::check(docs::kShell, d, Case("restart.sh").args({"restart.sh"}).status(0));
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), "1000\n1000\nY\n").status, 0);
  const cli::Series unbroken = series(whole.read("tmorvelan2d.out")), continued = series(d.read("tmorvelan2d.out"));
  ASSERT_EQ(continued.size(), 1001u);
  for (std::size_t k = 0; k < continued.size(); ++k) {
    EXPECT_EQ(continued[k].first, unbroken[20000 + k].first);
    EXPECT_NEAR(continued[k].second, unbroken[20000 + k].second, 1e-6);
  }
  ExpectSays("docs/running.md",
             "It does at a steady state (under steady rain, or none, the discharge grows along an "
             "edge in a straight line)");
}

// The stock gives back the rain records it held: a rain record corrected
// after the run, at a time the stock holds, makes the stock refused; without
// the stock the run reads the corrected file.
TEST(ManualRestart, StockGivesBackTheRainItHeldOrIsRefused) {
  Folder d;
  docs::FirstRunOfTheSmallBasin(d);
  docs::CopyExamples(d, {"restart.sh"});
  cli::check(docs::kShell, d, Case("restart.sh").args({"restart.sh"}).status(0));
  // The record of 1800 s, the end of the first run, a tenth of what it was;
  // and with digits beyond the six the stock keeps.
  const std::string rain = d.read("radarRain_4.dat"), record = "1800 2 2\n40.0 60.0\n";
  ASSERT_NE(rain.find(record), std::string::npos);
  auto corrected = [&](const std::string& to) {
    std::string text = rain;
    return text.replace(text.find(record), record.size(), to);
  };
  Folder without, digits;
  for (const std::string& n : d.entries())
    if (n != "runs") {
      if (n != "tmorvelan2d.isd") without.copy_in(d.file(n), n);
      digits.copy_in(d.file(n), n);
    }
  d.write("radarRain_4.dat", corrected("1800 2 2\n4.0 6.0\n"));
  without.write("radarRain_4.dat", corrected("1800 2 2\n4.0 6.0\n"));
  digits.write("radarRain_4.dat", corrected("1800 2 2\n40.0000001 60.0\n"));

  // With the stock the start is refused, naming the time, the line and the
  // cell; without it the run takes the corrected rain; more digits are the
  // same rain.
  const std::string allRain = d.read("all_rain.dat");
  const Result refused = cli::run(cli::tmorvelan2d, {}, d.path(), "600\n600\nY\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(d.read("all_rain.dat"), allRain);
  docs::ExpectQuotesLine("docs/running.md", refused.err, "E : total.cpp : 380 : ");
  EXPECT_NE(refused.err.find("its rain of time 1800 is not the record of radarRain_4.dat at that time (line 14, "),
            std::string::npos)
      << refused.err;
  ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, without.path(), "600\n600\nY\n").status, 0);
  EXPECT_EQ(without.read("all_rain.dat").substr(0, 13), "1802 4.98333\n");
  EXPECT_EQ(cli::run(cli::tmorvelan2d, {}, digits.path(), "600\n600\nY\n").status, 0);
  ExpectSays("docs/running.md",
             "Remove `tmorvelan2d.isd` then, and the run reads the corrected file. A file with more digits than the "
             "stock keeps (six) is the same file and is accepted.");
}

// Model times end at 2147483647 s: a run asked to go past it stops there,
// its last step shorter than the others, and a run length asked after it
// computes nothing more.
TEST(ManualLongRuns, RunStopsAtTheLastTime) {
  Folder d;
  cli::prepare_basin(d, kExamples);
  const std::string start = "2147483000";
  d.write("tmorvelan2d.ist",
          "VirtualRiverBasin vrb 0\n" + start + "\n{\nMorvelan2d morvelan2d 0\n" + start + " basin.ist\n}\n");
  d.write("radarRain_4.dat", start + " 2 2\n10 10\n10 10\n2147483647 2 2\n10 10\n10 10\n");
  Result o = cli::check(cli::tmorvelan2d, d,
                        Case("past the last time")
                            .input("1000\n600\nN\n100\n100\nY\n")
                            .status(0)
                            .out(cli::contains("# current_time = 2147483647 : time_step = "))
                            .out(cli::lacks("[morvelan2d 0] 2147483648")));
  const cli::Series out = series(d.read("tmorvelan2d.out"));
  ASSERT_GT(out.size(), 2u);
  const long step = docs::ElementStep(d.read("tmorvelan2d.pmt"));
  EXPECT_EQ(out.back().first, 2147483647L);
  EXPECT_LT(out.back().first - out[out.size() - 2].first, step);
  EXPECT_EQ(out[1].first - out[0].first, step);
  EXPECT_EQ(static_cast<long>(out.size()), (2147483647L - 2147483000L) / step + 2);
  ExpectSays(
      "docs/running.md",
      "A run asked to go past it stops there: its last step ends at 2147483647 s, shorter than the others, and a "
      "run length asked after it computes nothing more.");
}

// ---- values, reports -------------------------------------------------------

// sarnolt takes a value outside the accepted range as typed; tmorvelan2d
// refuses the record, naming the file, the edge and the line.
TEST(ManualParameters, SarnoltChecksNoValueTmorvelan2dDoes) {
  Folder d;
  cli::connect_basin(d, kExamples);
  std::string answers = Example("sarnolt.answers");
  answers.replace(answers.find("\n4.0\n"), 5, "\n0.5\n");
  ASSERT_EQ(cli::run(cli::sarnolt, {}, d.path(), answers).status, 0);
  EXPECT_NE(d.read("basin.pmt").find("\n1 0.3 1.667 0.001 0.5 0.02 0.005 0.5 0.65 "), std::string::npos);
  docs::CopyExamples(d, {"basin.ist"});
  const std::string where = "File: basin.pmt, edge 1, line 22: this record fails the check below";
  cli::check(cli::tmorvelan2d, d,
             Case("beta 0.5")
                 .input(Example("tmorvelan2d.answers"))
                 .status(cli::kAbort)
                 .err(cli::contains(where + "\n"))
                 .err(cli::contains("Assertion `beta >= 1.0' failed.\n")));
  ExpectSays("docs/formats.md", where);
}

// The depth of the soil layer is only checked: any depth from da on gives
// the same run.
TEST(ManualParameters, SoilDepthIsOnlyChecked) {
  std::string outflow;
  for (const char* depth : {"0.02", "0.5", "50"}) {
    SCOPED_TRACE(depth);
    Folder d;
    cli::connect_basin(d, kExamples);
    std::string answers = Example("sarnolt.answers");
    answers.replace(answers.find("\n0.5\n"), 5, std::string("\n") + depth + "\n");
    ASSERT_EQ(cli::run(cli::sarnolt, {}, d.path(), answers).status, 0);
    ASSERT_EQ(cli::run(cli::tmorvelan2d, {}, d.path(), Example("tmorvelan2d.answers")).status, 0);
    if (outflow.empty())
      outflow = d.read("tmorvelan2d.out");
    else
      EXPECT_EQ(d.read("tmorvelan2d.out"), outflow);
  }
  EXPECT_NE(outflow, "");
}

// A rain file missing at the start: report 82, then 528 (no step can be
// computed); the file created at the Quit prompt and N, the run goes on.
TEST(ManualReports, MissingRainFileAtTheStart) {
  Folder d;
  cli::prepare_basin(d, kExamples);
  std::remove(d.file("radarRain_4.dat").c_str());
  Case c("no rain file");
  c.step("time_step = ", "600\n")
      .step("increment = ", "600\n")
      .step(
          "# Quit? [Y / N] : ", [](const Folder& f) { f.copy_in(kExamples + "radarRain_4.dat", "radarRain_4.dat"); },
          "N\n")
      .step("time_step = ", "600\n")
      .step("increment = ", "600\n")
      .step("# Quit? [Y / N] : ", "Y\n")
      .status(0)
      .err(cli::matches("(.|\n)*E : i_file_matrix.cpp : 82 : (.|\n)*E : total.cpp : 528 : (.|\n)*"))
      .out(cli::contains("[morvelan2d 0] 600 : "));
  cli::check(cli::tmorvelan2d, d, c);
  ExpectSays("docs/running.md", "`E : i_file_matrix.cpp : 82` and then `E : total.cpp : 528`");

  // Ended there, after an earlier run: status 1, and every file of the
  // earlier run as it was.
  Folder e;
  docs::FirstRunOfTheSmallBasin(e);
  std::remove(e.file("radarRain_4.dat").c_str());
  const std::string kept =
      "# Error : The initial work never succeeded : tmorvelan2d.tst, tmorvelan2d.tsd and the "
      "terminal files of the components are left as they were.\n";
  Case ended("ended with 528 standing");
  ended.input(Example("tmorvelan2d.answers")).status(1).err(cli::contains(kept)).leaves(e.entries());
  for (const char* f :
       {"tmorvelan2d.tst", "tmorvelan2d.tsd", "basin.ist.tst", "tmorvelan2d.out", "tmorvelan2d.stg", "all_rain.dat"})
    ended.writes(f, e.read(f));
  cli::check(cli::tmorvelan2d, e, ended);
  ExpectSays("docs/running.md", kept);
}

// The warnings after which the run goes on to status 0, on the small basin
// as formats.md changes it: edges 1 and 2 numbered the other way round (the
// upper slope 2 drains into 1, which pelmic lists first); the rain records
// of 600 s and 1200 s swapped (the one of 600 s is dropped, and the rain at
// 600 s is interpolated between 0 and 1200 s).
TEST(ManualReports, WarningsLetTheRunGoOn) {
  auto swapped = [](std::string text, const std::string& a, const std::string& b) {
    const std::size_t at = text.find(a);
    EXPECT_NE(at, std::string::npos) << a;
    if (at == std::string::npos) return text;
    return text.replace(at, a.size(), b);
  };
  const struct {
    const char* name;
    const char* file;
    std::string text;
    std::string warning;
    const char* doc;
  } rows[] = {
      {"an edge listed before the edge draining into it", "edges.dat",
       swapped(Example("edges.dat"), "\n1 1 2 1 400.0 40000.0\n2 2 4 1 200.0 20000.0\n",
               "\n2 1 2 1 400.0 40000.0\n1 2 4 1 200.0 20000.0\n"),
       "W : morvelan2d-1.cpp : 820 : \n"
       "File: basin.con: 1 link runs from an edge to one listed before it, the first from edge 2 (record 2) to edge 1 "
       "(record 1): the downstream edge takes the upstream edge's outflow of the previous step. List the upstream "
       "edge first (pelmic writes the edges by number: number them upstream first).\n",
       "docs/formats.md"},
      {"rain records out of order", "radarRain_4.dat",
       swapped(Example("radarRain_4.dat"), "600 2 2\n40.0 60.0\n5.0 5.0\n1200 2 2\n80.0 100.0\n5.0 5.0\n",
               "1200 2 2\n80.0 100.0\n5.0 5.0\n600 2 2\n40.0 60.0\n5.0 5.0\n"),
       "W : i_file_matrix.cpp : 140 : radarRain_4.dat, record of time 600, line 11: an earlier record (line 8) has "
       "the later time 1200: this record is dropped.\n"
       "    Input_file : I_file_matrix<TzDMatrix> radarRain_4.dat \n",
       "docs/formats.md"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder from;
    for (const std::string& f : cli::chain_inputs()) from.copy_in(kExamples + f, f);
    from.copy_in(kExamples + "sarnolt.answers", "sarnolt.answers");
    from.write(row.file, row.text);
    Folder d;
    cli::prepare_basin(d, from.path() + "/");
    Result r = cli::check(cli::tmorvelan2d, d,
                          Case(row.name)
                              .input(Example("tmorvelan2d.answers"))
                              .env("QAVLENSDIR", "")
                              .status(0)
                              .err(cli::contains(row.warning)));
    ExpectSays(row.doc, row.warning);
    if (std::string(row.file) == "radarRain_4.dat") {
      EXPECT_NE(d.read("all_rain.dat").find("\n600 45\n"), std::string::npos);
      EXPECT_NE(Example("all_rain.dat").find("\n600 50\n"), std::string::npos);
      ExpectSays(row.doc, "`all_rain.dat` holds `600 45` in place of `600 50`");
    }
  }
}

// What tmorvelan2d refuses before it writes anything, as running.md quotes
// it: an output that is one of its inputs (tmorvelan2d.out a link to the
// parameter file), two outputs that are one file (an initial discharge
// file named tmorvelan2d, whose terminal discharge file is
// tmorvelan2d.tst), a folder for the copies without comments that does
// not exist.
TEST(ManualReports, RefusalsChangeNothing) {
  if (cli::exists("/no/such/folder")) GTEST_SKIP() << "/no/such/folder exists";
  const struct {
    const char* name;
    std::function<void(const Folder&)> change;  // the folder made so before the run
    const char* tmpdir;
    std::string report;
  } rows[] = {
      {"an output that is an input",
       [](const Folder& f) { std::filesystem::create_symlink("basin.pmt", f.file("tmorvelan2d.out")); }, nullptr,
       "E : total.cpp : 415 : The output file tmorvelan2d.out is the edge parameter file basin.pmt: the run would "
       "overwrite it.\n"},
      {"two outputs that are one file",
       [](const Folder& f) {
         std::filesystem::rename(f.file("basin.ist"), f.file("tmorvelan2d"));
         f.write("tmorvelan2d.ist", docs::WithLine(f.read("tmorvelan2d.ist"), 8, "0 tmorvelan2d"));
       },
       nullptr,
       "E : run_files.cpp : 20 : The terminal discharge file tmorvelan2d.tst is the terminal-state file "
       "tmorvelan2d.tst: the run would write both into one file.\n"},
      {"no folder for the copies", nullptr, "/no/such/folder",
       "File: tmorvelan2d.pmt: its copy without comments cannot be created in /no/such/folder: No such file or "
       "directory (TMPDIR names the folder of such copies)\nCannot open [tmpfile].\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    cli::prepare_basin(d, kExamples);
    if (row.change) row.change(d);
    Case c(row.name);
    if (row.tmpdir) c.env("TMPDIR", row.tmpdir);
    docs::ExpectRefusedChangingNothing(d, c, row.report, d.entries());
    ExpectSays("docs/running.md", row.report);
  }
}

// Numbers read whole, as formats.md and running.md quote the reports: a
// fraction where a whole number is asked, a record short of its items, a
// record beyond the count, each refused with nothing written; an answer
// that is no whole number, refused at its prompt with a line saying what
// it is.
TEST(ManualReports, NumbersAreReadWholeOrRefused) {
  const struct {
    const char* name;
    const char* file;
    std::string from, to;  // the text replaced in the file
    std::string report;
  } rows[] = {
      {"divisions of a fraction", "basin.pmt", "\n2 0.3 1.667 0.001 0.5 0.02 0.005 4 0.65 1e-06 10 0.0001 10\n",
       "\n2 0.3 1.667 0.001 0.5 0.02 0.005 4 0.65 1e-06 10 0.0001 10.5\n",
       "File: basin.pmt, edge 2, line 23: ndiv '10.5' is not a whole number"},
      {"a short record", "basin.pmt", "\n2 0.3 1.667 0.001 0.5 0.02 0.005 4 0.65 1e-06 10 0.0001 10\n",
       "\n2 0.3 1.667\n",
       "File: basin.pmt, edge 2, lines 23 to 24: ndiv '1e-06' is not a whole number (a record has 13 items: line 23 "
       "is likely short)"},
      {"a record beyond the count", "basin.con", "[Number of Total Edges]\n4\n", "[Number of Total Edges]\n3\n",
       "File: basin.con, line 18: a record beyond the 3 of the count under [Number of Total Edges] begins here: the "
       "count must be that of all the records"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    cli::prepare_basin(d, kExamples);
    std::string text = d.read(row.file);
    ASSERT_NE(text.find(row.from), std::string::npos);
    text.replace(text.find(row.from), row.from.size(), row.to);
    d.write(row.file, text);
    docs::ExpectRefusedChangingNothing(d, Case(row.name), row.report + "\n", d.entries());
    ExpectSays("docs/formats.md", row.report);
  }
  // At the prompt, on a terminal.
  Folder d;
  cli::prepare_basin(d, kExamples);
  const std::string refused =
      "# current_time = 0 : time_step = 1.5\n# The answer '1.5' is not a whole number.\n"
      "# Invalid input : time_step <= 0\n";
  cli::check(cli::tmorvelan2d, d,
             Case("an answer of a fraction")
                 .on_terminal()
                 .step("time_step = ", "1.5\n")
                 .step("time_step = ", "1800\n")
                 .step("increment = ", "600\n")
                 .step("# Quit? [Y / N] : ", "Y\n")
                 .status(0)
                 .out(cli::contains(refused)));
  ExpectSays("docs/running.md", refused);
}

// The slips the README tells of for pelmic change nothing: the names in the
// wrong order (the output named first among the inputs) stop on the node
// file's format; a name with a blank is refused before any file is opened.
TEST(ManualTools, PelmicSlipsChangeNothing) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {"the names in the wrong order",
       {"edges.dat", "basin.e4", "nodes.dat"},
       "Error occured in file: pelmic.cpp, at line: 392\nnode data must be node format V.0.\n"},
      {"a name with a blank",
       {"edges.dat", "nodes.dat", "basin 2024.e4"},
       "Error occured in file: pelmic.cpp, at line: 46\na file name must not hold blanks or tabs: \"basin 2024.e4\"\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Folder d;
    cli::connect_basin(d, kExamples);
    d.write("basin", "a file of the user's\n");
    Case c(row.name);
    c.args(row.args).status(1).err(cli::starts_with(row.error)).leaves(d.entries());
    for (const std::string& f : d.entries()) c.writes(f, d.read(f));
    cli::check(cli::pelmic, d, c);
  }
  ExpectSays("README.md",
             "`pelmic edges.dat basin.e4 nodes.dat` stops on the node file's format (392) and changes nothing");
  ExpectSays("README.md", "a name with a blank or a tab (`'basin 2024.e4'`), as an argument or at a prompt");
}

// dorvask's file grows with the square of the number of edges that meet
// at one node: k slope edges in a ring draining into one node, above a
// river edge, for k and 2k.
TEST(ManualTools, DorvaskFileGrowsWithTheSquareOfTheEdgesAtANode) {
  std::string figures;
  std::vector<double> sizes;
  for (int k : {100, 200}) {
    SCOPED_TRACE(k);
    Folder d;
    std::string nodes = "[Data Format Name]\nnode format V.0\n[Data]\n1 0 0 0 10\n2 0 0 -500 0\n";
    std::string edges = "[Data Format Name]\nedge format V.0\n[Data]\n";
    for (int i = 0; i < k; ++i) {
      const double angle = 2 * M_PI * i / k;
      char line[120];
      std::snprintf(line, sizeof line, "%d 0 %.3f %.3f 50\n", 10 + i, 300 * std::cos(angle), 300 * std::sin(angle));
      nodes += line;
      std::snprintf(line, sizeof line, "%d %d 1 1 300 30000\n", i + 1, 10 + i);
      edges += line;
    }
    edges += std::to_string(k + 1) + " 1 2 2\n";
    d.write("nodes.dat", nodes);
    d.write("edges.dat", edges);
    ASSERT_EQ(cli::run(cli::pelmic, {"edges.dat", "nodes.dat", "basin.e4"}, d.path()).status, 0);
    ASSERT_EQ(cli::run(cli::dorvask, {"basin.e4", "basin.con"}, d.path()).status, 0);
    const double in = static_cast<double>(d.read("basin.e4").size()) / 1000;
    const double out = static_cast<double>(d.read("basin.con").size()) / 1000;
    sizes.push_back(out);
    char text[160];
    std::snprintf(text, sizeof text,
                  "%s%d slope edges draining into one node make a file of %.0f kB from pelmic's %.0f kB",
                  figures.empty() ? "" : ", ", k, out, in);
    figures += text;
  }
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_NEAR(sizes[1] / sizes[0], 4, 0.3);
  ExpectSays("docs/formats.md", "number of edges that meet at a node: " + figures + ".");
}

// The two gnuplot lines of running.md draw the hydrograph of a run: a PNG
// file, and characters on a text terminal. Where gnuplot is not
// installed, there is nothing to try.
TEST(ManualResults, PlotLinesDraw) {
  if (cli::run(docs::kShell, {"-c", "command -v gnuplot"}, "/").status != 0) GTEST_SKIP() << "no gnuplot here";
  std::vector<std::string> lines;
  std::istringstream doc(cli::read_file(docs::kTop + "/docs/running.md"));
  for (std::string line; std::getline(doc, line);)
    if (line.rfind("    gnuplot -e ", 0) == 0) lines.push_back(line.substr(4));
  ASSERT_EQ(lines.size(), 2u);
  Folder d;
  docs::FirstRunOfTheSmallBasin(d);
  cli::check(docs::kShell, d, docs::Command(lines[0]).status(0));
  EXPECT_EQ(d.read("hydrograph.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::string drawn = cli::check(docs::kShell, d, docs::Command(lines[1]).status(0)).out;
  EXPECT_NE(drawn.find("outflow (m3/s) "), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("rain (mm/h) "), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("time (s)"), std::string::npos) << drawn;
}

// A number typed or written only partly: sarnolt says why it refuses an
// answer and asks again (on a terminal, as running.md shows it), and names
// the value it was asking when its answers run out; pelmic refuses a
// decimal comma in the edge file, naming the line and the item, as
// formats.md shows it, and leaves the files as they were.
TEST(ManualTools, NumbersReadOnlyPartlyAreRefused) {
  Folder s;
  docs::CopyExamples(s, {"basin.con"});
  std::string typed = Example("sarnolt.answers");
  typed.replace(typed.find("\n0.3\n"), 5, "\n0,3\n0.3\n");
  Case answers("a decimal comma");
  std::istringstream lines(typed);
  for (std::string line; std::getline(lines, line);) answers.step(" : ", line + "\n");
  const std::string refused =
      "# manning coefficient (m-s) : 0,3\nthe answer \"0,3\" is only partly a number.\n# manning coefficient (m-s) : ";
  cli::check(cli::sarnolt, s, Case(answers).on_terminal().status(0).out(cli::contains(refused + "0.3\n")));
  ExpectSays("docs/running.md", refused);

  const std::string ended =
      "E: the standard input ended before all values were given, while \"manning coefficient (m-s)\" was asked.\n";
  cli::check(cli::sarnolt, s,
             Case("the answers end").input("basin.con\ny\nbasin.pmt\ny\nbasin.ist\ny\n").status(1).err(ended));
  ExpectSays("docs/running.md", ended.substr(0, ended.size() - 1));

  Folder d;
  cli::connect_basin(d, kExamples);
  std::string edges = d.read("edges.dat");
  edges.replace(edges.find("3 3 4 1 400.0 60000.0"), 21, "3 3 4 1 400.0 60000,0");
  d.write("edges.dat", edges);
  const std::string report =
      "Error occured in file: pelmic.cpp, at line: 425\n"
      "the record of edge 3 in edges.dat cannot be read: 3 3 4 1 400.0 60000,0\n"
      "line 11: the area \"60000,0\" is only partly a number.\n";
  Case c("a decimal comma in the edge file");
  c.args({"edges.dat", "nodes.dat", "basin.e4"}).status(1).out("").err(report).leaves(d.entries());
  for (const std::string& f : d.entries()) c.writes(f, d.read(f));
  cli::check(cli::pelmic, d, c);
  ExpectSays("docs/formats.md", report);
}

// A report with and without its explanation: the V.1 connection file named
// in tmorvelan2d.pmt; the explanations found through QAVLENSDIR, whose
// folders are separated by ';'.
TEST(ManualReports, ExplanationsComeThroughQavlensdir) {
  Folder d;
  cli::prepare_basin(d, kExamples);
  docs::CopyExamples(d, {"basin-v1.con"});
  std::string pmt = Example("tmorvelan2d.pmt");
  pmt.replace(pmt.find("basin.con"), std::string("basin.con").size(), "basin-v1.con");
  d.write("tmorvelan2d.pmt", pmt);
  Result plain = cli::check(cli::tmorvelan2d, d, Case("without").env("QAVLENSDIR", "").status(1));
  ExpectExample("report.txt", plain.err);
  const std::string dirs = d.path() + "/no-such-folder;" + TZ_BINARY_DIR + "/qavlensdir";
  Result explained = cli::check(cli::tmorvelan2d, d, Case("with").env("QAVLENSDIR", dirs).status(1));
  ExpectExample("report-explained.txt", explained.err);
  EXPECT_GT(explained.err.size(), plain.err.size() + 100);
}

}  // namespace

#endif
