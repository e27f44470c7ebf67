#include "total.h"

#include <sys/types.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "dfopen.h"
#include "f_look.h"
#include "input_f.h"
#include "output_f.h"
#include "qoption.h"
#include "report_points.h"
#include "tzcheck.h"
#include "tzsignal.h"

Total_system::Total_system() : files(*this) { class_name = "Total_system"; }

Total_system::~Total_system() = default;

int Total_system::Init(const char* name, int number, int number_of_iterator_sets) {
  return Sub_system::Init(name, number, 0, number_of_iterator_sets, nullptr);
}

int Total_system::Set_initial_state(FILE* f) {
  int t = 0;
  if (!f || std::fscanf(f, "%d", &t) != 1) {
    Report(Total_point::start_time_unread);
    tz::stop(1);
  }
  current_time = t;
  return Sub_system::Initial_time(current_time);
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
  std::fflush(stdout);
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

// A word that is wholly a decimal number of the system's long range.
bool whole_number(const std::string& word, Time& value) {
  if (word.empty()) return false;
  const char* s = word.c_str();
  if (!std::isdigit(static_cast<unsigned char>(s[*s == '+' || *s == '-' ? 1 : 0]))) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  if (errno != 0 || *end != '\0' || v < LONG_MIN32 || v > LONG_MAX32) return false;
  value = static_cast<Time>(v);
  return true;
}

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
    Time v = 0;
    if (!whole_number(word, v)) {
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

void Total_system::Check_system_header(char* line, bool initial) {
  std::string cls, name;
  int number = 0;
  Trouble mismatch;
  switch (Read_header(line, cls, name, number)) {
    case 3:
      if (!Compare(cls.c_str(), name.c_str(), number))
        mismatch = initial ? Total_point::initial_system_class : Total_point::parameter_system_class;
      break;
    case 2:
      if (!Compare(name.c_str(), number))
        mismatch = initial ? Total_point::initial_system_name_number : Total_point::parameter_system_name_number;
      break;
    case 1:
      if (!Compare(name.c_str(), 0))
        mismatch = initial ? Total_point::initial_system_name : Total_point::parameter_system_name;
      break;
    default: mismatch = initial ? Total_point::initial_first_line_empty : Total_point::parameter_first_line_empty;
  }
  if (!mismatch) return;
  Report(*mismatch, line);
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
  Check_system_header(line, initial);
  framework_file = path;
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

int Total_system::Check_data_file(FILE* fp, const char* path) {
  const off_t here = ftello(fp);
  std::rewind(fp);
  int line = 1;
  int parens = 0;
  int braces = 0;
  Trouble position;
  int previous = 0;
  int c;
  while ((c = std::getc(fp)) != EOF) {
    if (c == '#') {
      while ((c = std::getc(fp)) != EOF && c != '\n') {
      }
      if (c == EOF) break;
    }
    if (c == '\n') {
      ++line;
    } else if ((c == '(' || c == ')') && previous == '\\') {
      // A bracket escaped with a backslash is part of an item, as the
      // reader takes it.
      c = 0;
    } else if (c == '(') {
      ++parens;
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
      ++braces;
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
  if (!position) {
    if (braces != 0)
      position = Total_point::brace_unclosed;
    else if (parens != 0)
      position = Total_point::parenthesis_unclosed;
  }
  if (here >= 0) fseeko(fp, here, SEEK_SET);
  if (!position) return 1;
  Report_values(*position, "\tAt %s %d \n", path ? path : "", line);
  return 0;
}

// Where the reading of a bracketed data file is: the element that receives
// the next block, the system whose components the next header names, and
// the scopes of the enclosing braces.
struct Total_system::Delivery {
  Element* current;
  Element* scope;
  std::vector<Element*> outer;
};

namespace {

bool is_bracket(int c) { return c == '(' || c == ')' || c == '{' || c == '}'; }

}  // namespace

int Total_system::Deliver_data_string(const char* path, DataFileContent kind) {
  FILE* fp = path ? std::fopen(path, "r") : nullptr;
  if (!fp) {
    // The stock file is optional.
    if (kind == SDPDATA) return 0;
    Report_fopen(Total_point::data_file_cannot_open, path, "r");
    tz::stop(3);
  }
  if (kind == SDPDATA) stock_file = path;
  if (!Check_data_file(fp, path)) {
    Report(Total_point::data_file_unbalanced);
    std::fclose(fp);
    return 0;
  }
  Delivery at{this, this, {}};
  int c = 0;
  bool pending = false;  // c holds a character not yet looked at
  for (;;) {
    if (!pending) c = std::getc(fp);
    pending = false;
    Pass_whites_and_comments(fp, c, '#');
    Trouble trouble;
    if (c == EOF) {
      if (at.outer.empty()) {
        std::fclose(fp);
        return 1;
      }
      trouble = Total_point::data_file_ends_in_braces;
    } else if (c == ')') {
      trouble = Total_point::parenthesis_out_of_place;
    } else if (c == '(') {
      trouble = Deliver_block(path, fp, c, kind, *at.current);
    } else if (c == '{' || c == '}') {
      trouble = Enter_or_leave_braces(c, at);
    } else {
      trouble = Read_block_header(fp, c, at);
      pending = true;
    }
    if (trouble) return Stop_delivery(fp, *trouble);
  }
}

Total_system::Trouble Total_system::Deliver_block(const char* path, FILE* fp, int& c, DataFileContent kind,
                                                  Element& to) {
  char* text = nullptr;
  int length = 0;
  if (!Make_data_string(path, fp, c, text, length, '(', ')', '#', '\\')) return Total_point::data_block_malformed;
  to.Set_data_string(text, length);
  delete[] text;
  if (kind == SDPDATA) to.Restore_send_port_stock();
  to.Clear_data_string();
  return {};
}

Total_system::Trouble Total_system::Enter_or_leave_braces(int c, Delivery& at) {
  if (c == '{') {
    if (!at.current) return Total_point::brace_without_element;
    at.outer.push_back(at.scope);
    at.scope = at.current;
    at.current = this;
    return {};
  }
  if (at.outer.empty()) return Total_point::brace_closes_nothing;
  at.current = at.scope;
  at.scope = at.outer.back();
  at.outer.pop_back();
  return {};
}

Total_system::Trouble Total_system::Read_block_header(FILE* fp, int& c, Delivery& at) {
  // The class word and the object name.
  char** words = nullptr;
  int got = Get_strings(fp, c, words, 2, '#', '\\');
  std::string cls = got > 0 ? words[0] : "";
  std::string name = got > 1 ? words[1] : "";
  for (int k = 0; k < 2; ++k) delete[] words[k];
  delete[] words;
  if (got < 2) return Total_point::header_short;
  if (name.empty() || is_bracket(static_cast<unsigned char>(name[0]))) return Total_point::header_without_name;
  // The number; a bracket, a brace or the end of the file in its place
  // means 0 and stays to be read (the block of a two-word header).
  int number = 0;
  Pass_whites_and_comments(fp, c, '#');
  if (c != EOF && !is_bracket(c)) {
    char* word = nullptr;
    Get_string(fp, c, word, '\\');
    if (word) std::sscanf(word, "%d", &number);
    delete[] word;
  }
  if (Compare(cls.c_str(), name.c_str(), number)) {
    at.current = at.scope = this;
    return {};
  }
  at.current = at.scope->Get_component(cls.c_str(), name.c_str(), number);
  if (!at.current) return Total_point::header_names_no_element;
  return {};
}

int Total_system::Stop_delivery(FILE* fp, Total_point trouble) {
  Report_with(trouble, [] {
    std::fflush(stderr);
    std::fputs("TROUBLE: ", stdout);
    std::fflush(stdout);
  });
  std::fclose(fp);
  return 0;
}
