// Every reader of a number item in the suite, in one table: pelmic's node
// and edge files, dorvask's input, sarnolt's input and its prompts, and
// tmorvelan2d's parameter and initial-state files, its connection,
// parameter and initial discharge files, its send-port stock file, its rain
// file and its prompts. An item that is to be a number must be wholly one,
// what the C library reads as a decimal number from its first character to
// its last ("1e5", "-0.5", ".5", "5." are numbers; "40,5", "1e", "0x10",
// "5m" only partly), an integer a whole number of 32 bits, a value finite;
// else it is refused with a report that names the file, the line and the
// item and says why, in the same words in every program. A count with
// records beyond it is refused too.
//
// One row type, one body: a row is a program run as a user runs it (real
// files in a temporary folder, the outputs of an earlier run among them,
// the answers on the standard input), with its status, console and report;
// afterwards every file is compared with what it was: a refused start
// changes none, a run that goes on changes its outputs only, and no
// temporary copy of an input is left. The rows are made from the readers'
// fields and the items below, and from the records of each reader that
// hold more than one item of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "model/program_basin.h"
#include "tools/tool_runs.h"

#if defined(TZ_PELMIC_EXE) && defined(TZ_DORVASK_EXE) && defined(TZ_SARNOLT_EXE) && defined(TZ_TMORVELAN2D_EXE)

namespace {

using cli::Case;
using cli::Text;

// ---- the items ---------------------------------------------------------------

// What is wrong with a refused item, in the words of every program.
const char kNotNumber[] = "is not a number";
const char kPartly[] = "is only partly a number";
const char kNotWhole[] = "is not a whole number";
const char kOut32[] = "is outside the 32-bit range (-2147483648 to 2147483647)";
const char kNotFinite[] = "is not a finite number";

// The items, and why a field of whole numbers and a field of reals refuse
// each ("": read as a number). A real too close to 0 for a double is what
// the C library reads, 0.
struct Item {
  const char* text;
  const char* asInteger;
  const char* asReal;
};
// clang-format off
const Item kItems[] = {
    {"40,5",        kPartly,    kPartly},     // a decimal comma
    {"1e",          kPartly,    kPartly},     // an exponent without digits
    {"0x10",        kPartly,    kPartly},     // hexadecimal
    {"5m",          kPartly,    kPartly},     // a unit
    {"abc",         kNotNumber, kNotNumber},
    {"1.5",         kNotWhole,  ""},
    {"1e5",         kNotWhole,  ""},
    {".5",          kNotWhole,  ""},
    {"5.",          kNotWhole,  ""},
    {"-0.5",        kNotWhole,  ""},
    {"2147483647",  "",         ""},
    {"-2147483648", "",         ""},
    {"2147483648",  kOut32,     ""},
    {"-2147483649", kOut32,     ""},
    {"4294967297",  kOut32,     ""},          // once taken as 1
    {"inf",         kNotFinite, kNotFinite},
    {"nan",         kNotFinite, kNotFinite},
    {"1e999",       kNotFinite, kNotFinite},
    {"1e-400",      kNotWhole,  ""},
};

// Items that stand in some fields only, in the forms of the table's.
const Item kMoreItems[] = {
    {"0,3", kPartly, kPartly},   {"0,5", kPartly, kPartly},  {"600,0", kPartly, kPartly}, {"0x1", kPartly, kPartly},
    {"0x2", kPartly, kPartly},   {"12m", kPartly, kPartly},  {"x", kNotNumber, kNotNumber},
    {"2.0", kNotWhole, ""},      {"600.", kNotWhole, ""},    {"600.0", kNotWhole, ""},    {"1200.", kNotWhole, ""},
    {"6e2", kNotWhole, ""},      {"10.5", kNotWhole, ""},    {"1e1", kNotWhole, ""},      {"0.5", kNotWhole, ""},
    {"1.", kNotWhole, ""},       {"12.0000001", kNotWhole, ""},                           {"12.5", kNotWhole, ""},
    {"-1e308", kNotWhole, ""},   {"4294967296", kOut32, ""}, {"4294967298", kOut32, ""},
    {"-inf", kNotFinite, kNotFinite},
    {"+5", "", ""},   {"+2", "", ""},   {"+1200", "", ""},  {"0", "", ""},     {"1", "", ""},  {"2", "", ""},
    {"-1", "", ""},   {"-3", "", ""},   {"-300", "", ""},   {"-9999", "", ""},
};
// clang-format on

const Item& ItemOf(const std::string& text) {
  for (const Item& i : kItems)
    if (text == i.text) return i;
  for (const Item& i : kMoreItems)
    if (text == i.text) return i;
  throw std::logic_error("no item " + text + " in the tables");
}

// ---- rows ----------------------------------------------------------------------

// What a run gives: its status, its console, its error stream and what it
// writes.
struct Expect {
  int status;
  Text out;
  std::vector<Text> err;
  std::vector<std::pair<std::string, Text>> writes = {};
};

// A row: the program, its run with what it expects, and the files a run
// that goes on (status 0 or 2) writes or may write.
struct NumberRow {
  std::string name;
  const cli::Program* program;
  Case run;
  std::set<std::string> outputs;
};

void PrintTo(const NumberRow& r, std::ostream* os) { *os << r.name; }

enum Kind { kInteger, kReal };

// A field of a reader's records: its name in the reports, its kind, and
// the items it is given. Items it reads as numbers and then refuses for
// their values, or that end the run otherwise, have their outcome in
// `other` (the items there are given too).
struct Field {
  std::string name;
  Kind kind;
  std::vector<std::string> items;
  std::map<std::string, Expect> other = {};
};

// Every item of the table; a number cut short and one beyond the field's
// range; the ends of the 32-bit range.
std::vector<std::string> Every() {
  std::vector<std::string> all;
  for (const Item& i : kItems) all.push_back(i.text);
  return all;
}
std::vector<std::string> Edges(Kind kind) { return {"40,5", kind == kInteger ? "2147483648" : "1e999"}; }
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<std::string> kLimits = {"2147483647", "-2147483648"};

// A reader: its program, the fields it reads, the run with an item in a
// field (the other items sound, the earlier outputs present; the answers
// of a prompt's run differ when the item is refused), and what that run
// gives when it reads the item as a number or refuses it (`why`: what is
// wrong with it). `records`: rows of whole records and files.
struct Reader {
  std::string name;
  const cli::Program* program;
  std::set<std::string> outputs;
  std::vector<Field> fields;
  std::function<Case(const Field&, const std::string&, bool)> run;
  std::function<Expect(const Field&, const std::string&)> read;
  std::function<Expect(const Field&, const std::string&, const std::string&)> refused;
  std::vector<std::pair<Case, Expect>> records = {};
};

// A text as a part of a test name: letters, digits and underscores, the
// signs, points and commas of an item spelt out.
std::string TestName(const std::string& text) {
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (c == '-')
      name += "minus";
    else if (c == '+')
      name += "plus";
    else if (c == '.')
      name += "point";
    else if (c == ',')
      name += "comma";
    else if (name.empty() || name.back() != '_')
      name += '_';
  }
  return name;
}

// The row of `run` (`what`: the field and the item, or the record) with
// the expectations `e`.
NumberRow Row(const Reader& r, const std::string& what, Case run, const Expect& e) {
  run.status(e.status).out(e.out);
  for (const Text& t : e.err) run.err(t);
  for (const auto& [file, t] : e.writes) run.writes(file, t);
  std::string reader = r.name;
  for (char& c : reader)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return {reader + "__" + TestName(what), r.program, run, r.outputs};
}

// ---- pelmic ------------------------------------------------------------------------

const std::string kEarlier = "an earlier output\n";
const std::string kPelmicError = "Error occured in file: pelmic.cpp, at line: ";

// The sound record of `fields` (name, sound item) with `item` in `field`.
using Sound = std::vector<std::pair<std::string, std::string>>;
std::string Record(const Sound& fields, const std::string& field, const std::string& item) {
  std::string line;
  for (const auto& [name, sound] : fields) line += (line.empty() ? "" : " ") + (name == field ? item : sound);
  return line;
}

// "line <n>: the <field> "<item>" <why>".
std::string Refusal(int line, const std::string& field, const std::string& item, const std::string& why) {
  return "line " + std::to_string(line) + ": the " + field + " \"" + item + "\" " + why;
}

