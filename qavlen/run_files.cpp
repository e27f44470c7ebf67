/*
 * Stamps the files a run leaves behind with a mark of that run, and checks before a run starts
 * that its files fit together. A mark is one comment line holding a 64-bit digest value and a
 * time. Read_marks feeds each start file's kind, path and lines into digest_, Check_start_marks
 * refuses cut, damaged or mixed marks, and Mark_line then turns the digest and the current time
 * into the mark. Write_set stages terminal files through one Terminal_files, which writes that
 * mark at both ends of each file and commits the files as a batch.
 */
#include "run_files.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input_f.h"
#include "output_f.h"
#include "send.h"
#include "total.h"
#include "tzfile.h"
#include "tzlines.h"

// ---- the mark ----

namespace {

constexpr std::string_view kMarkHead = "# run ";
constexpr std::string_view kMarkAt = " at ";
// The run field is exactly 16 lowercase hex digits of 4 bits each, so it holds the full 64-bit
// value, and Text's %016 PRIx64 pads to that width.
constexpr std::size_t kDigits = 16;

bool Is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool Is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Run_mark::Text() const {
  char text[64];
  std::snprintf(text, sizeof text, "run %016" PRIx64 " at %d", run, time);
  return text;
}

std::string Run_mark::Line() const { return "# " + Text() + "\n"; }

// Accepts only the layout Text writes after "# ". At index 22 (6 for the head plus 16 digits) " at
// " must stand, and at least one character must follow it, which also makes time[0] below safe.
// Example: "# run 000000000000001f at -5" gives run 31 and time -5.
bool Run_mark::Read(std::string_view line, Run_mark& mark) {
  const std::size_t at = kMarkHead.size() + kDigits;
  if (line.size() <= at + kMarkAt.size() || line.substr(0, kMarkHead.size()) != kMarkHead ||
      line.substr(at, kMarkAt.size()) != kMarkAt)
    return false;
  std::uint64_t run = 0;
  for (char c : line.substr(kMarkHead.size(), kDigits)) {
    if (!Is_hex(c)) return false;
    run = run << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  // The time: a whole number of the system's range, nothing after it.
  const std::string time(line.substr(at + kMarkAt.size()));
  const char* digits = time.c_str() + (time[0] == '-' ? 1 : 0);
  // Checked by hand because strtoll would also take leading blanks or a plus sign, so " 5" and
  // "+5" are refused here.
  if (!Is_digit(*digits)) return false;
  char* end = nullptr;
  errno = 0;
  const long long t = std::strtoll(time.c_str(), &end, 10);
  // errno catches overflow of long long, *end catches anything after the number, and the bounds
  // refuse a value outside the 32-bit range such as "4294967296".
  if (errno != 0 || *end != '\0' || t < LONG_MIN32 || t > LONG_MAX32) return false;
  mark.run = run;
  mark.time = static_cast<Time>(t);
  return true;
}

// True when text could be the start of a mark line: each character is checked against the place it
// would hold, so "# run 00ab" fits and "# run 00AB" does not. A '-' is allowed only as the first
// character of the time.
bool Run_mark::Begins(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    bool fits;
    if (k < kMarkHead.size())
      fits = c == kMarkHead[k];
    else if (k < kMarkHead.size() + kDigits)
      fits = Is_hex(c);
    else if (k < kMarkHead.size() + kDigits + kMarkAt.size())
      fits = c == kMarkAt[k - kMarkHead.size() - kDigits];
    else
      fits = Is_digit(c) || (c == '-' && k == kMarkHead.size() + kDigits + kMarkAt.size());
    if (!fits) return false;
  }
  return true;
}

// ---- the terminal files ----

FILE* Terminal_files::Open(tz::FileReplacement& file, const char* head) {
  // On failure the batch is failed, so Commit puts none of the set in place. Otherwise the head
  // goes before the mark, so a head must consist of '#' lines for Read_marks to see the file begin
  // with its mark.
  FILE* fp = file.Open();
  if (!fp) {
    batch_.Fail();
    return nullptr;
  }
  std::fputs(head, fp);
  std::fputs(mark_.c_str(), fp);
  return fp;
}

bool Terminal_files::Close(tz::FileReplacement& file, FILE* fp) {
  // The same mark closes the file, so a file cut short lacks it and Read_marks finds it cut. When
  // mark_ is empty, nothing is written at either end.
  std::fputs(mark_.c_str(), fp);
  const bool closed = file.Close();
  batch_.Add(file);  // one that failed fails the set
  return closed;
}

bool Terminal_files::Put_in_place(std::string& unplaced, std::string& cause) {
  if (batch_.Commit()) return true;
  unplaced = batch_.Unplaced();
  cause = batch_.Cause();
  return false;
}

// Climbs the owner chain, starting at e itself, to the first Total_system and returns that
// system's set, or nullptr when there is none.
Terminal_files* Terminal_files_of(const Element& e) {
  for (const Object* o = &e; o; o = o->Owner())
    if (const Total_system* root = dynamic_cast<const Total_system*>(o)) return root->Terminal_files_written();
  return nullptr;
}

// ---- the checks, before anything is written ----

void Run_files::Refuse_stock_of_another_start(const char* stock, const char* initial) {
  if (system_.stock_file.empty()) return;
  const std::string head = std::string("The send-port stock ") + (stock ? stock : "") + " does not belong to " +
                           (initial ? initial : "") + ": ";
  auto refuse = [&](const Object& what, const std::string& why) {
    std::fflush(stdout);
    const std::string todo = " Use the stock file written with the terminal state that became " +
                             std::string(initial ? initial : "") + ", or remove " + (stock ? stock : "") + ".";
    what.Report(Total_point::stock_of_another_start, (head + why + todo).c_str());
    tz::stop(1);
  };
  // The system's own send ports: its input file ports, whose packs must fit
  // their files.
  for (Port* p : system_.send_port_array) {
    std::string why;
    Input_file* in = dynamic_cast<Input_file*>(p);
    if (in && !in->Stock_fits_file(why)) refuse(*in, why);
  }
  // An element's packs end at the time of the run's end that wrote them,
  // where the run continued from it starts.
  system_.For_each_element([&](Element* e) {
    for (int i = 0; i < e->Number_of_send_ports(); ++i) {
      const Send_port* s = dynamic_cast<const Send_port*>(e->Send_port_at(i));
      if (!s || s->Number_of_stocked_packs() == 0) continue;
      // The last stocked pack must carry the element's current time: a stock ending at 500 for an
      // element the initial state starts at 400 is refused.
      const Time last = s->Stocked_pack(s->Number_of_stocked_packs() - 1)->Data_time();
      if (last == e->Current_time()) continue;
      const std::string name =
          std::string(e->Object_name() ? e->Object_name() : "") + " " + std::to_string(e->Object_number());
      refuse(*e, "it holds " + name + " at time " + std::to_string(last) + ", " + (initial ? initial : "") +
                     " starts it at " + std::to_string(e->Current_time()) + ".");
    }
  });
}

void Run_files::List_files(std::vector<Own_file>& inputs, std::vector<Own_file>& outputs, const char* tst,
                           const char* tsd, bool with_ports) {
  // Check_start_marks reads inputs, and feeds them to the digest, in this order; both lists then
  // go to system_.Own_files.
  inputs = {{"parameter file", system_.parameter_file}, {"initial-state file", system_.initial_state_file}};
  if (!system_.stock_file.empty()) inputs.push_back({"send-port stock file", system_.stock_file});
  if (with_ports)
    for (Port* p : system_.send_port_array)
      if (dynamic_cast<Input_file*>(p)) inputs.push_back({"input file", p->Object_name() ? p->Object_name() : ""});
  outputs.clear();
  for (Port* p : system_.receive_port_array)
    if (dynamic_cast<Output_file*>(p)) outputs.push_back({"output file", p->Object_name() ? p->Object_name() : ""});
  // A null tst or tsd gives an empty path, which both refusal loops skip, and Check_start_marks
  // relies on that when it passes nullptr.
  outputs.push_back({"terminal-state file", tst ? tst : ""});
  outputs.push_back({"send-port stock file", tsd ? tsd : ""});
  system_.Own_files(inputs, outputs);
}

void Run_files::Refuse_outputs_on_inputs(const char* tst, const char* tsd) {
  std::vector<Own_file> inputs, outputs;
  List_files(inputs, outputs, tst, tsd, true);
  for (const Own_file& out : outputs)
    for (const Own_file& in : inputs) {
      // Every output is compared with every input through tz::SameFile; each clashing pair is
      // reported and then tz::stop(1) is called.
      if (out.path.empty() || in.path.empty() || !tz::SameFile(out.path.c_str(), in.path.c_str())) continue;
      const std::string message =
          "The " + out.what + " " + out.path + " is the " + in.what + " " + in.path + ": the run would overwrite it.";
      std::fflush(stdout);
      system_.Report(Total_point::output_on_input, message.c_str());
      tz::stop(1);
    }
  Refuse_outputs_of_one_file(outputs);
}

void Run_files::Refuse_outputs_of_one_file(const std::vector<Element::Own_file>& outputs) {
  // Each unordered pair of outputs is tested once, with the later one named first in the message:
  // with three outputs the pairs are (0,1), (0,2) and (1,2).
  for (std::size_t later = 1; later < outputs.size(); ++later)
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const Element::Own_file& a = outputs[earlier];
      const Element::Own_file& b = outputs[later];
      if (a.path.empty() || b.path.empty() || !tz::SameFileWritten(a.path, b.path)) continue;
      const std::string message = "The " + b.what + " " + b.path + " is the " + a.what + " " + a.path +
                                  ": the run would write both into one file.";
      std::fflush(stdout);
      system_.Report(Run_files_point::outputs_one_file, message.c_str());
      tz::stop(1);
    }
}

