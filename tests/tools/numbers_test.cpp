// The numbers of the tools' files and of sarnolt's prompts, end to end: an
// item that is to be a number is read whole or refused, with a report that
// names the file, the line and the item and says why; a refusal leaves the
// earlier outputs as they were. One table of rows: a reader, a field, the
// item that stands in it, and why the reader refuses it (empty when the
// reader takes it). Records beyond the count of a file are refused too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tool_runs.h"

#if defined(TZ_PELMIC_EXE) && defined(TZ_DORVASK_EXE) && defined(TZ_SARNOLT_EXE)

namespace {

using cli::Case;

// One number item in one field of one reader. `fault` is the reason the
// report gives ("is only partly a number"); empty when the item is read.
struct NumberRow {
  std::string reader;  // "pelmic node file", "pelmic edge file", "dorvask", "sarnolt file", "sarnolt prompt"
  std::string field;   // the field as the reports name it
  std::string item;    // the text that stands in the field
  std::string fault;
};

const char kPartly[] = "is only partly a number";
const char kNotNumber[] = "is not a number";
const char kNotInteger[] = "is not an integer";
const char kOut32[] = "lies outside the 32-bit range, -2147483648 to 2147483647";
const char kNotFinite[] = "is not a finite number";
const char kTooSmall[] = "is too close to 0 to be held as a real";

// The items, and why a field of integers and a field of reals refuse each.
struct Item {
  const char* text;
  const char* asInteger;
  const char* asReal;
  bool negative;  // a real field that takes no value below 0 is not given it
};
const Item kItems[] = {
    {"40,5", kPartly, kPartly, false},  // a decimal comma
    {"1e", kPartly, kPartly, false},    // an exponent without digits
    {"0x10", kPartly, kPartly, false},  // hexadecimal
    {"5m", kPartly, kPartly, false},    // a unit
    {"abc", kNotNumber, kNotNumber, false},
    {"1.5", kNotInteger, "", false},
    {"1e5", kNotInteger, "", false},
    {".5", kNotInteger, "", false},
    {"5.", kNotInteger, "", false},
    {"-0.5", kNotInteger, "", true},
    {"2147483647", "", "", false},
    {"-2147483648", "", "", true},
    {"2147483648", kOut32, "", false},
    {"-2147483649", kOut32, "", true},
    {"4294967297", kOut32, "", false},  // once taken as 1
    {"inf", kNotInteger, kNotFinite, false},
    {"nan", kNotInteger, kNotFinite, false},
    {"1e999", kNotInteger, kNotFinite, false},
    {"1e-400", kNotInteger, kTooSmall, false},
};

// What a field holds: integers (kAnyInteger: both ends of the 32-bit range
// are taken; kUpToMax: -2147483648 is refused for another reason; kCount:
// neither end is tried, the reader refuses them for what they say), reals
// (kPositive: no value below 0 is tried), or the count of a neighbour list,
// a real that must be whole, which has rows of its own.
enum Kind { kAnyInteger, kUpToMax, kCount, kAnyReal, kPositive, kListCount };

struct Field {
  const char* name;
  Kind kind;
  const char* sound;  // the item of the sound record
};

// The readers: the fields of one record, in their order; a reader of a
// count reads it first, on the line before "[Data]".
struct Reader {
  const char* name;
  std::vector<Field> fields;
  const char* fullInteger;  // the fields given every item of the table
  const char* fullReal;
};

const Field kCountField = {"number of total edges", kCount, "1"};

// The fields of a V.4 or V.5 record from its edge number to the lower
// node's z.
std::vector<Field> Ends(Kind edgeNumber) {
  return {{"edge number", edgeNumber, "1"},       {"upper node", kAnyInteger, "1"},
          {"x of the upper node", kAnyReal, "0"}, {"y of the upper node", kAnyReal, "0"},
          {"z of the upper node", kAnyReal, "1"}, {"lower node", kAnyInteger, "2"},
          {"x of the lower node", kAnyReal, "0"}, {"y of the lower node", kAnyReal, "0"},
          {"z of the lower node", kAnyReal, "0"}};
}

std::vector<Field> operator+(std::vector<Field> a, const std::vector<Field>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"pelmic node file",
       {{"node number", kAnyInteger, "3"},
        {"attribute", kAnyInteger, "1"},
        {"x", kAnyReal, "7"},
        {"y", kAnyReal, "8"},
        {"z", kAnyReal, "9"},
        {"area", kAnyReal, "2500"}},
       "node number",
       "x"},
      {"pelmic edge file",
       {{"edge number", kAnyInteger, "1"},
        {"upper node", kAnyInteger, "1"},
        {"lower node", kAnyInteger, "2"},
        {"attribute", kAnyInteger, "1"},
        {"length", kPositive, "100"},
        {"area", kPositive, "5000"}},
       "upper node",
       "length"},
      {"dorvask",
       std::vector<Field>{kCountField} + Ends(kUpToMax) +
           std::vector<Field>{{"attribute", kCount, "1"},
                              {"length", kAnyReal, "100"},
                              {"gradient", kAnyReal, "0.05"},
                              {"area", kAnyReal, "5000"}},
       "upper node", "z of the lower node"},
      {"sarnolt file",
       std::vector<Field>{kCountField} + Ends(kAnyInteger) +
           std::vector<Field>{{"count of the upper list", kListCount, "1"},
                              {"entry of the upper list", kAnyInteger, "5"},
                              {"count of the lower list", kListCount, "1"},
                              {"entry of the lower list", kAnyInteger, "-7"},
                              {"attribute", kAnyInteger, "1"},
                              {"length", kAnyReal, "100"},
                              {"gradient", kAnyReal, "0.1"},
                              {"area", kAnyReal, "5000"},
                              {"distribution rate", kAnyReal, "1"},
                              {"upper area", kAnyReal, "0"}},
       "entry of the lower list", "upper area"},
      {"sarnolt prompt",
       {{"manning coefficient (m-s)", kAnyReal, "0.5"},
        {"number of spatial division (-)", kAnyInteger, "5"},
        {"initial runoff height (mm/hour)", kAnyReal, "0.5"}},
       "number of spatial division (-)",
       "manning coefficient (m-s)"},
  };
  return readers;
}