const Sound kNodeRecord = {{"node number", "3"}, {"attribute", "1"}, {"x", "7"},
                           {"y", "8"},           {"z", "9"},         {"area", "2500"}};
const Sound kEdgeRecord = {{"edge number", "1"}, {"upper node", "1"}, {"lower node", "2"},
                           {"attribute", "1"},   {"length", "100"},   {"area", "5000"}};

Case PelmicRun(const std::string& nodes, const std::string& edges) {
  return Case()
      .file("n.dat", "[Data Format Name]\nnode format V.0\n[Data]\n" + nodes)
      .file("e.dat", "[Data Format Name]\nedge format V.0\n[Data]\n" + edges)
      .file("o.dat", kEarlier)
      .args({"e.dat", "n.dat", "o.dat"});
}

Expect PelmicRead(const Field&, const std::string&) {
  return {0, "Gradients have been calculated.\nEdges have been sorted.\npelmic has normally worked.\n", {""}};
}

Expect PelmicError(const std::string& report) { return {1, "", {kPelmicError + report}}; }

// The node file's third record, a node no edge names.
Reader PelmicNodes() {
  auto line = [](const Field& f, const std::string& item) { return Record(kNodeRecord, f.name, item); };
  return {"pelmic node file",
          &cli::pelmic,
          {"o.dat"},
          {{"node number", kInteger, Every()},
           {"attribute", kInteger, Edges(kInteger) + kLimits},
           {"x", kReal, Every()},
           {"y", kReal, Edges(kReal)},
           {"z", kReal, Edges(kReal)},
           {"area", kReal, Edges(kReal)}},
          [=](const Field& f, const std::string& item, bool) {
            return PelmicRun("1 0 0 0 105\n2 0 100 0 100\n" + line(f, item) + "\n", "1 1 2 1 100 5000\n");
          },
          PelmicRead,
          [=](const Field& f, const std::string& item, const std::string& why) {
            return PelmicError("436\na node record in n.dat cannot be read: " + line(f, item) + "\n" +
                               Refusal(6, f.name, item, why) + ".\n");
          }};
}

// The edge file's record; nodes at both ends of the 32-bit range are there
// for the edge's end nodes. pelmic refuses a length of 0 or below.
Reader PelmicEdges() {
  auto line = [](const Field& f, const std::string& item) { return Record(kEdgeRecord, f.name, item); };
  auto length = [](const std::string& value) {
    return PelmicError("458\nedge 1 in e.dat has the length " + value + ".\n");
  };
  return {"pelmic edge file",
          &cli::pelmic,
          {"o.dat"},
          {{"edge number", kInteger, Edges(kInteger) + kLimits},
           {"upper node", kInteger, Every()},
           {"lower node", kInteger, Edges(kInteger) + kLimits},
           {"attribute", kInteger, Edges(kInteger) + kLimits},
           {"length",
            kReal,
            Every(),
            {{"-0.5", length("-0.5")},
             {"-2147483648", length("-2.14748e+09")},
             {"-2147483649", length("-2.14748e+09")},
             {"1e-400", length("0")}}},
           {"area", kReal, Edges(kReal)}},
          [=](const Field& f, const std::string& item, bool) {
            return PelmicRun("1 0 0 0 105\n2 0 100 0 100\n2147483647 0 1 1 1\n-2147483648 0 2 2 2\n",
                             line(f, item) + "\n");
          },
          PelmicRead,
          [=](const Field& f, const std::string& item, const std::string& why) {
            const std::string record = f.name == "edge number" ? "425\nan edge record in e.dat cannot be read: "
                                                               : "425\nthe record of edge 1 in e.dat cannot be read: ";
            return PelmicError(record + line(f, item) + "\n" + Refusal(4, f.name, item, why) + ".\n");
          }};
}

// ---- dorvask ------------------------------------------------------------------------

const std::string kDorvaskError = "Error occured in file: dorvask.cpp, at line: ";

// The items of a V.4 or V.5 record from its edge number to the lower
// node's z.
const Sound kEnds = {{"edge number", "1"},         {"upper node", "1"},          {"x of the upper node", "0"},
                     {"y of the upper node", "0"}, {"z of the upper node", "1"}, {"lower node", "2"},
                     {"x of the lower node", "0"}, {"y of the lower node", "0"}, {"z of the lower node", "0"}};
const Sound kDorvaskRecord =
    kEnds + Sound{{"attribute", "1"}, {"length", "100"}, {"gradient", "0.05"}, {"area", "5000"}};
const char kCount[] = "number of total edges";

Case DorvaskRun(const std::string& count, const std::string& records) {
  return Case()
      .file("in.dat", "[Data Format Name]\nedge format V.4\n[Number of Total Edges]\n" + count + "\n[Data]\n" + records)
      .file("out.dat", kEarlier)
      .args({"in.dat", "out.dat"});
}

const char kDorvaskDone[] = "trees has been built.\nedge 1 done\n";

// "the records of in.dat go on after the <count> that [Number of Total
// Edges] gives: line <line> holds "<record>"."
std::string Beyond(const std::string& count, int line, const std::string& record) {
  return "the records of in.dat go on after the " + count + " that [Number of Total Edges] gives: line " +
         std::to_string(line) + " holds \"" + record + "\".\n";
}

// A file of one edge: the count (line 4) or the record (line 6).
Reader Dorvask() {
  auto line = [](const Field& f, const std::string& item) { return Record(kDorvaskRecord, f.name, item); };
  auto attribute = [](const std::string& a) {
    return Expect{0,
                  kDorvaskDone,
                  {kDorvaskError + "576\nrecord 1 (edge 1) of in.dat has the attribute " + a +
                   "; it is kept, without length, gradient and area.\n"}};
  };
  std::vector<Field> fields = {
      {kCount,
       kInteger,
       Every(),
       {{"2147483647",
         {1,
          "",
          {kDorvaskError + "553\n2th data\nthe records of in.dat end after 1 of the 2147483647 "
                           "that [Number of Total Edges] gives (at the end of the file or an "
                           "empty line).\n"}}},
        {"-2147483648",
         {1,
          "",
          {kDorvaskError + "521\nthe number of total edges in in.dat must be a non-negative "
                           "integer, not \"-2147483648\".\n"}}}}},
      {"edge number",
       kInteger,
       Edges(kInteger) + kLimits,
       {{"-2147483648",
         {1,
          "",
          {kDorvaskError + "583\nedge -2147483648 in in.dat cannot be named with a sign; edge "
                           "numbers lie from -2147483647 to 2147483647.\n"}}}}},
      {"upper node", kInteger, Every()},
      {"lower node", kInteger, Edges(kInteger) + kLimits},
      {"attribute",
       kInteger,
       Edges(kInteger),
       {{"2147483647", attribute("2147483647")}, {"-2147483648", attribute("-2147483648")}}},
      {"z of the lower node", kReal, Every()},
  };
  for (const char* real : {"x of the upper node", "y of the upper node", "z of the upper node", "x of the lower node",
                           "y of the lower node", "length", "gradient", "area"})
    fields.push_back({real, kReal, Edges(kReal)});
  const std::string r1 = "1 1 0 0 0 2 0 0 0 2 ", r2 = "2 3 0 0 0 4 0 0 0 2 ";
  const std::string e557 = kDorvaskError + "557\n";
  return {"dorvask",
          &cli::dorvask,
          {"out.dat"},
          fields,
          [=](const Field& f, const std::string& item, bool) {
            return f.name == kCount ? DorvaskRun(item, line(f, "1") + "\n") : DorvaskRun("1", line(f, item) + "\n");
          },
          [](const Field&, const std::string&) {
            return Expect{0, kDorvaskDone, {""}};
          },
          [=](const Field& f, const std::string& item, const std::string& why) {
            if (f.name == kCount)
              return Expect{1,
                            "",
                            {kDorvaskError +
                             "521\nthe number of total edges in in.dat must be a non-negative "
                             "integer, not \"" +
                             item + "\".\n" + Refusal(4, f.name, item, why) + ".\n"}};
            return Expect{1,
                          "",
                          {kDorvaskError + "560\n1th data\nthe record cannot be read in in.dat: \"" + line(f, item) +
                           "\"\n" + Refusal(6, f.name, item, why) + ".\n"}};
          },
          // Records beyond the count, also after an empty line (which ends
          // the records dorvask reads), are refused with the count and the
          // line of the first such record (comment lines counted); empty,
          // blank and comment lines after the records are no records.
          {{DorvaskRun("1", r1 + "\n" + r2 + "\n"), {1, "", {e557 + "2th data\n" + Beyond("1", 7, r2)}}},
           {DorvaskRun("1", r1 + "\n\n" + r2 + "\n"), {1, "", {e557 + "2th data\n" + Beyond("1", 8, r2)}}},
           {DorvaskRun("1", r1 + "\n# notes\n" + r2), {1, "", {e557 + "2th data\n" + Beyond("1", 8, r2)}}},
           {DorvaskRun("0", r1 + "\n"), {1, "", {e557 + "1th data\n" + Beyond("0", 6, r1)}}},
           {DorvaskRun("1", r1 + "\n\n  \t\r\n# notes after the records\n  # and an indented one\n"),
            {0, kDorvaskDone, {""}}}}};
}