// ---- the marks of the start ----

struct Run_files::File_marks {
  enum class State { unmarked, sound, cut, damaged } state = State::unmarked;
  // Every mark line of the file, with its line number.
  std::vector<std::pair<std::int64_t, Run_mark>> found;
};

Run_files::File_marks Run_files::Read_marks(const Own_file& file) {
  File_marks marks;
  // The file's kind and path go into the digest before its lines, so a file that cannot be opened
  // still contributes them.
  digest_.Feed_text(file.what);
  digest_.Feed_text(file.path);
  std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(file.path.c_str(), "rb"), std::fclose);
  if (!fp) return marks;  // read by its reader, gone since: nothing to check
  // A CRLF line end is read as its LF, as the readers read it: a file
  // turned to CRLF is still the file the run read.
  tz::LineReader lines(fp.get(), tz::LineReader::kBlock,
                       tz::LineReader::kCountLines | tz::LineReader::kTellUnended | tz::LineReader::kStripCr);
  bool begins = false;        // only comment lines stand before the first mark
  bool comments_only = true;  // so far, before the first mark
  bool last_is_mark = false;  // the last line read is a mark
  bool last_ended = true;     // the last line read has its line end
  std::string first;          // the first line, when it is the only one
  std::string_view line;
  while (lines.Next(line)) {
    digest_.Feed(line.data(), line.size());
    // A line end is fed only when present, so a file whose last line lacks one gives a different
    // digest from the same file with it.
    if (lines.Ended()) digest_.Feed("\n", 1);
    if (lines.Number() == 1) first = std::string(line);
    last_ended = lines.Ended();
    Run_mark mark;
    last_is_mark = Run_mark::Read(line, mark);
    if (last_is_mark) {
      if (marks.found.empty()) begins = comments_only;
      marks.found.push_back({lines.Number(), mark});
    } else if (line.empty() || line[0] != '#') {
      comments_only = false;
    }
  }
  const auto& found = marks.found;
  if (found.empty()) {
    // Cut inside the mark of its first line.
    if (lines.Number() == 1 && !last_ended && Run_mark::Begins(first)) marks.state = File_marks::State::cut;
    return marks;
  }
  // Worked case: a comment head, mark M, data, mark M and a final line end make the file sound.
  // Without the final line end it is cut, and stopping after the data (one mark) is cut too. A
  // third mark, two different marks, or data before the first mark make it damaged.
  const bool ends = last_is_mark && found.size() == 2 && found[1].second == found[0].second;
  if (begins && ends && last_ended)
    marks.state = File_marks::State::sound;
  else if (begins && (found.size() == 1 || ends))  // cut after its first mark, or in the line end of its last
    marks.state = File_marks::State::cut;
  else
    marks.state = File_marks::State::damaged;
  return marks;
}