const Reader& ReaderNamed(const std::string& name) {
  for (const Reader& r : Readers())
    if (name == r.name) return r;
  throw std::logic_error("no reader " + name);
}

// The table: every item in one integer and one real field of each reader;
// in every other field a partial number, and the ends of its range (an
// integer field) or a value beyond the reals (a real field); and the
// counts of sarnolt's neighbour lists, reals that must be whole.
std::vector<NumberRow> Rows() {
  std::vector<NumberRow> rows;
  for (const Reader& r : Readers()) {
    for (const Field& f : r.fields) {
      if (f.kind == kListCount) continue;
      const bool integer = f.kind == kAnyInteger || f.kind == kUpToMax || f.kind == kCount;
      const bool full = f.name == std::string(integer ? r.fullInteger : r.fullReal);
      for (const Item& i : kItems) {
        const std::string item = i.text;
        const char* fault = integer ? i.asInteger : i.asReal;
        if (!full && item != "40,5" && item != (integer ? "2147483648" : "1e999") &&
            !(integer && (item == "2147483647" || item == "-2147483648")))
          continue;
        if (f.kind == kPositive && i.negative) continue;
        if (f.kind == kUpToMax && item == "-2147483648") continue;
        if (f.kind == kCount && (item == "2147483647" || item == "-2147483648")) continue;
        rows.push_back({r.name, f.name, item, fault});
      }
    }
  }
  for (const char* list : {"count of the upper list", "count of the lower list"}) {
    rows.push_back({"sarnolt file", list, "40,5", kPartly});
    rows.push_back({"sarnolt file", list, "inf", kNotFinite});
    rows.push_back({"sarnolt file", list, "1.5", "is not a whole number of 0 or more"});
    rows.push_back({"sarnolt file", list, "1.", ""});
  }
  return rows;
}