// ---- sarnolt ------------------------------------------------------------------------

// The V.5 record sarnolt reads: the ends, the neighbour lists (their
// counts are reals that must be whole), the attribute and the reals.
const Sound kSarnoltRecord = kEnds + Sound{{"count of the upper list", "1"},
                                           {"entry of the upper list", "5"},
                                           {"count of the lower list", "1"},
                                           {"entry of the lower list", "-7"},
                                           {"attribute", "1"},
                                           {"length", "100"},
                                           {"gradient", "0.1"},
                                           {"area", "5000"},
                                           {"distribution rate", "1"},
                                           {"upper area", "0"}};

// The prompts of the values, in their order.
const std::vector<std::string> kPrompts = {
    "# manning coefficient (m-s) : ",
    "# kinematic parameter m [1.667](-) : ",
    "# hydraulic conductivity (m/s) : ",
    "# depth of soil layer (m) : ",
    "# depth of A-layer (m) : ",
    "# depth of matrix soil layer (m) : ",
    "# beta (-)( 2.0 < beta <10.0) : ",
    "# theta [0.65](-) : ",
    "# minimum value of C = dQ/dA [0.000001](m/s) : ",
    "# Qlevel [10](mm/hour) : ",
    "# eps [0.0001](-) : ",
    "# number of spatial division (-) : ",
    "# initial runoff height (mm/hour) : ",
};
const char kSarnoltNames[] =
    "# input file (edge connection V.1, V.2, V.3, V.4 or V.5) : in.dat; ok? [y/n] : "
    "# output file (Morvelan Parameter Format) : p.dat; ok? [y/n] : "
    "# output file (Morvelan Initial State Format) : s.dat; ok? [y/n] : ";
const char kDivisions[] = "# number of spatial division (-) : ";

// The value as sarnolt shows it again: the default stream formatting.
std::string Echoed(const std::string& item, bool integer) {
  std::ostringstream os;
  if (integer)
    os << std::stol(item);
  else
    os << std::strtod(item.c_str(), nullptr);
  return os.str();
}

// The answers and the console of sarnolt's dialogue with `answer` at the
// prompt `asked` (none: every value sound), refused for `why` (empty: read)
// and asked again.
std::pair<std::string, std::string> Dialogue(const std::string& asked = "", const std::string& answer = "",
                                             const std::string& why = "") {
  std::string input = "in.dat\ny\np.dat\ny\ns.dat\ny\n", console = kSarnoltNames;
  console += "\n# input values.\n# [] means recommended value. () means unit system.\n\n";
  for (const std::string& prompt : kPrompts) {
    const bool here = prompt == asked;
    const bool integer = prompt == kDivisions;
    const std::string lineFirst = prompt == kPrompts.back() ? "\n" : "";
    const std::string sound = integer ? "5" : "0.5";
    if (here && !why.empty()) {
      console += lineFirst + prompt + "the answer \"" + answer + "\" " + why + ".\n";
      input += answer + " y\n";
    }
    const std::string given = here && why.empty() ? answer : sound;
    input += given + " y\n";
    console += lineFirst + prompt + Echoed(given, integer) + "; ok? [y/n] : ";
  }
  return {input, console};
}

Case SarnoltRun(const std::string& count, const std::string& records, const std::string& input,
                const std::string& version = "edge connection V.5") {
  return Case()
      .file("in.dat", "[Data Format Name]\n" + version + "\n[Number of Total Edges]\n" + count + "\n[Data]\n" + records)
      .file("p.dat", kEarlier)
      .file("s.dat", kEarlier)
      .input(input);
}

const char kSarnoltFirst[] = "# input file (edge connection V.1, V.2, V.3, V.4 or V.5) : in.dat; ok? [y/n] : ";

// A V.5 file of one edge: the count (line 4) or the record (line 6).
Reader SarnoltFile() {
  auto line = [](const Field& f, const std::string& item) { return Record(kSarnoltRecord, f.name, item); };
  std::vector<Field> fields = {
      {kCount, kInteger, Edges(kInteger)},
      {"edge number", kInteger, Edges(kInteger) + kLimits},
      {"upper node", kInteger, Edges(kInteger) + kLimits},
      {"lower node", kInteger, Edges(kInteger) + kLimits},
      {"entry of the upper list", kInteger, Edges(kInteger) + kLimits},
      {"entry of the lower list", kInteger, Every()},
      {"attribute", kInteger, Edges(kInteger) + kLimits},
      {"upper area", kReal, Every()},
  };
  for (const char* real :
       {"x of the upper node", "y of the upper node", "z of the upper node", "x of the lower node",
        "y of the lower node", "z of the lower node", "length", "gradient", "area", "distribution rate"})
    fields.push_back({real, kReal, Edges(kReal)});
  // The counts of the neighbour lists: reals that must be whole.
  for (const char* list : {"count of the upper list", "count of the lower list"}) {
    const std::string record = Record(kSarnoltRecord, list, "1.5");
    fields.push_back({list,
                      kReal,
                      {"40,5", "inf", "1."},
                      {{"1.5",
                        {1,
                         kSarnoltFirst,
                         {"E: cannot read record 1 of in.dat, line 6: the " + std::string(list) +
                          " \"1.5\" is not a whole number of 0 or more: \"" + record + "\"\n"}}}}});
  }
  // Records beyond the count, also after an empty line, are refused with
  // the count and the line of the first such record; within the count the
  // records after an empty line are not read, as before.
  const std::string answers =
      "in.dat\ny\np.dat\ny\ns.dat\ny\n0.3 y\n1.667 y\n0.01 y\n1 y\n0.5 y\n0.2 y\n4 y\n"
      "0.65 y\n0.000001 y\n10 y\n0.0001 y\n5 y\n0 y\n0 y\n";
  auto v1 = [&](const std::string& count, const std::string& records) {
    return SarnoltRun(count, records, answers, "edge connection V.1");
  };
  auto beyond = [](const std::string& count, int line, const std::string& record) {
    return Expect{1, cli::contains(""), {"E: " + Beyond(count, line, record)}};
  };
  const Expect states = {0, cli::contains(""), {""}};
  return {
      "sarnolt file",
      &cli::sarnolt,
      {"p.dat", "s.dat"},
      fields,
      [=](const Field& f, const std::string& item, bool) {
        return f.name == kCount ? SarnoltRun(item, line(f, "1") + "\n", Dialogue().first)
                                : SarnoltRun("1", line(f, item) + "\n", Dialogue().first);
      },
      [](const Field&, const std::string&) {
        return Expect{0, Dialogue().second, {""}};
      },
      [=](const Field& f, const std::string& item, const std::string& why) {
        if (f.name == kCount)
          return Expect{
              1, kSarnoltFirst, {"File: in.dat, " + Refusal(4, f.name, item, why) + "\nE: invalid data format.\n"}};
        return Expect{
            1,
            kSarnoltFirst,
            {"E: cannot read record 1 of in.dat, " + Refusal(6, f.name, item, why) + ": \"" + line(f, item) + "\"\n"}};
      },
      {{v1("1", "1 0 0 2\n2 0 0 2\n"), beyond("1", 7, "2 0 0 2")},
       {v1("1", "1 0 0 2\n\n# the other edge\n2 0 0 2\n"), beyond("1", 9, "2 0 0 2")},
       {v1("2", "1 0 0 2\n\n2 0 0 2\n3 0 0 2\n"), beyond("2", 9, "3 0 0 2")},
       {v1("0", "1 0 0 2\n"), beyond("0", 6, "1 0 0 2")},
       {v1("2", "1 0 0 2\n\n2 0 0 2\n").writes("s.dat", cli::ends_with("[Number of Total Edges]\n2\n[Data]\n1 0 0\n")),
        states},
       {v1("1", "1 0 0 2\n\n   # notes after the records\n\t\n")
            .writes("s.dat", cli::ends_with("[Number of Total Edges]\n1\n[Data]\n1 0 0\n")),
        states}}};
}

