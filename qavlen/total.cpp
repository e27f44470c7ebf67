#include "total.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dfopen.h"
#include "f_look.h"
#include "input_f.h"
#include "output_f.h"
#include "qoption.h"
#include "report_points.h"
#include "tzcheck.h"
#include "tzconsole.h"
#include "tzcursor.h"
#include "tzfastio.h"
#include "tzfile.h"
#include "tzlines.h"
#include "tzreplace.h"
#include "tzsignal.h"

Total_system::Total_system() : files(*this) { class_name = "Total_system"; }

Total_system::~Total_system() = default;

int Total_system::Init(const char* name, int number, int number_of_iterator_sets) {
  return Sub_system::Init(name, number, 0, number_of_iterator_sets, nullptr);
}

int Total_system::Set_initial_state(FILE* f) {
  Time t = 0;
  if (!f || !Read_start_time(f, t)) {
    Report(Total_point::start_time_unread);
    tz::stop(1);
  }
  current_time = t;
  return Sub_system::Initial_time(current_time);
}

bool Total_system::Read_start_time(FILE* f, Time& t) {
  tz::FileItems items(f, 256);
  std::string_view item;
  if (!items.Peek(item)) return false;
  const tz::NumberFault fault = tz::ReadWholeInteger(item, t);
  if (fault == tz::NumberFault::kNotNumber) return false;
  if (fault != tz::NumberFault::kNone) {
    const std::string where = Framework_place(items.ItemAt());
    const std::string text(item);
    std::fflush(stdout);
    Report_values(Total_point::start_time_unread, "%sthe start time '%s' %s\n", where.c_str(), text.c_str(),
                  tz::NumberFaultText(fault));
    tz::stop(1);
  }
  items.Take();
  return true;
}

int Total_system::Save_terminal_state(FILE* f) {
  if (f) std::fprintf(f, "%d", current_time);
  return 1;
}

void Total_system::Input_data() {
  for (Port* p : send_port_array)
    if (Input_port* in = dynamic_cast<Input_port*>(p)) in->Input_data();
}

void Total_system::Output_data() {
  for (Port* p : receive_port_array)
    if (Output_port* out = dynamic_cast<Output_port*>(p)) out->Output_data();
}

int Total_system::Exit_status() const {
  if (tz::StopSignal() != 0) return 128 + tz::StopSignal();
  if (input_ended || files.Failed() || initial_work_never_done || nothing_computed) return 1;
  for (const Port* p : receive_port_array) {
    const Output_port* out = dynamic_cast<const Output_port*>(p);
    if (out && out->Output_failed()) return 1;
  }
  return ended_short ? 2 : 0;
}

int Total_system::Input_data_time(Time& from, Time& to) {
  from = LONG_MIN32;
  to = LONG_MAX32;
  for (Port* p : send_port_array) {
    if (p->Number_of_data_packs() <= 0) return 0;
    Time oldest = p->Oldest_data_time();
    Time newest = p->Newest_data_time();
    if (oldest > from) from = oldest;
    if (newest < to) to = newest;
  }
  return 1;
}

int Total_system::Initial_work() {
  if (initialworkdone_p == NO) {
    if (Initial_output() == 0) {
      std::fputs("Cannot do initial_output for Total_system.\n", stderr);
      tz::stop(1);
    }
    initialworkdone_p = YES;
  }
  Input_data();
  // An element whose initial output needs data another one has not
  // produced yet succeeds in a later sweep.
  if (Sweep_children(&Element::Do_initial_work)) {
    Initialize_target_time();
    return 1;
  }
  initial_work_failed = true;
  Eprint(Total_point::initial_work_failed, 1);
  Describe_undone_children(&Element::Do_initial_work);
  return 0;
}

bool Total_system::Initial_work_standing() {
  if (!initial_work_failed) return false;
  bool undone = false;
  For_each_child([&](Element* e) {
    if (!e->Initial_work_done()) undone = true;
  });
  return undone;
}