// The sound record of the reader with the row's item in its field.
std::string Record(const Reader& reader, const NumberRow& row) {
  std::string line;
  for (const Field& f : reader.fields) {
    if (std::string(f.name) == kCountField.name) continue;
    line += (line.empty() ? "" : " ") + (f.name == row.field ? row.item : std::string(f.sound));
  }
  return line;
}

// The count of the file: the row's item in the count's field, else 1.
std::string Count(const NumberRow& row) { return row.field == kCountField.name ? row.item : kCountField.sound; }

// "line <n>: the <field> "<item>" <fault>".
std::string Refusal(int line, const NumberRow& row) {
  return "line " + std::to_string(line) + ": the " + row.field + " \"" + row.item + "\" " + row.fault;
}

const std::string kPelmicError = "Error occured in file: pelmic.cpp, at line: ";
const char kPelmicDone[] =
    "Gradients have been calculated.\n"
    "Edges have been sorted.\n"
    "pelmic has normally worked.\n";
const char kPelmicOutput[] = "[Comment]\nThis dataset was generated from e.dat and n.dat by pelmic.\n";
const std::string kEarlier = "an earlier output\n";

// pelmic: the node file's third record (a node no edge names), or the edge
// file's record; nodes at both ends of the 32-bit range are there for the
// edge's end nodes.
Case PelmicCase(const NumberRow& row) {
  const std::string nodeHead = "[Data Format Name]\nnode format V.0\n[Data]\n";
  const std::string edgeHead = "[Data Format Name]\nedge format V.0\n[Data]\n";
  std::string nodes = nodeHead + "1 0 0 0 105\n2 0 100 0 100\n", edges = edgeHead;
  std::string line, first;
  int at = 4;
  if (row.reader == "pelmic node file") {
    line = Record(ReaderNamed(row.reader), row);
    nodes += line + "\n";
    edges += "1 1 2 1 100 5000\n";
    first = "436\na node record in n.dat cannot be read: " + line;
    at = 6;
  } else {
    nodes += "2147483647 0 1 1 1\n-2147483648 0 2 2 2\n";
    line = Record(ReaderNamed(row.reader), row);
    edges += line + "\n";
    first = row.field == "edge number" ? "425\nan edge record in e.dat cannot be read: " + line
                                       : "425\nthe record of edge 1 in e.dat cannot be read: " + line;
  }
  Case c = Case().file("n.dat", nodes).file("e.dat", edges).file("o.dat", kEarlier).args({"e.dat", "n.dat", "o.dat"});
  if (row.fault.empty()) return c.status(0).err("").out(kPelmicDone).writes("o.dat", cli::starts_with(kPelmicOutput));
  return c.status(1).out("").err(kPelmicError + first + "\n" + Refusal(at, row) + ".\n").writes("o.dat", kEarlier);
}

// dorvask: the count (line 4) or the record (line 6) of a file of one edge.
Case DorvaskCase(const NumberRow& row) {
  const std::string e = "Error occured in file: dorvask.cpp, at line: ";
  const std::string count = Count(row);
  const std::string line = Record(ReaderNamed(row.reader), row);
  Case c = Case()
               .file("in.dat", "[Data Format Name]\nedge format V.4\n[Number of Total Edges]\n" + count + "\n[Data]\n" +
                                   line + "\n")
               .file("out.dat", kEarlier)
               .args({"in.dat", "out.dat"});
  if (row.fault.empty()) return c.status(0).err("").out("trees has been built.\nedge 1 done\n");
  const std::string report =
      row.field == kCountField.name
          ? e + "521\nthe number of total edges in in.dat must be a non-negative integer, not \"" + row.item + "\".\n" +
                Refusal(4, row) + ".\n"
          : e + "560\n1th data\nthe record cannot be read in in.dat: \"" + line + "\"\n" + Refusal(6, row) + ".\n";
  return c.status(1).out("").err(report).writes("out.dat", kEarlier);
}

// sarnolt's answers: the names, then the values; `values` replaces the
// answer lines of the values from the first on.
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