// sarnolt's prompts: an answer refused is asked again, after a line that
// says why.
Reader SarnoltPrompts() {
  return {"sarnolt prompt",
          &cli::sarnolt,
          {"p.dat", "s.dat"},
          {{"manning coefficient (m-s)", kReal, Every()},
           {"number of spatial division (-)", kInteger, Every()},
           {"initial runoff height (mm/hour)", kReal, Edges(kReal)}},
          [](const Field& f, const std::string& item, bool refused) {
            const std::string input = Dialogue("# " + f.name + " : ", item, refused ? "refused" : "").first;
            return SarnoltRun("1", Record(kSarnoltRecord, "", "") + "\n", input)
                .writes("p.dat", cli::starts_with("[Comment]\n"));
          },
          [](const Field& f, const std::string& item) {
            return Expect{0, Dialogue("# " + f.name + " : ", item).second, {""}};
          },
          [](const Field& f, const std::string& item, const std::string& why) {
            return Expect{0, Dialogue("# " + f.name + " : ", item, why).second, {""}};
          }};
}

// ---- tmorvelan2d ----------------------------------------------------------------

using pbasin::kLoaded;

// The answers of a run of one target.
const char kRun[] = "600\n600\nY\n";
const std::string kRain = pbasin::Rain({{0, 6}, {600, 6}});
// What a run that goes on writes.
const std::set<std::string> kOutputs = {"tmorvelan2d.out", "tmorvelan2d.sat", "tmorvelan2d.stg", "tmorvelan2d.tst",
                                        "tmorvelan2d.tsd", "all_rain.dat",    "ini.dat.tst"};
// The small basin under `rain`, with the outputs of an earlier run.
Case Earlier(Case c) {
  return c.file("all_rain.dat", "300 6\n").file("tmorvelan2d.tst", "earlier\n").file("ini.dat.tst", "earlier\n");
}
Case Basin(const std::string& rain = kRain) { return Earlier(pbasin::Basin(rain)).input(kRun); }

// The console of a start refused after the network was read.
const std::string kArea = "\ttotal area: 40000(m2)\n";
const std::string kSystem = "    VirtualRiverBasin vrb 0\n";

// The report of the element at `position`: its line, the text, the
// element's description; the description first when the network was read
// (and the console has the total area).
Expect Report(int position, const std::string& text, bool loaded) {
  return {1,
          loaded ? kArea : "",
          {(loaded ? kLoaded : "") + "E : morvelan2d-1.cpp : " + std::to_string(position) + " : \n" + text + kLoaded}};
}
// A failed check after the line that names the record (status 134).
Expect Check(const std::string& place, const std::string& condition, bool loaded) {
  return {cli::kAbort,
          loaded ? kArea : "",
          {cli::exactly_but_lines((loaded ? kLoaded : "") + place + "morvelan2d-1.cpp:<line>: Assertion `" + condition +
                                  "' failed.\n")}};
}
// The framework's report at `position` of `unit` about the system.
Expect Framework(const std::string& unit, int position, const std::string& text, bool loaded) {
  return {1,
          loaded ? kArea : "",
          {(loaded ? kLoaded : "") + "E : " + unit + " : " + std::to_string(position) + " : \n" + text + kSystem}};
}
// A run that reads its files and goes on to its end.
const std::string kRunErr = kLoaded + "File: radarRain_4.dat  newest data time : 600\n";
const Expect kRead = {0, cli::contains("[morvelan2d 0] 600 : "), {kRunErr}};
// The largest time a run can reach is one: its first step finds no rain,
// and the run, having computed nothing, changes nothing.
Expect ComputedNothing(const std::string& start, const Text& out) {
  return {1,
          out,
          {kRunErr +
           "Cannot get data from radarRain_4.dat \n\n# Error : Now in catch block\n\n# Error : No step "
           "was computed from current_time = " +
           start +
           " : the output files, tmorvelan2d.tst, tmorvelan2d.tsd and the terminal files of the components are left "
           "as they were.\n"}};
}

// The items of a line, the one at `place` (from 0) replaced by `item`.
std::string Replaced(const std::string& line, int place, const std::string& item) {
  std::istringstream in(line);
  std::string out, word;
  for (int k = 0; in >> word; ++k) out += (k == 0 ? "" : " ") + (k == place ? item : word);
  return out;
}

// "<name> '<item>' <why>", as tmorvelan2d names a refused item.
std::string Named(const std::string& name, const std::string& item, const std::string& why) {
  return name + " '" + item + "' " + why;
}

// tmorvelan2d.pmt: the system's line (line 1), its component's line (line
// 3) and the element's line (line 4: the time step, the two files, the
// grid origin and the cell size).
const char kElementLine[] = "300 net.con par.dat 0 0 500 500";
std::string Pmt(const std::string& system, const std::string& component, const std::string& element) {
  return system + "\n{\n" + component + "\n" + element + "\n}\n";
}

Reader ParameterFile() {
  static const char* const kHeader = "VirtualRiverBasin vrb 0";
  static const char* const kComponent = "Morvelan2d morvelan2d 0";
  static const std::string kStep = ": the time step is a whole number of seconds above 0";
  static const std::string kCell = ": the cell size is a length above 0 (m)";
  // The place of each value of the element's line and what it must be.
  static const std::map<std::string, std::pair<int, std::string>> kLine = {{"the time step", {0, kStep}},
                                                                           {"the grid origin x", {3, ""}},
                                                                           {"the grid origin y", {4, ""}},
                                                                           {"the cell size in x", {5, kCell}},
                                                                           {"the cell size in y", {6, kCell}}};
  auto pmt = [](const Field& f, const std::string& item) {
    if (f.name == "the system's number") return Pmt(Replaced(kHeader, 2, item), kComponent, kElementLine);
    if (f.name == "the component's number") return Pmt(kHeader, Replaced(kComponent, 2, item), kElementLine);
    return Pmt(kHeader, kComponent, Replaced(kElementLine, kLine.at(f.name).first, item));
  };
  auto above0 = [](const std::string& name, const std::string& item) {
    return Report(
        635, "File: tmorvelan2d.pmt, line 4: " + Named(name, item, "is not above 0") + kLine.at(name).second + "\n",
        false);
  };
  // A system's number other than 0 names another system.
  auto otherSystem = [](const std::string& item) {
    return Expect{1, "", {"E : total.cpp : 294 : VirtualRiverBasin vrb " + item + "\n\n" + kSystem}};
  };
  // A grid that leaves the slope edges outside it: the first is named.
  const Expect outside = {1,
                          kArea,
                          {kRunErr +
                           "E : morvelan2d-1.cpp : 1126 : \n    Cannot find the cell block in which\n    the "
                           "edge 1 (100.000000, 200.000000) is included.\n" +
                           kLoaded}};
  return {
      "tmorvelan2d.pmt",
      &cli::tmorvelan2d,
      kOutputs,
      {{"the system's number",
        kInteger,
        Every() + std::vector<std::string>{"4294967296"},
        {{"2147483647", otherSystem("2147483647")},
         {"-2147483648", otherSystem("-2147483648")},
         // A word is no number: the line is the system's name alone.
         {"abc", {1, "", {"E : total.cpp : 308 : VirtualRiverBasin vrb abc\n\n" + kSystem}}}}},
       {"the component's number", kInteger, Edges(kInteger) + std::vector<std::string>{"4294967296"}},
       {"the time step",
        kInteger,
        Every() + std::vector<std::string>{"600.0", "6e2", "4294967298"},
        {// A word where the step stands: the line cannot be read.
         {"abc", Report(618, "", false)},
         {"0", above0("the time step", "0")},
         {"-300", above0("the time step", "-300")},
         {"-2147483648", above0("the time step", "-2147483648")},
         {"2147483647", ComputedNothing("0", kArea + "\n# Key in time_step for 'total_system'.\n# current_time = 0 : "
                                                     "time_step = # Medium_term_target_time_increment = # Now : "
                                                     "current_time = 0 : terminal_time = 600\n# Quit? [Y / N] : \n# "
                                                     "Simulation ended.\n")}}},
       {"the grid origin x", kReal, {"1e"}},
       {"the grid origin y",
        kReal,
        Every(),
        {{"abc", Report(618, "", false)},
         {"1e5", outside},
         {"2147483647", outside},
         {"-2147483648", outside},
         {"2147483648", outside},
         {"-2147483649", outside},
         {"4294967297", outside}}},
       {"the cell size in x", kReal, {"0x10"}, {{"0", above0("the cell size in x", "0")}}},
       {"the cell size in y",
        kReal,
        Edges(kReal) + std::vector<std::string>{"inf"},
        {{"-1", above0("the cell size in y", "-1")}}}},
      [=](const Field& f, const std::string& item, bool) { return Basin().file("tmorvelan2d.pmt", pmt(f, item)); },
      [=](const Field& f, const std::string& item) {
        return f.name == "the system's number" ? otherSystem(item) : kRead;
      },
      [=](const Field& f, const std::string& item, const std::string& why) {
        if (f.name == "the system's number")
          return Framework("total.cpp", 294,
                           "File: tmorvelan2d.pmt, line 1: the system's number '" + item + "' in '" +
                               Replaced(kHeader, 2, item) + "' " + why + "\n",
                           false);
        if (f.name == "the component's number")
          return Framework("sub.cpp", 535,
                           "File: tmorvelan2d.pmt, line 3: the component's number '" + item + "' in '" +
                               Replaced(kComponent, 2, item) + "' " + why + "\n",
                           false);
        if (why == kNotFinite)
          return Report(630, "File: tmorvelan2d.pmt, line 4: " + Named(f.name, item, why) + "\n", false);
        return Report(
            635, "File: tmorvelan2d.pmt, line 4: " + Named(f.name, item, why) + kLine.at(f.name).second + "\n", false);
      },
      {// A system's line of a name and a number, after a comment.
       {Basin().file("tmorvelan2d.pmt",
                     "# the basin\nvrb 0x10\n{\nMorvelan2d morvelan2d 0\n" + std::string(kElementLine) + "\n}\n"),
        Framework(
            "total.cpp", 301,
            "File: tmorvelan2d.pmt, line 2: the system's number '0x10' in 'vrb 0x10' " + std::string(kPartly) + "\n",
            false)}}};
}