int Total_system::Do_share_info() {
  if (shareinfodone_p == NO) {
    if (Share_info() == 0) {
      Report(Total_point::share_info_failed);
      tz::stop(1);
    }
    shareinfodone_p = YES;
  }
  if (Sweep_children(&Element::Do_share_info)) return E_ALREADY;
  Eprint(Total_point::components_share_info_failed, 1);
  Describe_undone_children(&Element::Do_share_info);
  return 0;
}

bool Total_system::Sweep_children(int (Element::*step)()) {
  bool progress;
  bool all_succeeded;
  do {
    progress = false;
    all_succeeded = true;
    For_each_child([&](Element* e) {
      int r = (e->*step)();
      if (r == E_DONE) progress = true;
      if (r == E_UNDONE) all_succeeded = false;
    });
  } while (progress);
  return all_succeeded;
}

void Total_system::Describe_undone_children(int (Element::*step)()) {
  For_each_child([step](Element* e) {
    if ((e->*step)() == E_UNDONE) e->Oprint(stderr, "    ");
  });
}

// ---- console ----

bool Total_system::Read_answer(std::string& word) {
  tz::ConsoleWritten();
  // A stop signal ends the wait for the answer: the read fails, as at the
  // end of the input.
  if (tz::StopSignal() != 0) return false;
  tz::InterruptibleReads interruptible;
  if (tz::StopSignal() != 0) return false;
  // The character after the word stays for the next read, as a line end
  // after a number does.
  return Read_word(stdin, word) && tz::StopSignal() == 0;
}

namespace {

// Drops what is left of the current input line (a stop signal ends the
// wait for its end).
void discard_line() {
  tz::InterruptibleReads interruptible;
  int c;
  while ((c = std::getc(stdin)) != EOF && c != '\n') {
  }
}

}  // namespace

bool Total_system::Ask_positive(const char* prompt, const char* refusal, Time& value) {
  for (;;) {
    std::fputs(prompt, stdout);
    std::string word;
    if (!Read_answer(word)) return false;
    // A whole number of 32 bits: otherwise a line says what the answer is,
    // before the refusal.
    Time v = 0;
    const tz::NumberFault f = tz::ReadWholeInteger(word, v);
    if (f != tz::NumberFault::kNone) {
      std::printf("# The answer '%s' %s.\n", word.c_str(), tz::NumberFaultText(f));
      std::fputs(refusal, stdout);
      discard_line();
      continue;
    }
    if (v > 0) {
      value = v;
      return true;
    }
    std::fputs(refusal, stdout);
  }
}

Time Total_system::Calculate_time_step() {
  char prompt[128];
  std::snprintf(prompt, sizeof prompt,
                "\n# Key in time_step for 'total_system'.\n# current_time = %d : time_step = ", current_time);
  Time step = 0;
  if (!Ask_positive(prompt, "# Invalid input : time_step <= 0\n", step)) {
    End_of_input();
    return 0;
  }
  return step;
}

bool Total_system::Ask_quit() {
  for (;;) {
    std::printf("# Now : current_time = %d : terminal_time = %d\n# Quit? [Y / N] : ", current_time, terminal_time);
    std::string word;
    if (!Read_answer(word)) {
      End_of_input();
      return true;
    }
    char c = word[0];
    if (c == 'Y' || c == 'y') return true;
    if (c == 'N' || c == 'n') return false;
    std::fputs("# Invalid input : Key in 'Y' or 'N'\n\n", stdout);
  }
}

void Total_system::End_of_input() {
  if (input_ended) return;
  input_ended = true;
  std::fflush(stdout);
  if (tz::StopSignal() != 0) {
    stop_announced = true;
    std::fprintf(stderr, "\n# Error : Signal %s at a prompt : the simulation ends here.\n",
                 tz::SignalName(tz::StopSignal()));
    return;
  }
  std::fputs("\n# Error : End of the standard input : the simulation ends here.\n", stderr);
}

