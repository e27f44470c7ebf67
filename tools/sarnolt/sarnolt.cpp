// sarnolt: the parameter and initial-state maker.
//
// Reads an edge connection file (versions V.1 to V.5) and writes, for every
// edge in it, a "Morvelan Parameter Format" file giving every edge the same
// flow parameters and a "Morvelan Initial State Format" file giving every
// edge its initial discharges at the upper and the lower end. The file names
// and every value are asked at prompts, each answer confirmed by the user.
//
// The input is read and checked as a whole as soon as it is named, so that a
// faulty input is reported before the user has typed all the values, and no
// output file is created or emptied for it. An output named like the input
// or like the other output is refused as soon as it is named. Both outputs
// are written under temporary names and put in place together only when
// both are complete, so that a failure leaves earlier files of their names
// intact.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "nopath.h"
#include "outfile.h"
#include "toolframe.h"
#include "tzcheck.h"
#include "tzcursor.h"
#include "tzdefs.h"
#include "tzdfstream.h"
#include "tzfile.h"
#include "tzlines.h"
#include "tzreplace.h"
#include "tzstr.h"
#include "tztemp.h"
#include "tzunits.h"

namespace {

// What the output needs of one record of the input: the edge's number and
// its areas.
struct EdgeAreas {
  Long num;
  double area;    // own area of a slope edge, 0.0 for any other attribute
  double upArea;  // area draining into the upper end (versions 3 and 5)
};

struct Network {
  int type = 0;    // the version of the input, 1 to 5
  Long count = 0;  // the header's number of edges, copied as it stands
  std::vector<EdgeAreas> records;
};

const char* const kUnit = "sarnolt.cpp";

// The end of the standard input at the prompt of a value: the line names
// the value ("# manning coefficient (m-s) : " asks for "manning
// coefficient (m-s)").
[[noreturn]] void EndOfInput(std::string_view prompt) {
  if (tz::BeginsWith(prompt, "# ")) prompt.remove_prefix(2);
  if (prompt.size() >= 3 && prompt.substr(prompt.size() - 3) == " : ") prompt.remove_suffix(3);
  tzframe::fatal("the standard input ended before all values were given, while \"" + std::string(prompt) +
                 "\" was asked.");
}

// ---- the confirmation dialogue --------------------------------------------

// One word of the answer to prompt; a word beginning with y or Y accepts.
bool Confirmed(const char* prompt) {
  std::string word;
  if (!(std::cin >> word)) EndOfInput(prompt);
  return word[0] == 'y' || word[0] == 'Y';
}

// An answer is one word, read whole as a number or refused: why it is no
// whole finite real, or no whole 32-bit integer.
using AnswerItems = tz::ItemCursor<tz::Blanks::kWhiteSpace>;
tz::NumberFault ReadAnswer(const std::string& word, double& v) { return AnswerItems(word).RealItem(v); }
tz::NumberFault ReadAnswer(const std::string& word, Int& v) { return AnswerItems(word).IntegerItem(v); }

// A name is the whole answer line: a line of more than one word (a name
// with a blank, or the name and its confirmation) is refused and the name
// asked again, so that no word of it answers the next question. A quote
// would open a quoted stretch in the comment-stripping readers of the files
// that name it, and the name buffers downstream hold 255 characters: such a
// name ends the run.
std::string AskName(const char* prompt) {
  for (;;) {
    std::cout << prompt;
    std::string name;
    if (!tzframe::prompted_name(name)) EndOfInput(prompt);
    const tzframe::NameFault fault = tzframe::name_fault(name);
    if (fault.point == tzframe::ERR_NAME_BLANK) {
      std::cout << fault.reason << std::endl;
      continue;
    }
    if (fault.point != tzframe::ERR_NONE) tzframe::fatal(fault.reason);
    std::cout << name << "; ok? [y/n] : ";
    if (Confirmed(prompt)) return name;
  }
}

// Asks a number until it is confirmed; with lineFirst a line end is written
// before every showing of the prompt. A word that is not wholly a number
// of the kind asked for is refused with the rest of its line: a line says
// which answer and why, and the value is asked again.
template <class T>
T AskNumber(const char* prompt, bool lineFirst = false) {
  for (;;) {
    if (lineFirst) std::cout << std::endl;
    std::cout << prompt;
    std::string word;
    if (!(std::cin >> word)) EndOfInput(prompt);
    T value;
    const tz::NumberFault fault = ReadAnswer(word, value);
    if (fault != tz::NumberFault::kNone) {
      std::cout << "the answer \"" << word << "\" " << tz::NumberFaultText(fault) << "." << std::endl;
      std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      continue;
    }
    std::cout << value << "; ok? [y/n] : ";
    if (Confirmed(prompt)) return value;
  }
}

// ---- reading the input ------------------------------------------------------

// The items of a record: separated by white space, each a whole number
// under its name or the record is refused.
using RecordItems = tz::NamedItems<tz::ItemCursor<tz::Blanks::kWhiteSpace>>;

// A neighbour list: its count, a whole number of 0 or more (read as a
// real), and that many entries, edge numbers, which are not kept. False
// with the refusal when one cannot be read.
bool SkipList(RecordItems& items, const char* countName, const char* entryName, std::string& refusal) {
  double count;
  if (!items.Real(count, countName)) {
    refusal = items.Refusal();
    return false;
  }
  if (!(count >= 0.0) || std::floor(count) != count) {
    refusal =
        "the " + std::string(countName) + " \"" + std::string(items.Item()) + "\" is not a whole number of 0 or more";
    return false;
  }
  Long entry;
  for (double i = 0; i < count; i += 1.0)
    if (!items.Integer(entry, entryName)) {
      refusal = items.Refusal();
      return false;
    }
  return true;
}

// One record of version type; false with the refusal (the item refused and
// why) when its items cannot be read.
bool ReadRecord(std::string_view line, int type, EdgeAreas& r, std::string& refusal) {
  RecordItems items(tz::UpToNul(line));
  Long node, atr;
  double x, y, z, len, grd, dist;
  bool ok = items.Integer(r.num, "edge number");
  if (type == 2 || type == 3) ok = ok && items.Real(x, "x") && items.Real(y, "y") && items.Real(z, "z");
  if (type == 4 || type == 5)
    ok = ok && items.Integer(node, "upper node") && items.Real(x, "x of the upper node") &&
         items.Real(y, "y of the upper node") && items.Real(z, "z of the upper node") &&
         items.Integer(node, "lower node") && items.Real(x, "x of the lower node") &&
         items.Real(y, "y of the lower node") && items.Real(z, "z of the lower node");
  if (!ok) {
    refusal = items.Refusal();
    return false;
  }
  if (!SkipList(items, "count of the upper list", "entry of the upper list", refusal) ||
      !SkipList(items, "count of the lower list", "entry of the lower list", refusal))
    return false;
  r.area = 0.0;
  ok = items.Integer(atr, "attribute");
  if (ok && atr == 1)
    ok = items.Real(len, "length") && items.Real(grd, "gradient") && items.Real(r.area, "area");
  else if (ok && atr != 2)
    ok = items.Real(len, "length") && items.Real(grd, "gradient");
  r.upArea = 0.0;
  if (ok && (type == 3 || type == 5)) ok = items.Real(dist, "distribution rate") && items.Real(r.upArea, "upper area");
  if (!ok) refusal = items.Refusal();
  return ok;
}

// The lines of the input's comment-free copy, each with its line in the
// input, for the reports.
class InputLines {
 public:
  explicit InputLines(TzDfstream& in) : in_(in), lines_(in) {}
  bool Next(std::string_view& line) {
    before_ = at_;
    at_ = lines_.Tell();
    return lines_.Next(line);
  }
  // The line of the input that the line given last comes from; with
  // `before`, the line given before it.
  std::int64_t Number(bool before = false) const { return in_.SourceLine(before ? before_ : at_); }