// tmorvelan2d.ist: the system's line (line 1), its start time (line 2)
// and the element's line (line 5: its start time and its discharge file).
std::string Ist(const std::string& header, const std::string& start, const std::string& element) {
  return header + "\n" + start + "\n{\nMorvelan2d morvelan2d 0\n" + element + " ini.dat\n}\n";
}

Reader InitialStateFile() {
  auto ist = [](const Field& f, const std::string& item) {
    if (f.name == "the system's number") return Ist("VirtualRiverBasin vrb " + item, "0", "0");
    if (f.name == "the system's start time") return Ist("VirtualRiverBasin vrb 0", item, "0");
    return Ist("VirtualRiverBasin vrb 0", "0", item);
  };
  return {
      "tmorvelan2d.ist",
      &cli::tmorvelan2d,
      kOutputs,
      {{"the system's number", kInteger, {"1e"}},
       {"the system's start time",
        kInteger,
        Every() + std::vector<std::string>{"0.5"},
        {{"2147483647",
          {1,
           cli::contains("# current_time = 2147483647 : time_step = "),
           {kRunErr + "\n# Error : No step was computed from current_time = 2147483647 : the output files, "
                      "tmorvelan2d.tst, tmorvelan2d.tsd and the terminal files of the components are left as "
                      "they were.\n"}}},
         // A word is no start time: the line is left to the element's
         // block, which it is not, and the element has no start.
         {"abc",
          {1, kArea, {kRunErr + "E : morvelan2d-1.cpp : 1040 : \nIts initial-state line was not read.\n" + kLoaded}}},
         {"-2147483648",
          {1,
           kArea,
           {kLoaded +
            "E : total.cpp : 372 : In tmorvelan2d.ist the system vrb 0 starts at -2147483648, its "
            "component morvelan2d 0 at 0.\n" +
            kLoaded}}}}},
       {"the element's start time", kInteger, Edges(kInteger) + std::vector<std::string>{"1e", "4294967296"}}},
      [=](const Field& f, const std::string& item, bool) { return Basin().file("tmorvelan2d.ist", ist(f, item)); },
      [](const Field&, const std::string&) { return kRead; },
      [](const Field& f, const std::string& item, const std::string& why) {
        if (f.name == "the system's number")
          return Framework("total.cpp", 336,
                           "File: tmorvelan2d.ist, line 1: the system's number '" + item +
                               "' in 'VirtualRiverBasin vrb " + item + "' " + why + "\n",
                           true);
        if (f.name == "the system's start time")
          return Framework("total.cpp", 366,
                           "File: tmorvelan2d.ist, line 2: " + Named("the start time", item, why) + "\n", true);
        return Report(870, "File: tmorvelan2d.ist, line 5: " + Named("the start time", item, why) + "\n", true);
      },
      {// A system's line of a name and a number; a component's line of
       // a name and a number, after a comment.
       {Basin().file("tmorvelan2d.ist", Ist("vrb 0.0", "0", "0")),
        Framework(
            "total.cpp", 343,
            "File: tmorvelan2d.ist, line 1: the system's number '0.0' in 'vrb 0.0' " + std::string(kNotWhole) + "\n",
            true)},
       {Basin().file("tmorvelan2d.ist", "VirtualRiverBasin vrb 0\n0\n{\n# the element\nmorvelan2d 0x0\n0 ini.dat\n}\n"),
        Framework("sub.cpp", 535,
                  "File: tmorvelan2d.ist, line 5: the component's number '0x0' in 'morvelan2d 0x0' " +
                      std::string(kPartly) + "\n",
                  true)}}};
}

// tmorvelan2d's prompts: an answer that is not a whole number of 32 bits
// is refused, after a line that says what it is, and asked again.
Reader Prompts() {
  static const std::string kAskStep = "\n# Key in time_step for 'total_system'.\n# current_time = 0 : time_step = ";
  static const std::string kAskIncrement = "# Medium_term_target_time_increment = ";
  const char* const kLength = "the run length";
  return {"tmorvelan2d prompt",
          &cli::tmorvelan2d,
          kOutputs,
          {{kLength,
            kInteger,
            Every() + std::vector<std::string>{"6e2"},
            {// The smallest is a number, below 0.
             {"-2147483648",
              {0,
               cli::contains(kArea + kAskStep + "# Invalid input : time_step <= 0\n" + kAskStep + kAskIncrement +
                             "[morvelan2d 0] 300 : "),
               {kRunErr}}},
             // The largest is read; the rain ends the run short (status 2).
             {"2147483647",
              {2,
               cli::contains("# Now : current_time = 600 : terminal_time = 2147483647\n"),
               {kRunErr + "Cannot get data from radarRain_4.dat \n\n# Error : Now in catch block\n\n# Error : The "
                          "simulation ended at current_time = 600, short of 2147483647 : radarRain_4.dat has no "
                          "data after 600.\n"}}}}},
           {"the target increment", kInteger, {"600,0", "-2147483649", "0.5"}}},
          [=](const Field& f, const std::string& item, bool) {
            return Basin().input(f.name == kLength ? item + "\n" + kRun : "600\n" + item + "\n600\nY\n");
          },
          [](const Field&, const std::string&) { return kRead; },
          [=](const Field& f, const std::string& item, const std::string& why) {
            const std::string answer = "# The answer '" + item + "' " + why + ".\n";
            const std::string out =
                f.name == kLength
                    ? kArea + kAskStep + answer + "# Invalid input : time_step <= 0\n" + kAskStep + kAskIncrement
                    : kArea + kAskStep + kAskIncrement + answer +
                          "# Invalid input : Medium_term_target_time_incremnt <= 0\n" + kAskIncrement;
            return Expect{0, cli::contains(out + "[morvelan2d 0] 300 : "), {kRunErr}};
          }};
}

// The network: the second record of three (line 7), a slope edge.
std::string Net(const std::string& records, const std::string& count = "3") {
  return "[Data Format Name]\nedge connection V.4\n[Number of Total Edges]\n" + count + "\n[Data]\n" + records;
}
const std::string kSlope1 = "1 10 100 100 20 11 100 300 10 0 2 -3 2 1 200 0.05 20000\n";
const std::string kSlope2 = "2 12 300 100 20 11 100 300 10 0 2 -3 1 1 200 0.05 20000";
const std::string kRiver = "3 11 100 300 10 13 100 500 5 2 1 2 0 2\n";