void Total_system::Announce_stop_signal(bool at_end) {
  if (stop_announced || tz::StopSignal() == 0) return;
  stop_announced = true;
  std::fflush(stdout);
  if (at_end)
    std::fprintf(stderr, "\n# Error : Signal %s while the terminal files were written : they are complete.\n",
                 tz::SignalName(tz::StopSignal()));
  else
    std::fprintf(stderr, "\n# Error : Signal %s at current_time = %d : the simulation ends here.\n",
                 tz::SignalName(tz::StopSignal()), current_time);
}

void Total_system::Renew_time_after_pass() {
  if (Renew_current_time() != 1) std::fputs("\n# Error : Total_system::Renew_current_time(void)\n", stderr);
}

void Total_system::Set_qavlen_option() {
  std::fputs("\n# Key in simulation option.\n# TimeControlOption\n", stdout);
  if (QavlenOption::tc == QavlenOption::DoNotGoBeyondTerminalTime)
    std::fputs("#   current selection: DoNotGoBeyondTerminalTime\n", stdout);
  else
    std::fputs("#   current selection: GoBeyondTerminalTime\n", stdout);
  std::fputs("#   select 1 or 2\n#   1. GoBeyondTerminalTime (Default)\n#   2. DoNotGoBeyondTerminalTime\n", stdout);
  // The answer is read as an integer from the start of the next word (the
  // rest of the word goes with it).
  std::string word;
  bool two = false;
  if (Read_answer(word)) {
    char* end = nullptr;
    long long answer = std::strtoll(word.c_str(), &end, 10);
    two = end != word.c_str() && answer == 2;
  }
  QavlenOption::tc = two ? QavlenOption::DoNotGoBeyondTerminalTime : QavlenOption::GoBeyondTerminalTime;
}

// ---- the main loop ----

int Total_system::Work() {
  Note_start_times();
  // A stop signal while the inputs were read: nothing is computed.
  if (tz::StopSignal() != 0) {
    stop_announced = true;
    std::fflush(stdout);
    std::fprintf(stderr, "\n# Error : Signal %s while the input files were read : the simulation ends here.\n",
                 tz::SignalName(tz::StopSignal()));
    return 0;
  }
  std::vector<int> retries(iterator_array.size(), 0);
  for (;;) {
    Time increment = 0;
    if (!Begin_segment(increment)) return 0;
    try {
      Work_segment(increment, retries);
    } catch (int) {
      // An input file port lacked the data asked for: write what was
      // computed and let the modeller decide (the input may grow).
      std::fflush(stdout);
      std::fputs("\n# Error : Now in catch block\n", stderr);
      data_ran_out = true;
      Write_outputs();
      Renew_time_after_pass();
    }
    // A stop signal while stepping: the outputs are written up to the step
    // reached.
    if (tz::StopSignal() != 0) {
      Announce_stop_signal(false);
      return 0;
    }
    // Quit?
    bool quit = Ask_quit();
    if (input_ended) return 0;
    if (quit) {
      std::fputs("\n# Simulation ended.\n", stdout);
      return 1;
    }
    Input_data();
  }
}

bool Total_system::Begin_segment(Time& increment) {
  Time step = Calculate_time_step();
  if (input_ended) return false;
  if (!Ask_positive("# Medium_term_target_time_increment = ",
                    "# Invalid input : Medium_term_target_time_incremnt <= 0\n", increment)) {
    End_of_input();
    return false;
  }
  terminal_time = time_add(current_time, step);
  mMediumTermTargetTime = current_time;
  data_ran_out = false;
  return true;
}

void Total_system::Work_segment(Time increment, std::vector<int>& retries) {
  for (;;) {
    // The next target.
    for (int& r : retries) r = 0;
    mMediumTermTargetTime = time_add(mMediumTermTargetTime, increment);
    // Under the time-control option no component steps past the terminal
    // time: the last target of the segment is the terminal time itself.
    if (QavlenOption::Get_time_control_option() == QavlenOption::DoNotGoBeyondTerminalTime &&
        mMediumTermTargetTime > terminal_time)
      mMediumTermTargetTime = terminal_time;
    // The components are at or past this target already (a step overshot
    // onto it or beyond): move the target on, or end the segment when the
    // terminal time has been reached.
    if (current_time >= mMediumTermTargetTime) {
      if (current_time < terminal_time) continue;
      End_segment();
      return;
    }
    if (!Work_passes(retries, Total_point::iteration_group_diverged) && tz::StopSignal() == 0) {
      std::fputs("\n# No object has worked.\n", stdout);
      return;
    }
    Renew_time_after_pass();
    if (tz::StopSignal() != 0) {
      Write_outputs();
      return;
    }
    if (current_time < mMediumTermTargetTime) {
      std::fflush(stdout);
      std::fputs("\n# Error : Stopped before MediumTermTargetTime\n", stderr);
      return;
    }
    if (mMediumTermTargetTime >= terminal_time) {
      End_segment();
      return;
    }
    std::printf("%d\n", mMediumTermTargetTime);
  }
}