 private:
  const TzDfstream& in_;
  tz::LineReader lines_;
  std::uint64_t at_ = 0, before_ = 0;
};

// A fault of the input: the line that names the file and what is wrong
// there (none where the "E:" line says it all), and the text of the "E:"
// line.
struct InputFault {
  std::string file;
  std::string reason;
};

// A record beyond the count of the header, in the line just read.
InputFault BeyondCount(const std::string& name, Long count, const InputLines& lines, std::string_view line) {
  return {"", "the records of " + name + " go on after the " + std::to_string(count) +
                  " that [Number of Total Edges] gives: line " + std::to_string(lines.Number()) + " holds \"" +
                  std::string(tz::WithoutCr(tz::UpToNul(line))) + "\"."};
}

// The line before an "E:" line that names the file and the fault there.
void FileLine(const std::string& text) {
  std::cout.flush();
  std::cerr << text << std::endl;
}

// Reads the header and the records of the open input. Returns the first
// fault, an empty one when the input is sound.
InputFault ReadNetwork(TzDfstream& in, const std::string& name, Network& net) {
  static const char* const kVersions[] = {"edge connection V.1", "edge connection V.2", "edge connection V.3",
                                          "edge connection V.4", "edge connection V.5"};
  const std::string invalid = "invalid data format.";
  const std::string file = "File: " + name;
  InputLines lines(in);
  std::string_view line;
  // The place of the line read last, or of the key line before it.
  auto at = [&](bool key = false) { return file + ", line " + std::to_string(lines.Number(key)) + ": "; };
  // The line after a key: a line with text (an empty line or the end of the
  // input is none).
  auto valueLine = [&] { return lines.Next(line) && !line.empty(); };
  if (!tz::SkipTo(lines, line, "[Data Format Name]")) return {file + ": it has no [Data Format Name] line", invalid};
  if (!valueLine()) return {at(true) + "no format name follows [Data Format Name]", invalid};
  for (int i = 0; i < 5 && net.type == 0; ++i)
    if (tz::BeginsWith(line, kVersions[i])) net.type = i + 1;
  if (net.type == 0)
    return {at() + "\"" + std::string(tz::WithoutCr(tz::UpToNul(line))) +
                "\" is none of \"edge connection V.1\" to \"edge connection V.5\"",
            invalid};

  if (!tz::SkipTo(lines, line, "[Number of Total Edges]"))
    return {file + ": it has no [Number of Total Edges] line", invalid};
  if (!valueLine()) return {at(true) + "no number follows [Number of Total Edges]", invalid};
  tz::ItemCursor<tz::Blanks::kWhiteSpace> count(tz::UpToNul(line));
  const tz::NumberFault fault = count.IntegerItem(net.count);
  if (fault != tz::NumberFault::kNone)
    return {at() + tz::RefusedItem("number of total edges", count.Item(), fault), invalid};
  if (net.count < 0) return {at() + "the number of total edges " + std::to_string(net.count) + " is below 0", invalid};

  if (!tz::SkipTo(lines, line, "[Data]")) return {};  // a file without records
  // The records, to the end of the input or an empty line.
  while (valueLine()) {
    if (tz::BlankOnly(line)) continue;
    if (static_cast<Long>(net.records.size()) == net.count) return BeyondCount(name, net.count, lines, line);
    EdgeAreas r;
    std::string refusal;
    if (!ReadRecord(line, net.type, r, refusal))
      return {"", "cannot read record " + std::to_string(net.records.size() + 1) + " of " + name + ", line " +
                      std::to_string(lines.Number()) + ": " + refusal + ": \"" +
                      std::string(tz::WithoutCr(tz::UpToNul(line))) + "\""};  // without a CRLF line end's rest
    net.records.push_back(r);
  }
  // After an empty line the records are not read; those beyond the count
  // are refused all the same.
  Long more = static_cast<Long>(net.records.size());
  while (lines.Next(line))
    if (!tz::BlankOnly(line) && more++ == net.count) return BeyondCount(name, net.count, lines, line);
  return {};
}

Network ReadInput(const std::string& name) {
  TzDfstream in(name.c_str());
  if (!in) {
    if (in.SourceError() != 0) FileLine("File: " + name + ": it cannot be read: " + tzframe::cause(in.SourceError()));
    tzframe::fatal("no such file.");
  }
  Network net;
  const InputFault fault = ReadNetwork(in, name, net);
  in.close();  // deletes the comment-free copy before any exit
  if (fault.reason.empty()) return net;
  if (!fault.file.empty()) FileLine(fault.file);
  tzframe::fatal(fault.reason);
}

// ---- writing the output -----------------------------------------------------

// Writing an output over the input would replace it; checked as soon as the
// output is named.
void RefuseInputAsOutput(const std::string& in, const std::string& out) {
  if (tz::SameFile(in.c_str(), out.c_str())) tzframe::fatal("the output file " + out + " is the input file.");
}

struct Values {
  double man, m, ka, D, da, dm, beta, theta, cmin, Qlevel, eps;
  Int ndiv;
  double updis, lowdis;  // versions 1, 2, 4
  double irunoff;        // versions 3, 5
};

// The values, asked in turn: the flow parameters, then the initial
// discharges (versions 1, 2, 4) or the initial runoff height (3, 5).
Values AskValues(int type) {
  static const struct {
    const char* prompt;
    double Values::*value;
  } kParameters[] = {
      {"# manning coefficient (m-s) : ", &Values::man},
      {"# kinematic parameter m [1.667](-) : ", &Values::m},
      {"# hydraulic conductivity (m/s) : ", &Values::ka},
      {"# depth of soil layer (m) : ", &Values::D},
      {"# depth of A-layer (m) : ", &Values::da},
      {"# depth of matrix soil layer (m) : ", &Values::dm},
      {"# beta (-)( 2.0 < beta <10.0) : ", &Values::beta},
      {"# theta [0.65](-) : ", &Values::theta},
      {"# minimum value of C = dQ/dA [0.000001](m/s) : ", &Values::cmin},
      {"# Qlevel [10](mm/hour) : ", &Values::Qlevel},
      {"# eps [0.0001](-) : ", &Values::eps},
  };
  std::cout << std::endl
            << "# input values.\n"
            << "# [] means recommended value. () means unit system.\n"
            << std::endl;
  Values v{};
  for (const auto& q : kParameters) v.*q.value = AskNumber<double>(q.prompt);
  v.ndiv = AskNumber<Int>("# number of spatial division (-) : ");
  if (type == 3 || type == 5) {
    v.irunoff = AskNumber<double>("# initial runoff height (mm/hour) : ", true);
  } else {
    v.updis = AskNumber<double>("# discharge at upper end (m3/s) : ");
    v.lowdis = AskNumber<double>("# discharge at lower end (m3/s) : ", true);
  }
  return v;
}

// Both outputs are written under temporary names beside their own and put
// in place together only when both are complete: a file that cannot be
// created, written or put in place leaves every earlier file as it was.
class Outputs {
 public:
  Outputs(const std::string& out, const std::string& out2)
      : files{tzframe::PendingOutput(out), tzframe::PendingOutput(out2)} {}
  void Open() {
    for (tzframe::PendingOutput& f : files)
      if (!f.Open()) CannotWrite(f);
  }
  std::ofstream& operator[](int i) { return files[i].Stream(); }
  void Commit() {
    tz::ReplacementBatch batch;
    for (tzframe::PendingOutput& f : files) {
      if (!f.Close()) CannotWrite(f);
      f.AddTo(batch);
    }
    if (!batch.Commit()) tzframe::fatal(tzframe::cannot_write(batch.Unplaced(), batch.Cause()));
  }