namespace {

// What to do about files to start from that are not of one run.
const char* const kStartFromOneRun =
    " Start from the three files one run wrote together (its terminal-state, stock and terminal discharge files "
    "as the initial-state, stock and initial discharge files), or from files without marks.";

}  // namespace

void Run_files::Refuse_unsound(const Own_file& file, const File_marks& marks) {
  std::string message = "The " + file.what + " " + file.path;
  const auto& found = marks.found;
  if (marks.state == File_marks::State::cut) {
    // found is empty only in the one-line cut case from Read_marks; otherwise the first mark names
    // the run.
    message += found.empty() ? " is cut inside the mark of its first line"
                             : " begins with the mark of " + found[0].second.Text() + " but does not end with it";
    message += ": the file is cut." + std::string(kStartFromOneRun);
    std::fflush(stdout);
    system_.Report(Run_files_point::marked_file_cut, message.c_str());
    tz::stop(1);
  }
  message += " holds marks elsewhere than at its start and end, or of two runs (";
  // At most four marks are listed, each with the line it stands on, followed by "; ..." when there
  // are more.
  for (std::size_t k = 0; k < found.size() && k < 4; ++k)
    message += (k ? "; " : "") + std::string("line ") + std::to_string(found[k].first) + ": " + found[k].second.Text();
  if (found.size() > 4) message += "; ...";
  message += "): it is not a file one run wrote whole." + std::string(kStartFromOneRun);
  std::fflush(stdout);
  system_.Report(Run_files_point::marked_file_damaged, message.c_str());
  tz::stop(1);
}