void Total_system::End_segment() {
  Write_outputs();
  std::fputs("\n# Done.\n", stdout);
}

// ---- framework parameter and state files ----

namespace {

// The size of the line buffer of the framework files (lines of at most 255
// characters).
constexpr int DATA2STR_BUFFSIZE = 256;

}  // namespace

void Total_system::Check_system_header(char* line, std::int64_t offset, bool initial) {
  std::string cls, name;
  int number = 0;
  // The point of the header's form, and whether the header names this
  // system in it.
  Total_point form = Total_point::parameter_first_line_empty;
  bool names = false;
  const int words = Read_header(line, cls, name, number);
  switch (words) {
    case 3:
      form = initial ? Total_point::initial_system_class : Total_point::parameter_system_class;
      names = Compare(cls.c_str(), name.c_str(), number);
      break;
    case 2:
      form = initial ? Total_point::initial_system_name_number : Total_point::parameter_system_name_number;
      names = Compare(name.c_str(), number);
      break;
    case 1:
      form = initial ? Total_point::initial_system_name : Total_point::parameter_system_name;
      names = Compare(name.c_str(), 0);
      break;
    default: form = initial ? Total_point::initial_first_line_empty : Total_point::parameter_first_line_empty;
  }
  if (words >= 2) Refuse_header_number(line, offset, words, "system's", form);
  if (names) return;
  Report(form, line);
  tz::stop(1);
}

int Total_system::Read_framework_file(const char* path, bool initial) {
  FILE* fp = dataFileOpen(path);
  (initial ? initial_state_file : parameter_file) = path ? path : "";
  std::vector<char> buffer(DATA2STR_BUFFSIZE);
  char* line = buffer.data();
  int pushed_back = 0;
  int first = 0;
  if (!Get_framework_line(fp, line, DATA2STR_BUFFSIZE, pushed_back, first,
                          initial ? Total_point::initial_line_long : Total_point::parameter_line_long)) {
    std::fclose(fp);
    return 1;
  }
  framework_file = path;
  Check_system_header(line, std::ftell(fp) - 1, initial);
  if (initial)
    Initial_state(fp, line, DATA2STR_BUFFSIZE, pushed_back);
  else
    Parameter(fp, line, DATA2STR_BUFFSIZE, pushed_back);
  framework_file = nullptr;
  std::fclose(fp);
  if (initial) Check_start_times(path);
  return 1;
}

void Total_system::Check_start_times(const char* path) {
  For_each_child([&](Element* e) {
    if (e->Current_time() <= current_time) return;
    char message[512];
    std::snprintf(message, sizeof message, "In %s the system %s %d starts at %d, its component %s %d at %d.",
                  path ? path : "", Object_name() ? Object_name() : "", Object_number(), current_time,
                  e->Object_name() ? e->Object_name() : "", e->Object_number(), e->Current_time());
    std::fflush(stdout);
    e->Report(Total_point::component_starts_later, message);
    tz::stop(1);
  });
}

int Total_system::Read_parameter_file(const char* path) { return Read_framework_file(path, false); }

int Total_system::Read_initial_state_file(const char* path) { return Read_framework_file(path, true); }

// ---- the run's files ----

int Total_system::Write_terminal_state(const char* path) { return files.Write_terminal_state(path); }

int Total_system::Write_send_port_stock(const char* path) { return files.Write_send_port_stock(path); }