Reader ConnectionFile() {
  static const std::map<std::string, int> kPlace = {{"the edge number", 0},    {"the upper node", 1},
                                                    {"the upper node's x", 2}, {"the length", 14},
                                                    {"the gradient", 15},      {"the area", 16}};
  const std::string edge2 = "File: net.con, edge 2, line 7: ";
  const std::string fails = edge2 + "this record fails the check below\n";
  const std::string edgeRead = "fscanf(fpTopo, \"%lf %lf %lf\", &wlen, &wgrd, &warea) == 3";
  const Expect notFinite = Check(fails, "std::isfinite(wlen) && std::isfinite(wgrd) && std::isfinite(warea)", false);
  auto network = [](const std::string& net) { return Basin().file("net.con", net); };
  auto refusal = [](const std::string& text) { return Report(668, text, false); };
  return {"net.con",
          &cli::tmorvelan2d,
          kOutputs,
          {{"the edge number", kInteger, Edges(kInteger) + std::vector<std::string>{"4294967297"}},
           {"the upper node",
            kInteger,
            Every(),
            {{"abc", Check(fails, "fscanf(fpTopo, \"%d\", &numberOfUpperEdges) == 1", false)}}},
           {"the upper node's x", kReal, {"1e"}},
           {"the length", kReal, {"40,5"}},
           {"the gradient",
            kReal,
            Every(),
            {{"abc", Check(fails, edgeRead, false)}, {"inf", notFinite}, {"nan", notFinite}, {"1e999", notFinite}}},
           {"the area", kReal, {"40,5"}, {{"nan", Check(fails, "warea > 0.0", false)}}}},
          [=](const Field& f, const std::string& item, bool) {
            return network(Net(kSlope1 + Replaced(kSlope2, kPlace.at(f.name), item) + "\n" + kRiver));
          },
          [](const Field&, const std::string&) { return kRead; },
          [=](const Field& f, const std::string& item, const std::string& why) {
            return refusal(std::string(f.name == "the edge number" ? "File: net.con, record 2, line 7: " : edge2) +
                           Named(f.name, item, why) + "\n");
          },
          {{network(Net(kSlope1 + kSlope2 + "\n3 11 100 300 10 13 100 500 5 0x2 1 2 0 2\n")),
            refusal("File: net.con, edge 3, line 8: " + Named("the number of upper edges", "0x2", kPartly) + "\n")},
           {network(Net(kSlope1 + kSlope2 + "\n3 11 100 300 10 13 100 500 5 2 1 2 0 2.0\n")),
            refusal("File: net.con, edge 3, line 8: " + Named("the attribute", "2.0", kNotWhole) + "\n")},
           {network(Net(kSlope1 + kSlope2 + "\n3 11 100 300 10 13 100 500 5 2 1 2 1 -2147483649 2\n")),
            refusal("File: net.con, edge 3, line 8: " + Named("a lower edge", "-2147483649", kOut32) + "\n")},
           // Over two lines: both are named.
           {network(Net(kSlope1 + "2 12 300 100 20 11 100 300 10 0 2 -3 1 1\n200 0.05 20000m\n" + kRiver)),
            refusal("File: net.con, edge 2, lines 7 to 8: " + Named("the area", "20000m", kPartly) + "\n")},
           // The count: its check fails after a line that names it.
           {network(Net(kSlope1 + kSlope2 + "\n" + kRiver, "3x")),
            Check("File: net.con, line 4: the edge count '3x' under [Number of Total Edges] " + std::string(kPartly) +
                      "; it fails the check below\n",
                  "sscanf(buf, \"%ld\", &numEdges) == 1", false)},
           {network(Net(kSlope1 + kSlope2 + "\n" + kRiver, "4294967299")),
            Check("File: net.con, line 4: the edge count '4294967299' under [Number of Total Edges] " +
                      std::string(kOut32) + "; it fails the check below\n",
                  "sscanf(buf, \"%ld\", &numEdges) == 1", false)},
           {network(Net(kSlope1 + kSlope2 + "\n" + kRiver, "2")),
            Report(696,
                   "File: net.con, line 8: a record beyond the 2 of the count under [Number of Total Edges] begins "
                   "here: the count must be that of all the records\n",
                   false)},
           // Blank and comment lines after the records are no record.
           {network(Net(kSlope1 + kSlope2 + "\n" + kRiver + "\n  \n# the end\n\t\n")), kRead},
           // The ends of 32 bits where the field allows them: an edge number
           // (in the three files), node numbers, an entry of a lower list.
           {network(Net("1 10 100 100 20 11 100 300 10 0 2 -3 2147483647 1 200 0.05 20000\n"
                        "2147483647 -2147483648 300 100 20 2147483647 100 300 10 0 2 -3 1 1 200 0.05 20000\n"
                        "3 11 100 300 10 13 100 500 5 2 1 2147483647 1 2147483647 2\n"))
                .file("par.dat",
                      "[Data Format Name]\nMorvelan Parameter Format\n[Number of Total Edges]\n3\n[Data]\n"
                      "1 0.3 1.667 0.001 0.5 0.02 0.005 4.0 0.65 0.000001 10 0.0001 10\n"
                      "2147483647 0.3 1.667 0.001 0.5 0.02 0.005 4.0 0.65 0.000001 10 0.0001 10\n"
                      "3 0.3 1.667 0.001 0.5 0.02 0.005 4.0 0.65 0.000001 10 0.0001 10\n")
                .file("ini.dat",
                      "[Data Format Name]\nMorvelan Initial State Format\n[Number of Total Edges]\n3\n"
                      "[Data]\n1 0 0\n2147483647 0 0\n3 0 0\n"),
            kRead}}};
}

// The edge parameter file: the record of edge 2 (line 7) with its item k
// (1: man .. 12: ndiv) replaced.
const char* const kParameters[] = {"man", "m", "ka", "d", "da", "dm", "beta", "theta", "cmin", "Qlevel", "eps", "ndiv"};
std::string Par(const std::string& records, const std::string& count = "3") {
  return "[Data Format Name]\nMorvelan Parameter Format\n[Number of Total Edges]\n" + count + "\n[Data]\n" + records;
}
std::string ParRecord(int n, int item = 0, const std::string& value = "") {
  static const char* const kValues[] = {"0.3", "1.667", "0.001",    "0.5", "0.02",   "0.005",
                                        "4.0", "0.65",  "0.000001", "10",  "0.0001", "10"};
  std::string s = n == 0 ? value : std::to_string(n);
  for (int i = 1; i <= 12; i++) s += " " + (i == item ? value : std::string(kValues[i - 1]));
  return s + "\n";
}