// The value as sarnolt shows it again: the default stream formatting.
std::string Echoed(const std::string& item, bool integer) {
  std::ostringstream os;
  if (integer)
    os << std::stol(item);
  else
    os << std::strtod(item.c_str(), nullptr);
  return os.str();
}

// sarnolt on a V.5 file of one edge: the count (line 4) or the record
// (line 6), or one answer at a prompt, which is asked again when refused.
Case SarnoltCase(const NumberRow& row) {
  const std::string count = Count(row);
  // A prompt's row leaves the record sound.
  const std::string line = Record(ReaderNamed("sarnolt file"), row);
  std::string input = "in.dat\ny\np.dat\ny\ns.dat\ny\n", console = kSarnoltNames;
  console += "\n# input values.\n# [] means recommended value. () means unit system.\n\n";
  for (const std::string& prompt : kPrompts) {
    const bool asked = "# " + row.field + " : " == prompt;
    const bool integer = prompt == "# number of spatial division (-) : ";
    const std::string lineFirst = prompt == kPrompts.back() ? "\n" : "";
    const std::string sound = integer ? "5" : "0.5";
    if (asked && !row.fault.empty())
      console += lineFirst + prompt + "the answer \"" + row.item + "\" " + row.fault + ".\n";
    const std::string answer = asked && row.fault.empty() ? row.item : sound;
    input += (asked && !row.fault.empty() ? row.item + " y\n" : "") + answer + " y\n";
    console += lineFirst + prompt + Echoed(answer, integer) + "; ok? [y/n] : ";
  }
  Case c = Case()
               .file("in.dat", "[Data Format Name]\nedge connection V.5\n[Number of Total Edges]\n" + count +
                                   "\n[Data]\n" + line + "\n")
               .file("p.dat", kEarlier)
               .file("s.dat", kEarlier)
               .input(input);
  if (row.fault.empty() || row.reader == "sarnolt prompt")
    return c.status(0).err("").out(console).writes("p.dat", cli::starts_with("[Comment]\n"));
  const std::string report = row.field == kCountField.name
                                 ? "File: in.dat, " + Refusal(4, row) + "\nE: invalid data format.\n"
                                 : "E: cannot read record 1 of in.dat, " + Refusal(6, row) + ": \"" + line + "\"\n";
  return c.status(1)
      .out("# input file (edge connection V.1, V.2, V.3, V.4 or V.5) : in.dat; ok? [y/n] : ")
      .err(report)
      .writes("p.dat", kEarlier)
      .writes("s.dat", kEarlier);
}

class Numbers : public testing::Test {
 protected:
  toolruns::Copies copies_;  // the comment-free copies, none of which may stay
};

TEST_F(Numbers, EveryItemIsReadWholeOrRefusedNamingTheFileTheLineAndTheItem) {
  for (const NumberRow& row : Rows()) {
    SCOPED_TRACE(row.reader + ", " + row.field + ": " + row.item);
    cli::Folder dir;  // a folder of its own: what a run leaves is checked
    if (row.reader == "dorvask") {
      cli::check(cli::dorvask, dir, DorvaskCase(row).leaves({"in.dat", "out.dat"}));
    } else if (row.reader.rfind("pelmic", 0) == 0) {
      cli::check(cli::pelmic, dir, copies_.in(PelmicCase(row)).leaves({"n.dat", "e.dat", "o.dat"}));
    } else {
      cli::check(cli::sarnolt, dir, copies_.in(SarnoltCase(row)).leaves({"in.dat", "p.dat", "s.dat"}));
    }
    EXPECT_TRUE(copies_.empty());
    if (HasFailure()) break;  // one row's failure tells; the rest would repeat it
  }
}