int Total_system::Write_terminal_files(const char* tst, const char* tsd) {
  int written = 0;
  // Nothing computed: the files of the earlier run are still the state to
  // continue from, and its series.
  if (Initial_work_standing()) {
    initial_work_never_done = true;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "\n# Error : The initial work never succeeded : %s, %s and the terminal files of the components "
                 "are left as they were.\n",
                 tst ? tst : "", tsd ? tsd : "");
  } else if (!Steps_computed()) {
    nothing_computed = true;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "\n# Error : No step was computed from current_time = %d : the output files, %s, %s and the "
                 "terminal files of the components are left as they were.\n",
                 current_time, tst ? tst : "", tsd ? tsd : "");
  } else {
    written = files.Write_terminal_files(tst, tsd);
  }
  Announce_stop_signal(true);
  Announce_short_run();
  return written;
}

void Total_system::Note_start_times() {
  start_times.clear();
  For_each_element([this](Element* e) { start_times.push_back(e->Current_time()); });
}

bool Total_system::Steps_computed() {
  std::size_t k = 0;
  bool moved = false;
  For_each_element([&](Element* e) {
    if (k < start_times.size() && e->Current_time() != start_times[k]) moved = true;
    ++k;
  });
  return moved;
}

void Total_system::Write_outputs() {
  if (Steps_computed()) Output_data();
}

void Total_system::Announce_short_run() {
  if (!data_ran_out || nothing_computed || initial_work_never_done || current_time >= terminal_time) return;
  ended_short = true;
  std::string why;
  for (Port* p : send_port_array) {
    const Input_file* in = dynamic_cast<const Input_file*>(p);
    if (!in || !in->Asked_beyond_data()) continue;
    why += (why.empty() ? "" : " ; ") + in->Why_no_more_data();
  }
  std::fflush(stdout);
  std::fprintf(stderr, "\n# Error : The simulation ended at current_time = %d, short of %d : %s\n", current_time,
               terminal_time, why.c_str());
}

void Total_system::Refuse_stock_of_another_start(const char* stock, const char* initial) {
  files.Refuse_stock_of_another_start(stock, initial);
}

void Total_system::Refuse_outputs_on_inputs(const char* tst, const char* tsd) {
  files.Refuse_outputs_on_inputs(tst, tsd);
}

void Total_system::Check_start_marks() { files.Check_start_marks(); }

// ---- bracketed data files ----

namespace {

// Whether the carriage return just read has no line feed after it.
bool Carriage_return_alone(FILE* fp) {
  const int next = std::getc(fp);
  if (next == EOF) return true;
  std::ungetc(next, fp);
  return next != '\n';
}

// What a fault of the bracket check is, for the report that refuses the
// file.
const char* Bracket_fault(Total_point point) {
  switch (point) {
    case Total_point::parenthesis_unopened: return "a ')' closes no '('";
    case Total_point::carriage_return_alone:
      return "a carriage return without a line feed after it: the file has CR line ends (convert them to LF)";
    case Total_point::brace_in_parentheses: return "a '{' stands inside parentheses";
    case Total_point::brace_close_in_parentheses: return "a '}' stands inside parentheses";
    case Total_point::brace_unopened: return "a '}' closes no '{'";
    case Total_point::brace_unclosed: return "the '{' there is never closed: the file may be cut short";
    case Total_point::parenthesis_unclosed: return "the '(' there is never closed: the file may be cut short";
    default: return "its brackets do not balance";
  }
}

}  // namespace

int Total_system::Check_data_file(FILE* fp, const char* path) {
  int line = 0, fault_line = 0;
  return Check_brackets(fp, path, line, fault_line) ? 0 : 1;
}