Reader ParameterRecords() {
  auto place = [](const std::string& name) {
    for (int i = 0; i < 12; i++)
      if (name == kParameters[i]) return i + 1;
    return 0;  // the edge number
  };
  auto record = [=](const Field& f, const std::string& item) {
    const int k = place(f.name);
    return k == 0 ? ParRecord(0, 0, item) : ParRecord(2, k, item);
  };
  const std::string edge2 = "File: par.dat, edge 2, line 7: ";
  const Expect eps0 = Check(edge2 + "this record fails the check below\n", "eps > 0.0", true);
  auto parameters = [](const std::string& par) { return Basin().file("par.dat", par); };
  auto refusal = [](const std::string& text) { return Report(759, text, true); };
  return {
      "par.dat",
      &cli::tmorvelan2d,
      kOutputs,
      {{"the edge number", kInteger, {"4294967297", "+2"}},
       {"man", kReal, {"0,3"}},
       {"m", kReal, {"1e999"}},
       {"ka", kReal, {"0x10"}},
       {"d", kReal, {"5m"}},
       {"da", kReal, {"x"}},
       {"cmin", kReal, {"-inf"}},
       {"eps", kReal, Every(), {{"-0.5", eps0}, {"-2147483648", eps0}, {"-2147483649", eps0}, {"1e-400", eps0}}},
       {"ndiv",
        kInteger,
        Every() + std::vector<std::string>{"10.5", "1e1"},
        {{"2147483647",
          Report(767, edge2 + "ndiv 2147483647 is above 2147483646: an edge has at most 2147483646 divisions\n", true)},
         {"-2147483648", Check(edge2 + "this record fails the check below\n", "ndiv > 0", true)}}}},
      [=](const Field& f, const std::string& item, bool) {
        return parameters(Par(ParRecord(1) + record(f, item) + ParRecord(3)));
      },
      [](const Field&, const std::string&) { return kRead; },
      [=](const Field& f, const std::string& item, const std::string& why) {
        if (f.name == "the edge number")
          return refusal("File: par.dat, record 2, line 7: " + Named(f.name, item, why) + "\n");
        if (why == kNotFinite && f.kind == kReal) return Report(763, edge2 + f.name + " " + why + "\n", true);
        return refusal(edge2 + Named(f.name, item, why) + "\n");
      },
      {{parameters(Par(ParRecord(1) + ParRecord(2) + ParRecord(3) + "\n# one more\n" + ParRecord(2))),
        Report(796,
               "File: par.dat, line 11: a record beyond the 3 of the count under [Number of Total Edges] begins "
               "here: the file must hold one record for each edge of the network\n",
               true)},
       {parameters(
            Par(ParRecord(1) + "2 0.3\n1.667 40,5 0.5 0.02 0.005 4.0 0.65 0.000001 10 0.0001 10\n" + ParRecord(3))),
        refusal("File: par.dat, edge 2, lines 7 to 8: " + Named("ka", "40,5", kPartly) +
                " (a record has 13 items: line 7 is likely short)\n")},
       // A short record takes the items it lacks from the next line:
       // named with both lines, it fails where the next record's items
       // do not fit.
       {parameters(Par(ParRecord(1) + "2 0.3 1.667\n" + ParRecord(3))),
        refusal("File: par.dat, edge 2, lines 7 to 8: " + Named("ndiv", "0.000001", kNotWhole) +
                " (a record has 13 items: line 7 is likely short)\n")},
       {parameters(
            Par(ParRecord(1) + "2 0.3 1.667 0.001 0.2\n  0.3 0.005 4.0 0.65 0.000001 10 0.0001 10\n" + ParRecord(3))),
        Check("File: par.dat, edge 2, lines 7 to 8: this record fails the check below (a record has 13 items: "
              "line 7 is likely short)\n",
              "d >= da", true)},
       {parameters(Par(ParRecord(1) + ParRecord(2) + ParRecord(3), "3.0")),
        Check("File: par.dat, line 4: the edge count '3.0' under [Number of Total Edges] " + std::string(kNotWhole) +
                  "; it fails the check below\n",
              "sscanf(buf, \"%ld\", &numtmp) == 1", true)},
       {parameters(Par(ParRecord(1) + "2 0.3 1.667 0.001\n  0.5 0.02 0.005 4.0 0.65 1e-06 10 0.0001 10\n" +
                       ParRecord(3) + "\n# end\n   \n")),
        kRead}}};
}

// The initial discharge file: the record of edge 2 (line 7).
std::string Ini(const std::string& records, const std::string& count = "3") {
  return "[Data Format Name]\nMorvelan Initial State Format\n[Number of Total Edges]\n" + count + "\n[Data]\n" +
         records;
}

Reader DischargeRecords() {
  const std::string edge2 = "File: ini.dat, edge 2, line 7: ";
  const Expect negative = Check(edge2 + "this record fails the check below\n", "updis >= 0.0", true);
  auto discharges = [](const std::string& ini) { return Basin().file("ini.dat", ini); };
  return {"ini.dat",
          &cli::tmorvelan2d,
          kOutputs,
          {{"the edge number", kInteger, {"4294967298", "2.0"}},
           {"the discharge at the upper end",
            kReal,
            Every() + std::vector<std::string>{"0,5", "0x1"},
            {{"-0.5", negative},
             {"-2147483648", negative},
             {"-2147483649", negative},
             // Read; the edge's first step cannot find its surface flow.
             {"4294967297",
              {cli::kAbort,
               cli::contains(""),
               {cli::contains("E: edge 2: the surface flow iteration did not converge within 1000 iterations")}}}}},
           {"the discharge at the lower end", kReal, {"1e", "nan"}}},
          [=](const Field& f, const std::string& item, bool) {
            const std::string record = f.name == "the edge number"                  ? item + " 0 0"
                                       : f.name == "the discharge at the upper end" ? "2 " + item + " 0"
                                                                                    : "2 0 " + item;
            return discharges(Ini("1 0 0\n" + record + "\n3 0 0\n"));
          },
          // Large discharges are read; the model warns of what it makes of
          // them.
          [](const Field&, const std::string&) {
            return Expect{0, cli::contains("[morvelan2d 0] 600 : "), {cli::starts_with(kRunErr), cli::lacks("E : ")}};
          },
          [=](const Field& f, const std::string& item, const std::string& why) {
            if (f.name == "the edge number")
              return Report(911, "File: ini.dat, record 2, line 7: " + Named(f.name, item, why) + "\n", true);
            if (why == kNotFinite) return Report(915, edge2 + f.name + " " + why + "\n", true);
            return Report(911, edge2 + Named(f.name, item, why) + "\n", true);
          },
          {{discharges(Ini("1 0 0\n2 0 0\n3 0 0\n3 0 0\n")),
            Report(936,
                   "File: ini.dat, line 9: a record beyond the 3 of the count under [Number of Total Edges] begins "
                   "here: the file must hold one record for each edge of the network\n",
                   true)},
           {discharges(Ini("1 0 0\n2 -1\n0\n3 0 0\n")),
            Check("File: ini.dat, edge 2, lines 7 to 8: this record fails the check below (a record has 3 items: line "
                  "7 is likely short)\n",
                  "updis >= 0.0", true)},
           {discharges(Ini("1 0 0\n2 0 0\n3 0 0\n", "0x3")),
            Check("File: ini.dat, line 4: the edge count '0x3' under [Number of Total Edges] " + std::string(kPartly) +
                      "; it fails the check below\n",
                  "sscanf(buf, \"%ld\", &numtmp) == 1", true)},
           {discharges(Ini("1 0\n0\n2 0 0 3\n0 0\n# end\n\n")), kRead}}};
}

// A run to 1200 s that reads its files without a report or a warning:
// its series reaches 1200 s.
const Expect kTo1200 = {0,
                        cli::contains("[morvelan2d 0] 1200 : "),
                        {cli::lacks("E : "), cli::lacks("W : ")},
                        {{"tmorvelan2d.out", cli::matches("(.*\n)?1200 [^\n]*\n")}}};