// Records beyond the count of [Number of Total Edges], also after an empty
// line (which ends the records the tools read), are refused with the count
// and the line of the first such record (its line in the file, comment
// lines counted); empty, blank and comment lines after the records are no
// records. Each row: the count, the records, and the report (empty when
// the file is read).
TEST_F(Numbers, RecordsBeyondTheCountAreRefused) {
  const std::string e = "Error occured in file: dorvask.cpp, at line: 557\n";
  const std::string r1 = "1 1 0 0 0 2 0 0 0 2 ", r2 = "2 3 0 0 0 4 0 0 0 2 ";
  auto beyond = [](const std::string& count, int line, const std::string& record) {
    return "the records of in.dat go on after the " + count + " that [Number of Total Edges] gives: line " +
           std::to_string(line) + " holds \"" + record + "\".\n";
  };
  const struct {
    std::string count, records, report;
  } dorvask[] = {
      {"1", r1 + "\n" + r2 + "\n", e + "2th data\n" + beyond("1", 7, r2)},
      {"1", r1 + "\n\n" + r2 + "\n", e + "2th data\n" + beyond("1", 8, r2)},
      {"1", r1 + "\n# notes\n" + r2, e + "2th data\n" + beyond("1", 8, r2)},  // no line end after it
      {"0", r1 + "\n", e + "1th data\n" + beyond("0", 6, r1)},
      {"1", r1 + "\n\n  \t\r\n# notes after the records\n  # and an indented one\n", ""},
  };
  for (const auto& c : dorvask) {
    cli::Folder dir;
    const Case run = Case(c.count + ": " + c.records)
                         .file("in.dat", "[Data Format Name]\nedge format V.4\n[Number of Total Edges]\n" + c.count +
                                             "\n[Data]\n" + c.records)
                         .file("out.dat", kEarlier)
                         .args({"in.dat", "out.dat"})
                         .err(c.report)
                         .leaves({"in.dat", "out.dat"});
    if (c.report.empty())
      cli::check(cli::dorvask, dir, Case(run).status(0).out("trees has been built.\nedge 1 done\n"));
    else
      cli::check(cli::dorvask, dir, Case(run).status(1).out("").writes("out.dat", kEarlier));
  }

  const std::string answers =
      "in.dat\ny\np.dat\ny\ns.dat\ny\n0.3 y\n1.667 y\n0.01 y\n1 y\n0.5 y\n0.2 y\n4 y\n"
      "0.65 y\n0.000001 y\n10 y\n0.0001 y\n5 y\n0 y\n0 y\n";
  const std::string v1 = "[Data Format Name]\nedge connection V.1\n[Number of Total Edges]\n";
  const struct {
    std::string count, records, report, states;
  } sarnolt[] = {
      {"1", "1 0 0 2\n2 0 0 2\n", "E: " + beyond("1", 7, "2 0 0 2"), ""},
      {"1", "1 0 0 2\n\n# the other edge\n2 0 0 2\n", "E: " + beyond("1", 9, "2 0 0 2"), ""},
      {"2", "1 0 0 2\n\n2 0 0 2\n3 0 0 2\n", "E: " + beyond("2", 9, "3 0 0 2"), ""},
      {"0", "1 0 0 2\n", "E: " + beyond("0", 6, "1 0 0 2"), ""},
      // Within the count the records after an empty line are not read, as
      // before; only those beyond it are refused.
      {"2", "1 0 0 2\n\n2 0 0 2\n", "", "1 0 0\n"},
      {"1", "1 0 0 2\n\n   # notes after the records\n\t\n", "", "1 0 0\n"},
  };
  for (const auto& c : sarnolt) {
    cli::Folder dir;
    const Case run = copies_.in(Case(c.count + ": " + c.records)
                                    .file("in.dat", v1 + c.count + "\n[Data]\n" + c.records)
                                    .file("p.dat", kEarlier)
                                    .file("s.dat", kEarlier)
                                    .input(answers)
                                    .err(c.report)
                                    .leaves({"in.dat", "p.dat", "s.dat"}));
    if (c.report.empty())
      cli::check(cli::sarnolt, dir,
                 Case(run).status(0).writes(
                     "s.dat", cli::ends_with("[Number of Total Edges]\n" + c.count + "\n[Data]\n" + c.states)));
    else
      cli::check(cli::sarnolt, dir, Case(run).status(1).writes("p.dat", kEarlier).writes("s.dat", kEarlier));
    EXPECT_TRUE(copies_.empty());
  }
}

}  // namespace

#endif