Total_system::Trouble Total_system::Check_brackets(FILE* fp, const char* path, int& line, int& fault_line) {
  const off_t here = ftello(fp);
  std::rewind(fp);
  line = 1;
  int parens = 0;
  int braces = 0;
  // The lines of the outermost '(' and '{' still open.
  int paren_line = 0, brace_line = 0;
  Trouble position;
  int previous = 0;
  int c;
  while ((c = std::getc(fp)) != EOF) {
    if (c == '#') {
      // A comment runs to the end of its line.
      while ((c = std::getc(fp)) != EOF && c != '\n' && c != '\r') {
      }
      if (c == EOF) break;
    }
    if (c == '\r') {
      if (Carriage_return_alone(fp)) {
        position = Total_point::carriage_return_alone;
        break;
      }
      continue;  // a CRLF line end: its LF comes next
    }
    if (c == '\n') {
      ++line;
    } else if ((c == '(' || c == ')') && previous == '\\') {
      // A bracket escaped with a backslash is part of an item, as the
      // reader takes it.
      c = 0;
    } else if (c == '(') {
      if (parens++ == 0) paren_line = line;
    } else if (c == ')') {
      if (--parens < 0) {
        position = Total_point::parenthesis_unopened;
        break;
      }
    } else if (c == '{') {
      if (parens > 0) {
        position = Total_point::brace_in_parentheses;
        break;
      }
      if (braces++ == 0) brace_line = line;
    } else if (c == '}') {
      if (parens > 0) {
        position = Total_point::brace_close_in_parentheses;
        break;
      }
      if (--braces < 0) {
        position = Total_point::brace_unopened;
        break;
      }
    }
    previous = c;
  }
  fault_line = line;
  if (!position) {
    if (braces != 0) {
      position = Total_point::brace_unclosed;
      fault_line = brace_line;
    } else if (parens != 0) {
      position = Total_point::parenthesis_unclosed;
      fault_line = paren_line;
    }
  }
  if (here >= 0) fseeko(fp, here, SEEK_SET);
  if (!position) return {};
  Report_values(*position, "\tAt %s %d \n", path ? path : "", line);
  return position;
}

// Where the reading of a bracketed data file is: the element that receives
// the next block, the system whose components the next header names, the
// scopes of the enclosing braces; the elements whose send ports a block
// has restored; and, for a step's trouble, what is wrong and where (the
// offset of the header or block concerned; -1: the character just read).
struct Total_system::Delivery {
  Element* current;
  Element* scope;
  std::vector<Element*> outer;
  std::vector<Element*> restored;
  std::string what;
  off_t at = -1;
};