void Run_files::Refuse_other_runs(const std::vector<std::pair<Own_file, Run_mark>>& marked) {
  bool one = true;
  // An empty list counts as one run, and so does a single marked file.
  for (const auto& m : marked) one = one && m.second == marked[0].second;
  if (one) return;
  std::string message = "The ";
  for (std::size_t k = 0; k < marked.size(); ++k) {
    // Joins them as "The A, the B and the C", or "The A and the B" when there are two.
    if (k > 0) message += k + 1 == marked.size() ? " and the " : ", the ";
    message += marked[k].first.what + " " + marked[k].first.path + " (" + marked[k].second.Text() + ")";
  }
  message += " were not written by one run." + std::string(kStartFromOneRun);
  std::fflush(stdout);
  system_.Report(Run_files_point::marks_of_other_runs, message.c_str());
  tz::stop(1);
}

void Run_files::Check_start_marks() {
  std::vector<Own_file> inputs, outputs;
  // Input file ports are left out here; their reads join the digest later through Digest_reads.
  List_files(inputs, outputs, nullptr, nullptr, false);
  std::vector<std::pair<Own_file, Run_mark>> marked;
  for (const Own_file& file : inputs) {
    if (file.path.empty()) continue;
    const File_marks marks = Read_marks(file);
    if (marks.state == File_marks::State::unmarked) continue;
    if (marks.state != File_marks::State::sound) Refuse_unsound(file, marks);
    // The file's first mark stands for it, since in a sound file both marks are equal.
    marked.push_back({file, marks.found[0].second});
  }
  Refuse_other_runs(marked);
  // What the input file ports read from now on goes into the digest too.
  for (Port* p : system_.send_port_array)
    if (Input_file* in = dynamic_cast<Input_file*>(p)) in->Digest_reads(&digest_);
  marked_ = true;
}

std::string Run_files::Mark_line() const {
  // The mark pairs the digest of what the run has read with the system's current time, so runs
  // from the same files that end at different times get different marks.
  return marked_ ? Run_mark{digest_.Value(), system_.Current_time()}.Line() : std::string();
}

// ---- the terminal files ----

FILE* Run_files::Open_framework_file(Terminal_files& set, tz::FileReplacement& file, Total_point failed,
                                     const char* path, const char* head) {
  // set.Open has already failed the batch; this sets failed_ and reports the path with the file's
  // cause.
  FILE* fp = set.Open(file, head);
  if (fp) return fp;
  failed_ = true;
  std::fflush(stdout);
  system_.Report_fopen(failed, path, "w", file.Cause());
  return nullptr;
}