// The send-port stock file of a restart at 600 s (pbasin::StockText): a
// stock that cannot be read whole is refused before anything is written.
// The rain of the stock obeys the rule of the rain file's values, and is
// the file's record at its time, as the stock writes it.
Reader StockFile() {
  // The line of each item and the block it belongs to.
  static const std::map<std::string, std::pair<int, std::string>> kPlace = {
      {"outflow", {30, "send port 0 (sp), pack 1 of 1"}},
      {"time", {29, "send port 0 (sp), pack 1 of 1"}},
      {"count", {27, "send port 0 (sp)"}},
      {"rows", {17, "send port 0 (radarRain_4.dat), pack 2 of 2"}},
      {"port", {31, "send port 1 (spSarea)"}},
      {"rain", {11, "send port 0 (radarRain_4.dat), pack 1 of 2"}}};
  auto element = [](int position, const std::string& place, const std::string& what) {
    return Expect{1,
                  cli::lacks("time_step"),
                  {cli::contains("E : element.cpp : " + std::to_string(position) + " : \nFile: tmorvelan2d.isd, line " +
                                 place + ": " + what + ".\n"),
                   cli::lacks("W : ")}};
  };
  // A stock of another moment than the initial state's.
  auto another = [](const std::string& why) {
    return Expect{1,
                  cli::lacks("time_step"),
                  {cli::contains("E : total.cpp : 380 : The send-port stock tmorvelan2d.isd does not belong to "
                                 "tmorvelan2d.ist: " +
                                 why +
                                 " Use the stock file written with the terminal state that became tmorvelan2d.ist, "
                                 "or remove tmorvelan2d.isd.\n"),
                   cli::lacks("W : ")}};
  };
  const Expect read = kTo1200;
  return {
      "tmorvelan2d.isd",
      &cli::tmorvelan2d,
      kOutputs,
      {{"outflow", kReal, Every() + std::vector<std::string>{"+5"}},
       {"time",
        kInteger,
        Every() + std::vector<std::string>{"600."},
        // A time of 32 bits is read; the stock is then of another moment.
        {{"2147483647", another("it holds morvelan2d 0 at time 2147483647, tmorvelan2d.ist starts it at 600.")},
         {"-2147483648", another("it holds morvelan2d 0 at time -2147483648, tmorvelan2d.ist starts it at 600.")}}},
       {"count",
        kInteger,
        {"2147483648"},
        {{"-1", element(595, "27", "send port 0 (sp): the count -1 is negative")},
         {"2147483647",
          element(586, "27", "send port 0 (sp): the count 2147483647 is more than the 10 items after it hold")}}},
       {"rows",
        kInteger,
        {},
        {{"0", element(595, "17",
                       "send port 0 (radarRain_4.dat), pack 2 of 2: the matrix of 0 x 2 elements: its rows and "
                       "columns must be above 0")},
         {"-2147483648", element(595, "17",
                                 "send port 0 (radarRain_4.dat), pack 2 of 2: the matrix of -2147483648 x 2 "
                                 "elements: its rows and columns must be above 0")},
         {"2147483647", element(586, "17",
                                "send port 0 (radarRain_4.dat), pack 2 of 2: the matrix of 2147483647 x 2 elements "
                                "is more than the 4 items after it hold")},
         {"1", element(586, "21", "the block goes on after the packs of the last send port")}}},
       {"port", kInteger, {"x"}, {{"2", element(586, "31", "send port 1 (spSarea): the block gives the number 2")}}},
       {"rain",
        kReal,
        {"nan", "12.0000001"},
        {{"-3", element(595, "11",
                        "send port 0 (radarRain_4.dat), pack 1 of 2: '-3' is negative: rain cannot be below 0 "
                        "(replace the no-data values)")},
         {"12.5", another("its rain of time 600 is not the record of radarRain_4.dat at that time (line 5, at x "
                          "cell 0, y row 0: 12.5 in the stock, 12 in the file): the file was changed after the "
                          "stock was written, and without the stock the run takes the file's rain.")}}}},
      [](const Field& f, const std::string& item, bool) {
        pbasin::StockItems s;
        std::string* number = f.name == "rain"    ? &s.rain
                              : f.name == "rows"  ? &s.rows
                              : f.name == "count" ? &s.count
                              : f.name == "time"  ? &s.time
                              : f.name == "port"  ? &s.port
                                                  : &s.outflow;
        *number = item;
        return Earlier(pbasin::Restart(pbasin::StockText(s)));
      },
      [=](const Field&, const std::string&) { return read; },
      [=](const Field& f, const std::string& item, const std::string& why) {
        const auto& [line, block] = kPlace.at(f.name);
        return element(595, std::to_string(line), block + ": '" + item + "' " + why);
      }};
}

// The rain file of records at 0, 600 and 1200 s, the header of the last
// on line 8 (its time, nx), its row of y index 0 on line 10 (the first
// value: the rain of both slope edges); the run asks 1200 s. A record that
// cannot be used ends the run where the records before it reach, short of
// the time asked (status 2).
std::string RainText(const std::string& time, const std::string& nx, const std::string& value) {
  return "# radar rain (mm/h)\n0 2 2\n6 6\n6 6\n600 2 2\n12 12\n12 12\n" + time + " " + nx + " 2\n6 6\n" + value +
         " 6\n";
}

Reader RainFile() {
  auto unusable = [](const std::string& record, const std::string& what) {
    return Expect{2,
                  cli::contains(""),
                  {cli::contains("E : i_file_matrix.cpp : 130 : radarRain_4.dat, " + record + ": " + what + ".\n"),
                   cli::lacks("W : ")}};
  };
  auto negative = [=](const std::string& item) {
    return unusable("record of time 1200, line 10",
                    "'" + item + "' is negative: rain cannot be below 0 (replace the no-data values)");
  };
  const Expect read = kTo1200;
  return {"radarRain_4.dat",
          &cli::tmorvelan2d,
          kOutputs,
          {{"value",
            kReal,
            Every() + std::vector<std::string>{"+5", "0"},
            {{"-0.5", negative("-0.5")},
             {"-2147483648", negative("-2147483648")},
             {"-2147483649", negative("-2147483649")},
             {"-9999", negative("-9999")},
             {"-1e308", negative("-1e308")}}},
           {"time",
            kInteger,
            Every() + std::vector<std::string>{"+1200", "1200.", "12m"},
            {{"abc", unusable("record after time 600, line 8", "not a record header \"<time> <nx> <ny>\"")},
             // Read; a record earlier than the one before it is dropped, and
             // the run ends short.
             {"-2147483648",
              {2,
               cli::contains(""),
               {cli::contains("W : i_file_matrix.cpp : 140 : radarRain_4.dat, record of time -2147483648, line 8: "
                              "an earlier record (line 5) has the later time 600: this record is dropped.\n"),
                cli::contains("# Error : The simulation ended at current_time = 600, short of 1200 : "
                              "radarRain_4.dat has no data after 600.\n")}}}}},
           {"nx",
            kInteger,
            {"-2147483649", "0x2"},
            {{"-2147483648", unusable("record of time 1200, line 8", "the grid size must be above 0")}}}},
          [](const Field& f, const std::string& item, bool) {
            return Basin(RainText(f.name == "time" ? item : "1200", f.name == "nx" ? item : "2",
                                  f.name == "value" ? item : "6"))
                .input("1200\n600\nY\n");
          },
          [=](const Field&, const std::string&) { return read; },
          [=](const Field& f, const std::string& item, const std::string& why) {
            if (f.name == "value") return unusable("record of time 1200, line 10", "'" + item + "' " + why);
            return unusable("record after time 600, line 8", "the header item '" + item + "' " + why);
          }};
}

// ---- the table -------------------------------------------------------------------

const std::vector<NumberRow>& Rows() {
  static const std::vector<NumberRow> rows = [] {
    std::vector<NumberRow> all;
    for (const Reader& r :
         {PelmicNodes(), PelmicEdges(), Dorvask(), SarnoltFile(), SarnoltPrompts(), ParameterFile(), InitialStateFile(),
          Prompts(), ConnectionFile(), ParameterRecords(), DischargeRecords(), StockFile(), RainFile()}) {
      for (const Field& f : r.fields) {
        std::vector<std::string> items = f.items;
        for (const auto& [item, outcome] : f.other)
          if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
        for (const std::string& item : items) {
          const Item& i = ItemOf(item);
          const std::string why = f.kind == kInteger ? i.asInteger : i.asReal;
          const auto other = f.other.find(item);
          const bool refused = other == f.other.end() && !why.empty();
          const Expect e = other != f.other.end() ? other->second : refused ? r.refused(f, item, why) : r.read(f, item);
          all.push_back(Row(r, f.name + " " + item, r.run(f, item, refused), e));
        }
      }
      int k = 0;
      for (const auto& [run, e] : r.records) all.push_back(Row(r, "record " + std::to_string(++k), run, e));
    }
    return all;
  }();
  return rows;
}

class Numbers : public ::testing::TestWithParam<NumberRow> {};

TEST_P(Numbers, AreReadWholeOrRefusedNamingTheFileTheLineAndTheItem) {
  const NumberRow& r = GetParam();
  cli::With_env none("QAVLENSDIR", nullptr);  // the reports without their explanations
  toolruns::Copies copies;                    // the comment-free copies, none of which may stay
  std::map<std::string, std::string> before;
  Case run = copies.in(r.run).setup([&](const cli::Folder& f) {
    for (const std::string& name : f.entries()) before[name] = f.read(name);
  });
  cli::Folder d;
  const cli::Result result = cli::check(*r.program, d, run);
  // A run that goes on (0) or ends short of its time (2) writes its
  // outputs; any other end changes nothing.
  const bool refused = result.status != 0 && result.status != 2;
  std::set<std::string> names;
  for (const auto& [name, text] : before) {
    names.insert(name);
    if (refused || r.outputs.count(name) == 0) {
      EXPECT_EQ(d.read(name), text) << name;
    }
  }
  for (const std::string& name : d.entries())
    EXPECT_TRUE(names.count(name) != 0 || (!refused && r.outputs.count(name) != 0)) << name << " was left";
  EXPECT_TRUE(copies.empty());
}

INSTANTIATE_TEST_SUITE_P(Items, Numbers, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<NumberRow>& info) { return info.param.name; });

}  // namespace

#endif
