/*
 * The tools' shared frame: usage and version texts per tool, looked up by name, option parsing
 * with getopt, error reports in two forms, and the checking and prompted reading of file names.
 * start records the unit and error form that the out-of-memory handler later reads, installs that
 * handler, reserves the text set by doing, and arranges what runs at a stop. Each fatal path
 * removes the temporary files before tz::stop(1).
 */
#include "toolframe.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

#include "nopath.h"
#include "tzcheck.h"
#include "tzconsole.h"
#include "tzsignal.h"
#include "tztemp.h"

namespace tzframe {

namespace {

// Shared by every tool; usage_text puts it between a tool's arguments line and its file lines.
const char* const kOptionLines =
    "  options: \n"
    "    -h  show this help message\n"
    "    -v  show version number\n";

// Each entry gives, in order, the name, the description, the arguments, the file lines and the
// closing notes used by usage_text, then the text that version prints.
const ToolTexts kTools[] = {
    {"pelmic", " produces edge format V.4.\n", " [options] [edgeV0FileName] [nodeV0FileName] [edgeV4FileName]\n",
     "  edgeV0FileName:  edge format V.0 (input file)\n"
     "  nodeV0FileName:  node format V.0 (input file)\n"
     "  edgeV4FileName:  edge format V.4 (output file)\n",
     "  If \"edgeV0FileName\", \"nodeV0FileName\" and \"edgeV4FileName\"are given in the command line, \n"
     "  the input data are read in from the file.\n"
     "  Otherwise, the input data are read in from STDIN\n"
     "  with giving prompting messages.\n",
     "\nThis is pelmic, version 2.0\n"
     "  Developed by the pelmic developer, river basin modelling group\n"},
    {"dorvask", " produces edge connection data\n", " [options] [iFile] [oFile]\n",
     "  iFile : edge format data V.1\n"
     "  oFile : edge connection data\n",
     "  If \"iFile\" and \"oFile\" are given in the command line, \n"
     "  the input data are read in from the file.\n"
     "  Otherwise, the input data are read in from STDIN\n"
     "  with giving prompting messages.\n",
     "\nThis is dorvask\n"
     "  Developed by the dorvask developer, river basin modelling group\n"},
    {"sarnolt", " produces Morvelan Parameter Format data and Morvelan Initial State data\n", " [options]\n",
     "  iFile  : edge connection V.1, V.2, V.3, V.4 or V.5 data\n"
     "  oFile1 : Morvelan Parameter Format data\n"
     "  oFile2 : Morvelan Initial State data\n",
     "  \"iFile\", \"oFile1\" and \"oFile2\" will be read in from STDIN\n"
     "  with prompting messages.\n",
     "\nThis is sarnolt-1 ver. 1.3\n"
     "  Developed by the sarnolt developer, river basin modelling group\n"
     "  Modified by the sarnolt maintainer, river basin modelling group\n"},
};

// A checked file name, or a fatal error.
std::string checked_name(const std::string& name, bool got, const char* unit) {
  // A name that could not be read at all and an empty name both give ERR_NO_NAME before name_fault
  // is asked.
  if (!got || name.empty()) fatal(unit, ERR_NO_NAME, {"no file name was given."});
  const NameFault fault = name_fault(name);
  if (fault.point != ERR_NONE) fatal(unit, fault.point, {fault.reason});
  return name;
}

// Space plus tab, line feed, vertical tab, form feed and carriage return, tested directly without
// any locale lookup.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The report of memory exhausted: the tool's error form and what it was
// doing. The texts were made before, so that nothing is allocated here.
const char* g_unit = "";
ErrorForm g_form = ErrorForm::kErrorLine;
// A function-local static, so the text exists before doing or the memory report first touches it.
std::string& doing_text() {
  static std::string text;
  return text;
}

// Runs as the new-handler, so it formats nothing new and prints the prepared texts with fprintf.
void out_of_memory() {
  static bool reporting = false;
  // A second entry means the report itself failed to allocate: temporaries are removed and _Exit
  // ends at once, without flushing or exit handlers.
  if (reporting) {  // the report itself ran out
    tz::RemoveTemporaries();
    std::_Exit(1);
  }
  reporting = true;
  std::cout.flush();
  std::fflush(stdout);
  // The kErrorLine form first prints the same "Error occured" line as error_line, with
  // ERR_NO_MEMORY as its line; the kELine form prefixes "E: " instead.
  if (g_form == ErrorForm::kErrorLine)
    std::fprintf(stderr, "Error occured in file: %s, at line: %d\n", g_unit, ERR_NO_MEMORY);
  const std::string& doing = doing_text();
  std::fprintf(stderr, "%smemory ran out while %s.\n", g_form == ErrorForm::kELine ? "E: " : "",
               doing.empty() ? "starting" : doing.c_str());
  std::fflush(stderr);
  tz::stop(1);
}

void remove_at_stop(int) { tz::RemoveTemporaries(); }

}  // namespace

const ToolTexts* tool_texts(const char* name) {
  for (const ToolTexts& t : kTools)
    if (std::strcmp(t.name, name) == 0) return &t;
  return nullptr;
}

std::string usage_text(const ToolTexts& tool, const TzString& command) {
  std::ostringstream os;
  os << "\n"
     << command << tool.description << "usage: " << command << tool.arguments << kOptionLines << tool.files
     << tool.closing;
  return os.str();
}

void usage(const ToolTexts& tool, const TzString& command) {
  std::cout.flush();
  std::cerr << usage_text(tool, command) << std::endl;
  tz::stop(1);
}

void version(const ToolTexts& tool) { std::cerr << tool.version << std::endl; }

// -v prints the version and parsing goes on; -h or any unknown option prints the usage and stops
// with status 1. The result is optind, the index of the first argument that is not an option.
int options(int argc, char** argv, const ToolTexts& tool, const TzString& command) {
  int c;
  while ((c = getopt(argc, argv, "hv")) != -1) {
    if (c == 'v')
      version(tool);
    else
      usage(tool, command);
  }
  return optind;
}

void error_line(const char* unit, Point point) {
  std::cout.flush();
  std::cerr << "Error occured in file: " << unit << ", at line: " << point.Number() << std::endl;
}

void report(const char* unit, Point point, const std::vector<std::string>& reasons) {
  error_line(unit, point);
  for (const std::string& r : reasons) std::cerr << r << std::endl;
}

// The reasons are printed before the temporaries are removed, and only then does the program stop.
void fatal(const char* unit, Point point, const std::vector<std::string>& reasons) {
  report(unit, point, reasons);
  tz::RemoveTemporaries();
  tz::stop(1);
}

void fatal(const std::string& reason) {
  std::cout.flush();
  std::cerr << "E: " << reason << std::endl;
  tz::RemoveTemporaries();
  tz::stop(1);
}

void start(const char* program, const char* unit, ErrorForm form) {
  tz::IgnoreFileSizeSignal();
  tz::NameConsoleProgram(program);
  g_unit = unit;
  g_form = form;
  // The report holds from the first allocation on, the text's own among
  // them: a failed allocation must never throw, since an exception that
  // finds no memory to be made in ends the program with an abort.
  std::set_new_handler(out_of_memory);
  // With this capacity, a doing call whose text and name together stay within it assigns without
  // reallocating, so the text can be updated safely after memory is low.
  doing_text().reserve(MAX_NAME + 256);
  doing("starting");
  // set_stop_hook returns the hook it replaced: when one was already set it is put back and
  // remove_at_stop is dropped; only when none was set does remove_at_stop stay, and
  // tz::EndAtStopSignals is called.
  if (tz::StopHook driver = tz::set_stop_hook(remove_at_stop))
    tz::set_stop_hook(driver);
  else
    tz::EndAtStopSignals();
}

int exit_status() { return tz::ConsoleStatus(0); }

void doing(const char* what, const std::string& name) {
  std::string& text = doing_text();
  text.assign(what);
  if (!name.empty()) text.append(" ").append(name);
}

NameFault name_fault(const std::string& name) {
  if (name.size() > MAX_NAME) return {ERR_NAME_TOO_LONG, "the file name is longer than 255 characters: " + name};
  // The checks run in order: length, then quote, then blank, so a name such as a"b c is reported
  // for its quote.
  if (name.find_first_of("'\"") != std::string::npos)
    return {ERR_NAME_QUOTE, "a file name must not hold a quote character: " + name};
  for (char c : name)
    if (is_space(c)) return {ERR_NAME_BLANK, "a file name must not hold blanks or tabs: \"" + name + "\""};
  return {};
}

bool prompted_name(std::string& name) {
  std::string line;
  // Lines that are empty or hold only white space are skipped; the rest is trimmed at both ends,
  // so "  in.dat \r" gives "in.dat". Inner blanks are kept for name_fault to refuse.
  while (std::getline(std::cin, line)) {
    std::size_t b = 0, e = line.size();
    while (b < e && is_space(line[b])) ++b;
    while (e > b && is_space(line[e - 1])) --e;
    if (b == e) continue;
    name = line.substr(b, e - b);
    return true;
  }
  return false;
}

std::vector<std::string> file_names(int argc, char** argv, int firstArg, const char* unit,
                                    const std::vector<const char*>& prompts) {
  std::vector<std::string> names;
  // With no arguments, every name is prompted; otherwise every name comes from the command line.
  if (argc == 1) {
    for (const char* prompt : prompts) {
      std::cout << prompt << std::flush;
      std::string name;
      bool got = prompted_name(name);
      names.push_back(checked_name(name, got, unit));
    }
    return names;
  }
  // A firstArg above 1 means getopt consumed options, which may not be mixed with file names.
  if (firstArg > 1) fatal(unit, ERR_OPTION_WITH_NAMES, {"options and file names cannot be given on one command line."});
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    // A missing argument becomes an empty name and so ERR_NO_NAME: with three prompts and argc 3,
    // the third name (i = 2) is not given.
    const bool got = i + 1 < static_cast<std::size_t>(argc);
    names.push_back(checked_name(got ? argv[i + 1] : "", got, unit));
  }
  return names;
}

std::string cause(int err) { return std::strerror(err); }

std::string cannot_write(const std::string& name, const std::string& cause) {
  return "the output file " + name + " cannot be written: " + cause + ".";
}

}  // namespace tzframe