bool Run_files::Close_framework_file(Terminal_files& set, tz::FileReplacement& file, FILE* fp, Total_point failed) {
  if (set.Close(file, fp)) return true;
  failed_ = true;
  std::fflush(stdout);
  system_.Report_fwrite(failed, file.Path().c_str(), file.Cause());
  return false;
}

int Run_files::Stage_terminal_state(Terminal_files& set, const char* path) {
  tz::FileReplacement file(path ? path : "");
  char head[512];
  // Every head line begins with '#', which keeps begins true in Read_marks because Open writes the
  // head before the mark.
  std::snprintf(head, sizeof head, "# terminal state of %s \n# current_time = %d \n# \n",
                system_.Object_name() ? system_.Object_name() : "", system_.Current_time());
  FILE* fp = Open_framework_file(set, file, Total_point::terminal_state_cannot_create, path, head);
  if (!fp) {
    // None of the set will be put in place. The components are still asked
    // for their terminal state, so that what keeps their own files from
    // being made is reported too: they find the set failed and write none
    // of their files, and the lines that would name them go to memory.
    char* lines = nullptr;
    std::size_t size = 0;
    // open_memstream gives a stream into memory; what the components write there is freed unread.
    if (FILE* nowhere = open_memstream(&lines, &size)) {
      system_.Terminal_state(nowhere);
      std::fclose(nowhere);
    }
    std::free(lines);
    return 0;
  }
  const bool components_written = system_.Terminal_state(fp) != 0;
  if (!components_written) failed_ = true;
  // Close_framework_file is the left operand, so the file is closed and added to the batch even
  // when the components failed. The result is 1 only when both succeeded.
  return Close_framework_file(set, file, fp, Total_point::terminal_state_write_failed) && components_written ? 1 : 0;
}

int Run_files::Stage_send_port_stock(Terminal_files& set, const char* path) {
  tz::FileReplacement file(path ? path : "");
  FILE* fp = Open_framework_file(set, file, Total_point::stock_cannot_create, path);
  if (!fp) return 0;
  std::fprintf(fp, "# Send_port data of %s \n# current_time = %d \n# \n",
               system_.Object_name() ? system_.Object_name() : "", system_.Current_time());
  // The system's own send ports (its input file ports), then the
  // components in braces.
  system_.Element::Save_send_port_stock(fp);
  // Braces are written only when there are components or iterator sets, so a system with neither
  // gets none.
  if (system_.number_of_components > 0 || system_.number_of_iterator_sets > 0) {
    std::fputs("{\n", fp);
    system_.For_each_child([fp](Element* e) { e->Save_send_port_stock(fp); });
    std::fputs("}\n", fp);
  }
  return Close_framework_file(set, file, fp, Total_point::stock_write_failed) ? 1 : 0;
}

template <class Stage>
int Run_files::Write_set(Stage stage) {
  // The mark is taken once, so every file of the set carries the same one.
  Terminal_files set(Mark_line());
  writing_ = &set;
  const int written = stage(set);
  writing_ = nullptr;
  // A stage's result counts only if the whole set is put in place; otherwise the result is 0.
  return Put_in_place(set) ? written : 0;
}

int Run_files::Write_terminal_state(const char* path) {
  return Write_set([&](Terminal_files& set) { return Stage_terminal_state(set, path); });
}

int Run_files::Write_send_port_stock(const char* path) {
  return Write_set([&](Terminal_files& set) { return Stage_send_port_stock(set, path); });
}

int Run_files::Write_terminal_files(const char* tst, const char* tsd) {
  return Write_set([&](Terminal_files& set) {
    // Both stages run even when the first fails. The two files share one mark, which
    // Refuse_other_runs requires when they are read back together.
    const int state = Stage_terminal_state(set, tst);
    const int stock = Stage_send_port_stock(set, tsd);
    return state && stock ? 1 : 0;
  });
}

bool Run_files::Put_in_place(Terminal_files& set) {
  std::string unplaced, cause;
  if (set.Put_in_place(unplaced, cause)) return true;
  if (unplaced.empty()) return false;  // a file failed: reported already
  failed_ = true;
  std::fflush(stdout);
  system_.Report(Total_point::cannot_put_in_place,
                 ("Cannot put the new '" + unplaced + "' in place: " + cause + ".").c_str());
  return false;
}