namespace {

bool is_bracket(int c) { return c == '(' || c == ')' || c == '{' || c == '}'; }

// Whether nothing exists at path: only then a stock file is not there.
bool Missing(const char* path) {
  struct stat st;
  return !path || (stat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

// "<class word> <name> <number>" of an element.
std::string Identity(const Element& e) {
  return std::string(e.Class_name() ? e.Class_name() : "") + " " + (e.Object_name() ? e.Object_name() : "") + " " +
         std::to_string(e.Object_number());
}

// The elements of the tree below `sub` whose blocks a stock file holds:
// every one that is not a sub-system and has send ports (a sub-system
// writes only the blocks of its members).
void Stock_holders(const Sub_system& sub, std::vector<Element*>& holders) {
  auto add = [&holders](Element* e) {
    if (const Sub_system* inner = dynamic_cast<const Sub_system*>(e))
      Stock_holders(*inner, holders);
    else if (e->Number_of_send_ports() > 0)
      holders.push_back(e);
  };
  for (int i = 0; i < sub.Number_of_components(); ++i) add(sub.Component(i));
  for (int k = 0; k < sub.Number_of_iterator_sets(); ++k)
    for (int i = 0; i < sub.Number_of_iterators(k); ++i) add(sub.Iterator(k, i));
}

}  // namespace

FILE* Total_system::Open_data_file(const char* path, DataFileContent kind) {
  // The stock file is optional: only one that does not exist is passed
  // over. One that exists but cannot be read (a folder, no permission) is
  // refused as any other data file.
  if (kind == SDPDATA && Missing(path)) return nullptr;
  FILE* fp = path ? std::fopen(path, "r") : nullptr;
  struct stat st;
  if (fp && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(fp);
    fp = nullptr;
  }
  if (fp) return fp;
  std::fflush(stdout);
  Report_fopen(Total_point::data_file_cannot_open, path, "r");
  tz::stop(3);
}

int Total_system::Deliver_data_string(const char* path, DataFileContent kind) {
  FILE* fp = Open_data_file(path, kind);
  if (!fp) return 0;
  if (kind == SDPDATA) stock_file = path;
  Refuse_unbalanced(fp, path);
  Delivery at{this, this, {}, {}, {}, -1};
  int c = 0;
  bool pending = false;  // c holds a character not yet looked at
  for (;;) {
    if (!pending) c = Get_char(fp);
    pending = false;
    Pass_whites_and_comments(fp, c, '#');
    Trouble trouble;
    at.at = -1;
    if (c == EOF) {
      if (at.outer.empty()) break;
      trouble = Total_point::data_file_ends_in_braces;
      at.what = "the file ends inside braces: a '}' is missing";
    } else if (c == ')') {
      trouble = Total_point::parenthesis_out_of_place;
      at.what = "a ')' stands where a header or a block should begin";
    } else if (c == '(') {
      trouble = Deliver_block(path, fp, c, kind, at);
    } else if (c == '{' || c == '}') {
      trouble = Enter_or_leave_braces(c, at);
    } else {
      trouble = Read_block_header(fp, c, at);
      pending = true;
    }
    if (trouble) Stop_delivery(path, fp, *trouble, at);
  }
  if (kind == SDPDATA) Refuse_missing_blocks(path, fp, at);
  std::fclose(fp);
  return 1;
}

void Total_system::Refuse_unbalanced(FILE* fp, const char* path) {
  int line = 0, fault_line = 0;
  const Trouble fault = Check_brackets(fp, path, line, fault_line);
  if (!fault) return;
  std::fflush(stdout);
  Report_values(Total_point::data_file_unbalanced, "File: %s, line %d: %s.\n", path ? path : "", fault_line,
                Bracket_fault(*fault));
  std::fclose(fp);
  tz::stop(1);
}

Total_system::Trouble Total_system::Deliver_block(const char* path, FILE* fp, int& c, DataFileContent kind,
                                                  Delivery& at) {
  Element& to = *at.current;
  const off_t block = ftello(fp) - 1;  // its opening bracket
  char* text = nullptr;
  int length = 0;
  if (!Make_data_string(path, fp, c, text, length, '(', ')', '#', '\\')) {
    at.at = block;
    at.what = "the data block that begins here cannot be read";
    return Total_point::data_block_malformed;
  }
  if (kind == SDPDATA && std::find(at.restored.begin(), at.restored.end(), &to) != at.restored.end()) {
    delete[] text;
    std::fflush(stdout);
    to.Report_values(Total_point::stock_block_twice, "File: %s, line %d: a second block of %s.\n", path ? path : "",
                     Get_line_number_at(fp, block), Identity(to).c_str());
    std::fclose(fp);
    tz::stop(1);
  }
  to.Set_data_string(text, length);
  delete[] text;
  if (kind == SDPDATA) {
    Element::Stock_fault fault;
    if (!to.Restore_send_port_stock(fault)) Refuse_stock_item(path, fp, block, to, fault);
    at.restored.push_back(&to);
  }
  to.Clear_data_string();
  return {};
}

void Total_system::Refuse_stock_item(const char* path, FILE* fp, off_t block, Element& to,
                                     const Element::Stock_fault& fault) {
  to.Clear_data_string();
  // The line of the item: the block read again up to it.
  int line = Get_line_number_at(fp, block);
  if (fseeko(fp, block, SEEK_SET) == 0) {
    int c = Get_char(fp);
    const off_t item = Data_item_offset(fp, c, fault.item, '(', ')', '#', '\\');
    if (item >= 0) line = Get_line_number_at(fp, item);
  }
  std::fflush(stdout);
  to.Report_values(fault.point, "File: %s, line %d: %s\n", path ? path : "", line, fault.what.c_str());
  std::fclose(fp);
  tz::stop(1);
}

void Total_system::Refuse_missing_blocks(const char* path, FILE* fp, const Delivery& at) {
  std::vector<Element*> holders;
  if (Number_of_send_ports() > 0) holders.push_back(this);
  Stock_holders(*this, holders);
  for (Element* e : holders) {
    if (std::find(at.restored.begin(), at.restored.end(), e) != at.restored.end()) continue;
    std::fflush(stdout);
    e->Report_values(Total_point::stock_block_missing, "File: %s, line %d: the file ends without the block of %s.\n",
                     path ? path : "", Get_line_number(fp), Identity(*e).c_str());
    std::fclose(fp);
    tz::stop(1);
  }
}

Total_system::Trouble Total_system::Enter_or_leave_braces(int c, Delivery& at) {
  if (c == '{') {
    if (!at.current) {
      at.what = "a '{' follows no element";
      return Total_point::brace_without_element;
    }
    at.outer.push_back(at.scope);
    at.scope = at.current;
    at.current = this;
    return {};
  }
  if (at.outer.empty()) {
    at.what = "a '}' closes no '{'";
    return Total_point::brace_closes_nothing;
  }
  at.current = at.scope;
  at.scope = at.outer.back();
  at.outer.pop_back();
  return {};
}

Total_system::Trouble Total_system::Read_block_header(FILE* fp, int& c, Delivery& at) {
  at.at = ftello(fp) - 1;  // its first character
  // The class word and the object name.
  char** words = nullptr;
  int got = Get_strings(fp, c, words, 2, '#', '\\');
  std::string cls = got > 0 ? words[0] : "";
  std::string name = got > 1 ? words[1] : "";
  for (int k = 0; k < 2; ++k) delete[] words[k];
  delete[] words;
  if (got < 2) {
    at.what = "the header '" + cls + "' has fewer than two words";
    return Total_point::header_short;
  }
  if (name.empty() || is_bracket(static_cast<unsigned char>(name[0]))) {
    at.what = "the header of '" + cls + "' has no name";
    return Total_point::header_without_name;
  }
  // The number; a bracket, a brace or the end of the file in its place
  // means 0 and stays to be read (the block of a two-word header). Any
  // other word names an element only when it is wholly a whole number of
  // 32 bits.
  Long number = 0;
  Pass_whites_and_comments(fp, c, '#');
  if (c != EOF && !is_bracket(c)) {
    char* word = nullptr;
    Get_string(fp, c, word, '\\');
    const std::string text = word ? word : "";
    delete[] word;
    const tz::NumberFault f = tz::ReadWholeInteger(text, number);
    if (f != tz::NumberFault::kNone) {
      at.what = "the number '" + text + "' of the header '" + cls + "' '" + name + "' " + tz::NumberFaultText(f);
      return Header_names_no_element(cls, at);
    }
  }
  if (Compare(cls.c_str(), name.c_str(), number)) {
    at.current = at.scope = this;
    return {};
  }
  at.current = at.scope->Get_component(cls.c_str(), name.c_str(), number);
  if (!at.current) {
    at.what = "the header '" + cls + "' '" + name + "' " + std::to_string(number) + " names no element of " +
              Identity(*at.scope);
    return Header_names_no_element(cls, at);
  }
  return {};
}

Total_system::Trouble Total_system::Header_names_no_element(const std::string& cls, Delivery& at) {
  // Some editors begin a file with a byte-order mark (EF BB BF).
  if (at.at == 0 && cls.compare(0, 3, "\xEF\xBB\xBF") == 0)
    at.what += ": a byte-order mark stands before the file's first line (save the file without it)";
  return Total_point::header_names_no_element;
}

void Total_system::Stop_delivery(const char* path, FILE* fp, Total_point trouble, const Delivery& at) {
  const int line = at.at >= 0 ? Get_line_number_at(fp, at.at) : Get_line_number(fp);
  std::fflush(stdout);
  Report_with(trouble, [&] {
    std::fprintf(stderr, "File: %s, line %d: %s.\n", path ? path : "", line, at.what.c_str());
    std::fflush(stderr);
    std::fputs("TROUBLE: ", stdout);
    std::fflush(stdout);
  });
  std::fclose(fp);
  tz::stop(1);
}
