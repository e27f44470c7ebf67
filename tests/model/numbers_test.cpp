// The numbers of tmorvelan2d's own readers, item by item, as a user meets
// them: the program run on the small basin with one file changed (or other
// answers at the prompts). An item that is to be a number is read whole or
// refused with the file, the record, the line and the item: a number cut
// short (40,5, 1e, 0x10, 5m), a fraction where a whole number is asked, a
// whole number beyond 32 bits, a value that is not finite; a file that goes
// on beyond its count is refused. A refused file changes nothing in the
// folder; the limits of 32 bits themselves are read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "program_basin.h"
#include "qavlen/files_testing.h"
#include "qavlen/qavlen_testing.h"

#ifdef TZ_TMORVELAN2D_EXE

namespace {

using pbasin::kLoaded;

// One row: the basin with its files replaced by `files` (name, text), the
// answers; the exit status, the standard output (exactly, or for a run that
// goes on, a part of it) and the error stream, exactly, where "<line>"
// stands for the source line of a failed check.
struct NumberRow {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string answers;
  int status;
  std::string out;
  std::string err;
};

void PrintTo(const NumberRow& r, std::ostream* os) { *os << r.name; }

// The answers of a run of one target.
const char* const kRun = "600\n600\nY\n";
const std::string kRain = pbasin::Rain({{0, 6}, {600, 6}});
// The outputs of an earlier run, which a refused start leaves as they were.
const std::map<std::string, std::string> kEarlier = {
    {"all_rain.dat", "300 6\n"}, {"tmorvelan2d.tst", "earlier\n"}, {"ini.dat.tst", "earlier\n"}};

// `text` as a regular expression that matches it exactly, "<line>" any
// line number.
std::string Blanked(const std::string& text) {
  std::string re;
  for (std::size_t at = 0;;) {
    const std::size_t line = text.find("<line>", at);
    re += ftest::escaped(text.substr(at, line - at));
    if (line == std::string::npos) return re;
    re += "[0-9]+";
    at = line + 6;
  }
}

class Numbers : public ::testing::TestWithParam<NumberRow> {};

TEST_P(Numbers, AsTheRowSays) {
  const NumberRow& r = GetParam();
  qtest::Qavlensdir none(nullptr);
  std::map<std::string, std::string> before = kEarlier;
  before.insert({{"net.con", pbasin::kNet},
                 {"par.dat", pbasin::Params()},
                 {"ini.dat", pbasin::kIni},
                 {"tmorvelan2d.pmt", pbasin::kPmt},
                 {"tmorvelan2d.ist", pbasin::kIst},
                 {"radarRain_4.dat", kRain}});
  for (const auto& [name, text] : r.files) before[name] = text;
  cli::Case c(r.name);
  for (const auto& [name, text] : before) c.file(name, text);
  c.input(r.answers).status(r.status).err(cli::matches(Blanked(r.err)));
  c.out(r.status == 0 || r.status == 2 ? cli::contains(r.out) : cli::Text(r.out));
  cli::Folder d;
  cli::check(cli::tmorvelan2d, d, c);
  if (r.status == 0 || r.status == 2) return;
  // Refused: every file of the folder as it was, and no other.
  std::set<std::string> names;
  for (const auto& [name, text] : before) {
    names.insert(name);
    EXPECT_EQ(d.read(name), text) << name;
  }
  EXPECT_EQ(d.entries(), names);
}

std::string RowName(const ::testing::TestParamInfo<NumberRow>& info) { return info.param.name; }

// ---- the rows' files ----------------------------------------------------------

// The parameter file with the element's line `line`.
std::string Pmt(const std::string& line) {
  return "VirtualRiverBasin vrb 0\n{\nMorvelan2d morvelan2d 0\n" + line + "\n}\n";
}

// The network with the records `records` under the count `count`.
std::string Net(const std::string& records, const std::string& count = "3") {
  return "[Data Format Name]\nedge connection V.4\n[Number of Total Edges]\n" + count + "\n[Data]\n" + records;
}
const std::string kSlope1 = "1 10 100 100 20 11 100 300 10 0 2 -3 2 1 200 0.05 20000\n";
const std::string kSlope2 = "2 12 300 100 20 11 100 300 10 0 2 -3 1 1 200 0.05 20000\n";
const std::string kRiver = "3 11 100 300 10 13 100 500 5 2 1 2 0 2\n";

// The parameter file with the records `records` under the count `count`.
const std::string kRecord = " 0.3 1.667 0.001 0.5 0.02 0.005 4.0 0.65 0.000001 10 0.0001 10\n";
std::string Par(const std::string& records, const std::string& count = "3") {
  return "[Data Format Name]\nMorvelan Parameter Format\n[Number of Total Edges]\n" + count + "\n[Data]\n" + records;
}
// The record of edge n with item `item` (1: man .. 12: ndiv) `value`.
std::string ParRecord(int n, int item = 0, const std::string& value = "") {
  std::string s = std::to_string(n);
  const char* const items[] = {"0.3", "1.667", "0.001",    "0.5", "0.02",   "0.005",
                               "4.0", "0.65",  "0.000001", "10",  "0.0001", "10"};
  for (int i = 1; i <= 12; i++) s += " " + (i == item ? value : std::string(items[i - 1]));
  return s + "\n";
}
std::string ParWith(int item, const std::string& value) {
  return Par(ParRecord(1) + ParRecord(2, item, value) + ParRecord(3));
}

// The initial discharge file with the records `records` under the count.
std::string Ini(const std::string& records, const std::string& count = "3") {
  return "[Data Format Name]\nMorvelan Initial State Format\n[Number of Total Edges]\n" + count + "\n[Data]\n" +
         records;
}

// ---- what the rows expect --------------------------------------------------------

// The console of a start refused after the network was read.
const std::string kArea = "\ttotal area: 40000(m2)\n";

// The report of the element at `position`: its line, the text, the
// element's description; the description first when the network was
// read.
std::string Report(int position, const std::string& text, bool loaded) {
  return (loaded ? kLoaded : "") + "E : morvelan2d-1.cpp : " + std::to_string(position) + " : \n" + text + kLoaded;
}
// A failed check after the line that names the record.
std::string Check(const std::string& place, const std::string& condition, bool loaded) {
  return (loaded ? kLoaded : "") + place + "morvelan2d-1.cpp:<line>: Assertion `" + condition + "' failed.\n";
}

const std::string kStep = ": the time step is a whole number of seconds above 0\n";
const std::string kCell = ": the cell size is a length above 0 (m)\n";

NumberRow Line(const std::string& name, const std::string& line, int position, const std::string& text) {
  return {name, {{"tmorvelan2d.pmt", Pmt(line)}},
          kRun, 1,
          "",   Report(position, "File: tmorvelan2d.pmt, line 4: " + text, false)};
}
NumberRow Network(const std::string& name, const std::string& net, const std::string& text) {
  return {name, {{"net.con", net}}, kRun, 1, "", Report(668, text, false)};
}
NumberRow Parameters(const std::string& name, const std::string& par, int position, const std::string& text) {
  return {name, {{"par.dat", par}}, kRun, 1, kArea, Report(position, text, true)};
}
NumberRow Discharges(const std::string& name, const std::string& ini, int position, const std::string& text) {
  return {name, {{"ini.dat", ini}}, kRun, 1, kArea, Report(position, text, true)};
}
// A failed check on the file.
NumberRow Checked(const std::string& name, const std::string& file, const std::string& text, bool loaded,
                  const std::string& place, const std::string& condition) {
  return {name, {{file, text}}, kRun, cli::kAbort, loaded ? kArea : "", Check(place, condition, loaded)};
}
// A run that reads the row's files and goes on to its end.
const std::string kRunErr = kLoaded + "File: radarRain_4.dat  newest data time : 600\n";
NumberRow Read(const std::string& name, std::vector<std::pair<std::string, std::string>> files) {
  return {name, std::move(files), kRun, 0, "[morvelan2d 0] 600 : ", kRunErr};
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ElementLine, Numbers, ::testing::Values(
    Line("step_with_a_decimal_comma", "40,5 net.con par.dat 0 0 500 500", 635, "the time step '40,5' is not a number" + kStep),
    Line("step_with_an_exponent_without_digits", "1e net.con par.dat 0 0 500 500", 635, "the time step '1e' is not a number" + kStep),
    Line("step_in_hexadecimal", "0x10 net.con par.dat 0 0 500 500", 635, "the time step '0x10' is not a number" + kStep),
    Line("step_with_a_unit", "5m net.con par.dat 0 0 500 500", 635, "the time step '5m' is not a number" + kStep),
    Line("step_of_a_fraction", "1.5 net.con par.dat 0 0 500 500", 635, "the time step '1.5' is not a whole number" + kStep),
    Line("step_with_a_point", "600.0 net.con par.dat 0 0 500 500", 635, "the time step '600.0' is not a whole number" + kStep),
    Line("step_with_an_exponent", "6e2 net.con par.dat 0 0 500 500", 635, "the time step '6e2' is not a whole number" + kStep),
    Line("step_beyond_32_bits", "4294967298 net.con par.dat 0 0 500 500", 635,
         "the time step '4294967298' is outside the 32-bit range (-2147483648 to 2147483647)" + kStep),
    Line("step_one_beyond_the_largest", "2147483648 net.con par.dat 0 0 500 500", 635,
         "the time step '2147483648' is outside the 32-bit range (-2147483648 to 2147483647)" + kStep),
    Line("step_zero", "0 net.con par.dat 0 0 500 500", 635, "the time step '0' is not above 0" + kStep),
    Line("step_below_zero", "-300 net.con par.dat 0 0 500 500", 635, "the time step '-300' is not above 0" + kStep),
    Line("step_not_finite", "nan net.con par.dat 0 0 500 500", 630, "the time step 'nan' is not a finite number\n"),
    Line("origin_with_an_exponent_without_digits", "300 net.con par.dat 1e 0 500 500", 635,
         "the grid origin x '1e' is not a number\n"),
    Line("origin_with_a_decimal_comma", "300 net.con par.dat 0 40,5 500 500", 635,
         "the grid origin y '40,5' is not a number\n"),
    Line("cell_size_in_hexadecimal", "300 net.con par.dat 0 0 0x10 500", 635, "the cell size in x '0x10' is not a number" + kCell),
    Line("cell_size_zero", "300 net.con par.dat 0 0 0 500", 635, "the cell size in x '0' is not above 0" + kCell),
    Line("cell_size_below_zero", "300 net.con par.dat 0 0 500 -1", 635, "the cell size in y '-1' is not above 0" + kCell),
    Line("cell_size_not_finite", "300 net.con par.dat 0 0 500 inf", 630, "the cell size in y 'inf' is not a finite number\n"),
    // The largest step is one: the run asks the rain of its end, which never comes.
    // The largest step is read; its first step finds no rain, and the run,
    // having computed nothing, changes nothing.
    NumberRow{"step_the_largest", {{"tmorvelan2d.pmt", Pmt("2147483647 net.con par.dat 0 0 500 500")}}, kRun, 1,
              kArea + "\n# Key in time_step for 'total_system'.\n# current_time = 0 : time_step = # "
              "Medium_term_target_time_increment = # Now : current_time = 0 : terminal_time = 600\n# Quit? [Y / N] : "
              "\n# Simulation ended.\n",
              kRunErr + "Cannot get data from radarRain_4.dat \n\n# Error : Now in catch block\n\n# Error : No step "
              "was computed from current_time = 0 : the output files, tmorvelan2d.tst, tmorvelan2d.tsd and the "
              "terminal files of the components are left as they were.\n"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(Network, Numbers, ::testing::Values(
    Network("edge_number_beyond_32_bits", Net(kSlope1 + "4294967297" + kSlope2.substr(1) + kRiver),
            "File: net.con, record 2, line 7: the edge number '4294967297' is outside the 32-bit range (-2147483648 to 2147483647)\n"),
    Network("node_coordinate_with_an_exponent_without_digits", Net(kSlope1 + "2 12 1e 100 20 11 100 300 10 0 2 -3 1 1 200 0.05 20000\n" + kRiver),
            "File: net.con, edge 2, line 7: the upper node's x '1e' is not a number\n"),
    Network("length_with_a_decimal_comma", Net(kSlope1 + "2 12 300 100 20 11 100 300 10 0 2 -3 1 1 40,5 0.05 20000\n" + kRiver),
            "File: net.con, edge 2, line 7: the length '40,5' is not a number\n"),
    Network("count_of_upper_edges_in_hexadecimal", Net(kSlope1 + kSlope2 + "3 11 100 300 10 13 100 500 5 0x2 1 2 0 2\n"),
            "File: net.con, edge 3, line 8: the number of upper edges '0x2' is not a number\n"),
    Network("attribute_of_a_fraction", Net(kSlope1 + kSlope2 + "3 11 100 300 10 13 100 500 5 2 1 2 0 2.0\n"),
            "File: net.con, edge 3, line 8: the attribute '2.0' is not a whole number\n"),
    Network("lower_edge_one_beyond_the_smallest", Net(kSlope1 + kSlope2 + "3 11 100 300 10 13 100 500 5 2 1 2 1 -2147483649 2\n"),
            "File: net.con, edge 3, line 8: a lower edge '-2147483649' is outside the 32-bit range (-2147483648 to 2147483647)\n"),
    // Over two lines: both are named.
    Network("area_with_a_unit_on_the_records_second_line",
            Net(kSlope1 + "2 12 300 100 20 11 100 300 10 0 2 -3 1 1\n200 0.05 20000m\n" + kRiver),
            "File: net.con, edge 2, lines 7 to 8: the area '20000m' is not a number\n"),
    Checked("count_with_a_unit", "net.con", Net(kSlope1 + kSlope2 + kRiver, "3x"), false,
            "File: net.con, line 4: the edge count '3x' under [Number of Total Edges] is not a number; it fails the check below\n",
            "sscanf(buf, \"%ld\", &numEdges) == 1"),
    Checked("count_beyond_32_bits", "net.con", Net(kSlope1 + kSlope2 + kRiver, "4294967299"), false,
            "File: net.con, line 4: the edge count '4294967299' under [Number of Total Edges] is outside the 32-bit range "
            "(-2147483648 to 2147483647); it fails the check below\n", "sscanf(buf, \"%ld\", &numEdges) == 1"),
    NumberRow{"count_with_a_record_beyond_it", {{"net.con", Net(kSlope1 + kSlope2 + kRiver, "2")}}, kRun, 1, "",
              Report(696, "File: net.con, line 8: a record beyond the 2 of the count under [Number of Total Edges] begins here: "
                          "the count must be that of all the records\n", false)},
    Checked("area_not_finite", "net.con", Net(kSlope1 + "2 12 300 100 20 11 100 300 10 0 2 -3 1 1 200 0.05 nan\n" + kRiver),
            false, "File: net.con, edge 2, line 7: this record fails the check below\n", "warea > 0.0"),
    // The limits of 32 bits where the field allows them: an edge number (in
    // the three files), node numbers, an entry of a lower list.
    Read("edge_number_the_largest",
         {{"net.con", Net("1 10 100 100 20 11 100 300 10 0 2 -3 2147483647 1 200 0.05 20000\n"
                          "2147483647 -2147483648 300 100 20 2147483647 100 300 10 0 2 -3 1 1 200 0.05 20000\n"
                          "3 11 100 300 10 13 100 500 5 2 1 2147483647 1 2147483647 2\n")},
          {"par.dat", Par(ParRecord(1) + "2147483647" + kRecord + ParRecord(3))},
          {"ini.dat", Ini("1 0 0\n2147483647 0 0\n3 0 0\n")}}),
    // Blank and comment lines after the records are no record.
    Read("blank_and_comment_lines_after_the_records", {{"net.con", Net(kSlope1 + kSlope2 + kRiver + "\n  \n# the end\n\t\n")}})),
    RowName);

INSTANTIATE_TEST_SUITE_P(Parameters, Numbers, ::testing::Values(
    Parameters("edge_number_beyond_32_bits", Par(ParRecord(1) + "4294967297" + kRecord + ParRecord(3)), 759,
               "File: par.dat, record 2, line 7: the edge number '4294967297' is outside the 32-bit range (-2147483648 to 2147483647)\n"),
    Parameters("man_with_a_decimal_comma", ParWith(1, "0,3"), 759, "File: par.dat, edge 2, line 7: man '0,3' is not a number\n"),
    Parameters("eps_with_an_exponent_without_digits", ParWith(11, "1e"), 759, "File: par.dat, edge 2, line 7: eps '1e' is not a number\n"),
    Parameters("ka_in_hexadecimal", ParWith(3, "0x10"), 759, "File: par.dat, edge 2, line 7: ka '0x10' is not a number\n"),
    Parameters("d_with_a_unit", ParWith(4, "5m"), 759, "File: par.dat, edge 2, line 7: d '5m' is not a number\n"),
    Parameters("divisions_of_a_fraction", ParWith(12, "10.5"), 759, "File: par.dat, edge 2, line 7: ndiv '10.5' is not a whole number\n"),
    Parameters("divisions_with_an_exponent", ParWith(12, "1e1"), 759, "File: par.dat, edge 2, line 7: ndiv '1e1' is not a whole number\n"),
    Parameters("divisions_beyond_32_bits", ParWith(12, "4294967297"), 759,
               "File: par.dat, edge 2, line 7: ndiv '4294967297' is outside the 32-bit range (-2147483648 to 2147483647)\n"),
    Parameters("divisions_the_largest", ParWith(12, "2147483647"), 767,
               "File: par.dat, edge 2, line 7: ndiv 2147483647 is above 2147483646: an edge has at most 2147483646 divisions\n"),
    Parameters("parameter_not_finite", ParWith(9, "-inf"), 763, "File: par.dat, edge 2, line 7: cmin is not a finite number\n"),
    Parameters("parameter_beyond_a_double", ParWith(2, "1e999"), 763, "File: par.dat, edge 2, line 7: m is not a finite number\n"),
    Parameters("record_with_an_item_that_is_no_number", ParWith(5, "x"), 759, "File: par.dat, edge 2, line 7: da 'x' is not a number\n"),
    Parameters("count_with_a_record_beyond_it", Par(ParRecord(1) + ParRecord(2) + ParRecord(3) + "\n# one more\n" + ParRecord(2)), 796,
               "File: par.dat, line 11: a record beyond the 3 of the count under [Number of Total Edges] begins here: "
               "the file must hold one record for each edge of the network\n"),
    Parameters("record_over_two_lines_with_an_item_that_is_no_number",
               Par(ParRecord(1) + "2 0.3\n1.667 40,5 0.5 0.02 0.005 4.0 0.65 0.000001 10 0.0001 10\n" + ParRecord(3)), 759,
               "File: par.dat, edge 2, lines 7 to 8: ka '40,5' is not a number (a record has 13 items: line 7 is likely short)\n"),
    // A short record takes the items it lacks from the next line: named
    // with both lines, it fails where the next record's items do not fit.
    Parameters("short_record_with_the_next_records_items", Par(ParRecord(1) + "2 0.3 1.667\n" + ParRecord(3)), 759,
               "File: par.dat, edge 2, lines 7 to 8: ndiv '0.000001' is not a whole number (a record has 13 items: "
               "line 7 is likely short)\n"),
    Checked("record_over_two_lines_fails_a_check", "par.dat",
            Par(ParRecord(1) + "2 0.3 1.667 0.001 0.2\n  0.3 0.005 4.0 0.65 0.000001 10 0.0001 10\n" + ParRecord(3)), true,
            "File: par.dat, edge 2, lines 7 to 8: this record fails the check below (a record has 13 items: line 7 is likely short)\n",
            "d >= da"),
    Checked("count_of_a_fraction", "par.dat", Par(ParRecord(1) + ParRecord(2) + ParRecord(3), "3.0"), true,
            "File: par.dat, line 4: the edge count '3.0' under [Number of Total Edges] is not a whole number; it fails the check below\n",
            "sscanf(buf, \"%ld\", &numtmp) == 1"),
    Read("edge_number_with_a_plus", {{"par.dat", Par(ParRecord(1) + "+2" + kRecord + ParRecord(3))}}),
    Read("records_over_lines_and_blank_lines_after_them",
         {{"par.dat", Par(ParRecord(1) + "2 0.3 1.667 0.001\n  0.5 0.02 0.005 4.0 0.65 1e-06 10 0.0001 10\n" + ParRecord(3) + "\n# end\n   \n")}})),
    RowName);

INSTANTIATE_TEST_SUITE_P(Discharges, Numbers, ::testing::Values(
    Discharges("edge_number_beyond_32_bits", Ini("1 0 0\n4294967298 0 0\n3 0 0\n"), 911,
               "File: ini.dat, record 2, line 7: the edge number '4294967298' is outside the 32-bit range (-2147483648 to 2147483647)\n"),
    Discharges("edge_number_of_a_fraction", Ini("1 0 0\n2.0 0 0\n3 0 0\n"), 911,
               "File: ini.dat, record 2, line 7: the edge number '2.0' is not a whole number\n"),
    Discharges("discharge_with_a_decimal_comma", Ini("1 0 0\n2 0,5 0\n3 0 0\n"), 911,
               "File: ini.dat, edge 2, line 7: the discharge at the upper end '0,5' is not a number\n"),
    Discharges("discharge_with_an_exponent_without_digits", Ini("1 0 0\n2 0 1e\n3 0 0\n"), 911,
               "File: ini.dat, edge 2, line 7: the discharge at the lower end '1e' is not a number\n"),
    Discharges("discharge_in_hexadecimal", Ini("1 0 0\n2 0x1 0\n3 0 0\n"), 911,
               "File: ini.dat, edge 2, line 7: the discharge at the upper end '0x1' is not a number\n"),
    Discharges("discharge_not_finite", Ini("1 0 0\n2 0 nan\n3 0 0\n"), 915,
               "File: ini.dat, edge 2, line 7: the discharge at the lower end is not a finite number\n"),
    Discharges("count_with_a_record_beyond_it", Ini("1 0 0\n2 0 0\n3 0 0\n3 0 0\n"), 936,
               "File: ini.dat, line 9: a record beyond the 3 of the count under [Number of Total Edges] begins here: "
               "the file must hold one record for each edge of the network\n"),
    Checked("record_over_two_lines_fails_a_check", "ini.dat", Ini("1 0 0\n2 -1\n0\n3 0 0\n"), true,
            "File: ini.dat, edge 2, lines 7 to 8: this record fails the check below (a record has 3 items: line 7 is likely short)\n",
            "updis >= 0.0"),
    Checked("count_in_hexadecimal", "ini.dat", Ini("1 0 0\n2 0 0\n3 0 0\n", "0x3"), true,
            "File: ini.dat, line 4: the edge count '0x3' under [Number of Total Edges] is not a number; it fails the check below\n",
            "sscanf(buf, \"%ld\", &numtmp) == 1"),
    Read("records_over_lines_and_comments_after_them", {{"ini.dat", Ini("1 0\n0\n2 0 0 3\n0 0\n# end\n\n")}})),
    RowName);

// The framework's files: the system's header and start time, the
// component's header, the element's start time.
const std::string kSystem = "    VirtualRiverBasin vrb 0\n";
NumberRow Framework(const std::string& name, const std::string& file, const std::string& text, int position,
                    const std::string& line) {
  // The initial-state file is read after the network.
  const bool loaded = file == "tmorvelan2d.ist";
  return {name, {{file, text}}, kRun, 1, loaded ? kArea : "",
          (loaded ? kLoaded : "") + "E : total.cpp : " + std::to_string(position) + " : \n" + line + kSystem};
}
std::string Ist(const std::string& header, const std::string& start, const std::string& element) {
  return header + "\n" + start + "\n{\nMorvelan2d morvelan2d 0\n" + element + " ini.dat\n}\n";
}
const std::string kOutside = " is outside the 32-bit range (-2147483648 to 2147483647)\n";

INSTANTIATE_TEST_SUITE_P(FrameworkFiles, Numbers, ::testing::Values(
    Framework("parameter_header_number_beyond_32_bits", "tmorvelan2d.pmt",
              "VirtualRiverBasin vrb 4294967296\n{\nMorvelan2d morvelan2d 0\n300 net.con par.dat 0 0 500 500\n}\n", 294,
              "File: tmorvelan2d.pmt, line 1: the system's number '4294967296' in 'VirtualRiverBasin vrb 4294967296'" + kOutside),
    Framework("parameter_header_number_in_hexadecimal", "tmorvelan2d.pmt",
              "# the basin\nvrb 0x10\n{\nMorvelan2d morvelan2d 0\n300 net.con par.dat 0 0 500 500\n}\n", 301,
              "File: tmorvelan2d.pmt, line 2: the system's number '0x10' in 'vrb 0x10' is not a number\n"),
    Framework("initial_header_number_with_an_exponent_without_digits", "tmorvelan2d.ist",
              Ist("VirtualRiverBasin vrb 1e", "0", "0"), 336,
              "File: tmorvelan2d.ist, line 1: the system's number '1e' in 'VirtualRiverBasin vrb 1e' is not a number\n"),
    Framework("initial_header_number_of_a_fraction", "tmorvelan2d.ist", Ist("vrb 0.0", "0", "0"), 343,
              "File: tmorvelan2d.ist, line 1: the system's number '0.0' in 'vrb 0.0' is not a whole number\n"),
    NumberRow{"system_start_with_an_exponent_without_digits", {{"tmorvelan2d.ist", Ist("VirtualRiverBasin vrb 0", "1e", "0")}},
              kRun, 1, kArea, kLoaded + "E : total.cpp : 366 : \nFile: tmorvelan2d.ist, line 2: the start time '1e' is not a number\n" + kSystem},
    NumberRow{"system_start_one_below_the_smallest", {{"tmorvelan2d.ist", Ist("VirtualRiverBasin vrb 0", "-2147483649", "0")}},
              kRun, 1, kArea, kLoaded + "E : total.cpp : 366 : \nFile: tmorvelan2d.ist, line 2: the start time '-2147483649'" + kOutside + kSystem},
    NumberRow{"system_start_of_a_fraction", {{"tmorvelan2d.ist", Ist("VirtualRiverBasin vrb 0", "0.5", "0")}},
              kRun, 1, kArea, kLoaded + "E : total.cpp : 366 : \nFile: tmorvelan2d.ist, line 2: the start time '0.5' is not a whole number\n" + kSystem},
    NumberRow{"element_start_with_an_exponent_without_digits", {{"tmorvelan2d.ist", Ist("VirtualRiverBasin vrb 0", "0", "1e")}},
              kRun, 1, kArea, Report(870, "File: tmorvelan2d.ist, line 5: the start time '1e' is not a number\n", true)},
    NumberRow{"component_header_number_beyond_32_bits",
              {{"tmorvelan2d.pmt", "VirtualRiverBasin vrb 0\n{\nMorvelan2d morvelan2d 4294967296\n300 net.con par.dat 0 0 500 500\n}\n"}},
              kRun, 1, "",
              "E : sub.cpp : 535 : \nFile: tmorvelan2d.pmt, line 3: the component's number '4294967296' in 'Morvelan2d morvelan2d 4294967296'" +
                  kOutside + kSystem},
    NumberRow{"component_header_number_in_hexadecimal",
              {{"tmorvelan2d.ist", "VirtualRiverBasin vrb 0\n0\n{\n# the element\nmorvelan2d 0x0\n0 ini.dat\n}\n"}},
              kRun, 1, kArea,
              kLoaded + "E : sub.cpp : 535 : \nFile: tmorvelan2d.ist, line 5: the component's number '0x0' in 'morvelan2d 0x0' is not a number\n" + kSystem},
    NumberRow{"element_start_beyond_32_bits", {{"tmorvelan2d.ist", Ist("VirtualRiverBasin vrb 0", "0", "4294967296")}},
              kRun, 1, kArea, Report(870, "File: tmorvelan2d.ist, line 5: the start time '4294967296'" + kOutside, true)}),
    RowName);

// The two prompts: an answer that is not a whole number of 32 bits is
// refused, after a line that says what it is, and asked again.
const std::string kAskStep = "\n# Key in time_step for 'total_system'.\n# current_time = 0 : time_step = ";
const std::string kAskIncrement = "# Medium_term_target_time_increment = ";
NumberRow Step(const std::string& name, const std::string& answer, const std::string& what) {
  return {name, {}, answer + "\n" + kRun, 0,
          kArea + kAskStep + "# The answer '" + answer + "' " + what + ".\n# Invalid input : time_step <= 0\n" + kAskStep +
              kAskIncrement + "[morvelan2d 0] 300 : ",
          kRunErr};
}
NumberRow Increment(const std::string& name, const std::string& answer, const std::string& what) {
  return {name, {}, "600\n" + answer + "\n600\nY\n", 0,
          kArea + kAskStep + kAskIncrement + "# The answer '" + answer + "' " + what +
              ".\n# Invalid input : Medium_term_target_time_incremnt <= 0\n" + kAskIncrement + "[morvelan2d 0] 300 : ",
          kRunErr};
}
const char* const kOutsideRange = "is outside the 32-bit range (-2147483648 to 2147483647)";

INSTANTIATE_TEST_SUITE_P(Prompts, Numbers, ::testing::Values(
    Step("run_length_beyond_32_bits", "4294967297", kOutsideRange),
    Step("run_length_one_beyond_the_largest", "2147483648", kOutsideRange),
    Step("run_length_with_an_exponent_without_digits", "1e", "is not a number"),
    Step("run_length_in_hexadecimal", "0x10", "is not a number"),
    Step("run_length_of_a_fraction", "1.5", "is not a whole number"),
    Step("run_length_with_an_exponent", "6e2", "is not a whole number"),
    Step("run_length_that_is_no_number", "abc", "is not a number"),
    Increment("increment_with_a_decimal_comma", "600,0", "is not a number"),
    Increment("increment_beyond_32_bits", "-2147483649", kOutsideRange),
    Increment("increment_of_a_fraction", "0.5", "is not a whole number"),
    // The smallest is a number, below 0.
    NumberRow{"run_length_the_smallest", {}, "-2147483648\n" + std::string(kRun), 0,
              kArea + kAskStep + "# Invalid input : time_step <= 0\n" + kAskStep + kAskIncrement + "[morvelan2d 0] 300 : ", kRunErr},
    // The largest run length is one: the run goes as far as the rain.
    // The largest run length is read; the rain ends it short (status 2).
    NumberRow{"run_length_the_largest", {}, "2147483647\n600\nY\n", 2,
              "# Now : current_time = 600 : terminal_time = 2147483647\n", kRunErr + "Cannot get data from radarRain_4.dat \n\n# Error : Now in catch block\n\n# Error : The simulation ended at current_time = 600, short of 2147483647 : radarRain_4.dat has no data after 600.\n"}),
    RowName);
// clang-format on

// The divisions of all edges beyond half the machine's memory: refused
// before their arrays are made, with the bound of this machine.
TEST(Numbers, DivisionsBeyondHalfTheMemoryAreRefusedBeforeTheirArrays) {
  const unsigned long long half = static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) *
                                  static_cast<unsigned long long>(sysconf(_SC_PAGE_SIZE)) / 2;
  // 16 bytes for each of the nodes of edge 1 (11) and of edge 2.
  const unsigned long long ndiv = half / 16 + 1;
  ASSERT_LT(ndiv, 2147483647ull) << "a machine of 64 GB or more: no count of divisions reaches half of its memory";
  const unsigned long long arrays = 16 * 11 + 16 * (ndiv + 1);
  qtest::Qavlensdir none(nullptr);
  cli::Folder d;
  cli::check(cli::tmorvelan2d, d,
             pbasin::Basin(kRain)
                 .file("par.dat", ParWith(12, std::to_string(ndiv)))
                 .input(kRun)
                 .status(1)
                 .out(kArea)
                 .err(Report(767,
                             "File: par.dat, edge 2, line 7: ndiv " + std::to_string(ndiv) +
                                 " would take the discharge arrays of the edges read so far to " +
                                 std::to_string(arrays) + " bytes, more than half this machine's memory (" +
                                 std::to_string(half) + " bytes): give the edges fewer divisions\n",
                             true)));
}

#if !defined(__SANITIZE_ADDRESS__)
// Divisions whose arrays the machine would hold, but the program may not:
// the memory report names the file, the edge and the divisions.
TEST(Numbers, DivisionsWhoseArraysCannotBeHadAreNamedInTheMemoryReport) {
  qtest::Qavlensdir none(nullptr);
  cli::Folder d;
  cli::check(
      cli::tmorvelan2d, d,
      pbasin::Basin(kRain)
          .file("par.dat", ParWith(12, "100000000"))
          .address_space_limit(1L << 30)
          .input(kRun)
          .status(5)
          .out(kArea)
          .err(kLoaded +
               "E : morvelan2d-1.cpp : 772 : Insufficient memory (double x 100000001).\n"
               "File: par.dat, edge 2, line 7: no memory for the discharges of the edge's 100000000 divisions\n" +
               kLoaded));
}
#endif

}  // namespace

#endif