 private:
  // The stop removes the temporary files (it runs no destructors).
  [[noreturn]] static void CannotWrite(const tzframe::PendingOutput& f) { tzframe::fatal(tzframe::cannot_write(f)); }
  tzframe::PendingOutput files[2];
};

void WriteOutput(const Network& net, const Values& v, const std::string& in, const std::string& out,
                 const std::string& out2, const TzString& command) {
  Outputs files(out, out2);
  files.Open();
  std::ofstream& po = files[0];
  std::ofstream& so = files[1];

  po << "[Comment]\n"
     << "This data was generated from " << in << " by " << command << ".\n"
     << "Each column in [Data] section is as follows:\n"
     << "<edge number>\n"
     << "<manning coefficient (m-s)>\n"
     << "<kinematic parameter m (-)>\n"
     << "<hydraulic conductivity (m/s)>\n"
     << "<depth of soil layer (m)>\n"
     << "<depth of A-layer (m)>\n"
     << "<depth of soil matrix layer (m)>\n"
     << "<beta (-)>\n"
     << "<theta>\n"
     << "<minimun C = dQ/dA(m/s)>\n"
     << "<Qlevel(mm/hour)>\n"
     << "<eps(-)>\n"
     << "<number of spatial division(-)>\n"
     << "[Data Format Name]\n"
     << "Morvelan Parameter Format\n";
  so << "[Comment]\n"
     << "This data was generated from " << in << " by " << command << ".\n"
     << "Each column in [Data] section is as follows:\n"
     << "<edge number>\n"
     << "<discharge at upper end(m3/s)>\n"
     << "<discharge at lower end(m3/s)>\n"
     << "[Data Format Name]\n"
     << "Morvelan Initial State Format\n";
  po << "[Number of Total Edges]\n" << net.count << "\n";
  so << "[Number of Total Edges]\n" << net.count << "\n";
  po << "[Data]\n";
  so << "[Data]\n";

  const bool fromRunoff = net.type == 3 || net.type == 5;
  for (const EdgeAreas& r : net.records) {
    po << r.num << ' ' << v.man << ' ' << v.m << ' ' << v.ka << ' ' << v.D << ' ' << v.da << ' ' << v.dm << ' '
       << v.beta << ' ' << v.theta << ' ' << v.cmin << ' ' << v.Qlevel << ' ' << v.eps << ' ' << v.ndiv << '\n';
    double up = v.updis, low = v.lowdis;
    if (fromRunoff) {
      // mm per hour over the area draining to each end, in m3/s
      up = tz::MetresPerSecond(v.irunoff * r.upArea);
      low = tz::MetresPerSecond((r.upArea + r.area) * v.irunoff);
    }
    so << r.num << ' ' << up << ' ' << low << '\n';
  }
  files.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  tzframe::start("sarnolt", kUnit, tzframe::ErrorForm::kELine);
  tzframe::doing("asking the file names");
  const TzString command(nopath(argv[0]));
  const tzframe::ToolTexts& texts = *tzframe::tool_texts("sarnolt");
  tzframe::options(argc, argv, texts, command);
  if (argc != 1) tzframe::usage(texts, command);  // no file name arguments

  const std::string in = AskName("# input file (edge connection V.1, V.2, V.3, V.4 or V.5) : ");
  tzframe::doing("reading the input file", in);
  const Network net = ReadInput(in);
  tzframe::doing("asking the file names");
  const std::string out = AskName("# output file (Morvelan Parameter Format) : ");
  RefuseInputAsOutput(in, out);
  const std::string out2 = AskName("# output file (Morvelan Initial State Format) : ");
  RefuseInputAsOutput(in, out2);
  if (tz::SameFileWritten(out, out2)) tzframe::fatal("the output files " + out + " and " + out2 + " are one file.");

  tzframe::doing("asking the values");
  const Values v = AskValues(net.type);
  tzframe::doing("writing the output files", out + " and " + out2);
  WriteOutput(net, v, in, out, out2, command);
  return tzframe::exit_status();
}
