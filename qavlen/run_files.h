// The files of a run of a total system: which files it reads and writes,
// the checks between them before anything is written, the mark that ties
// the files one run writes together, and the terminal files written
// together at its end.
//
// A run reads the parameter and initial-state files, the send-port stock
// file when there is one, its input file ports' files and its components'
// own inputs; it writes its output file ports' files, its components' own
// outputs, the terminal-state file with the components' terminal files and
// the stock file. Before anything is written a stock file of another start
// (total 380), an output that is one of the inputs (total 415), two outputs
// that are one file (run_files 20) and files to start from that are not of
// one run (run_files 40, 50, 60) end the program. At the end the
// terminal-state file, the components' terminal files and the stock file
// are each written whole under a temporary name (tz::FileReplacement) and
// put in place together (tz::ReplacementBatch), or none of them when one
// failed.
//
// The mark: the files a run writes at its end begin and end with the
// comment line "# run <digest> at <time>", where the digest is that of
// what the run read at its start (the files above, and what its input file
// ports read, as they read it) and the time is the one it reached. Every
// reader of these files takes the line as the comment it is. At the start
// of the next run, a marked file that does not end with the mark it begins
// with is cut, one with marks elsewhere is damaged, and marked files whose
// marks differ are of different runs (a stop between the renames of the
// terminal files, another folder's file, another basin's): all refused.
// Files without a mark (written by hand, by sarnolt, by an older version)
// are read as before. The same inputs and answers give the same mark.
//
// The reports of the total system's checks keep its unit and positions
// ("E : total.cpp : 380"); the reports of this unit's own checks are
// "E : run_files.cpp : <position>". All are made about the system.
#ifndef QAVLEN_RUN_FILES_H
#define QAVLEN_RUN_FILES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "element.h"
#include "report_points.h"
#include "tzdefs.h"
#include "tzdigest.h"
#include "tzreplace.h"

class Total_system;

// The mark of a run: the digest of what it read at its start and the time
// it reached.
struct Run_mark {
  std::uint64_t run = 0;
  Time time = 0;

  // "run <sixteen hexadecimal digits> at <time>"
  std::string Text() const;
  // "# " + Text() + "\n": the first and last line of the run's files.
  std::string Line() const;
  // Whether the line (without its line end) is a mark's line; the mark.
  static bool Read(std::string_view line, Run_mark& mark);
  // Whether the text could be the beginning of a mark's line, cut short.
  static bool Begins(std::string_view text);

  bool operator==(const Run_mark& o) const { return run == o.run && time == o.time; }
  bool operator!=(const Run_mark& o) const { return !(*this == o); }
};

// The terminal files of a run, written together: each whole under a
// temporary name, checked to its close and handed to the set's batch
// (tz::ReplacementBatch), then all put in place at once by Put_in_place,
// or none of them when one failed. Each begins and ends with the run's
// mark, when it has one. The total system writes its own (Run_files) and
// hands the set to its components for theirs (Terminal_files_of).
class Terminal_files {
 public:
  // The set, its files marked with `mark` (none: "").
  explicit Terminal_files(std::string mark = std::string()) : mark_(std::move(mark)) {}
  Terminal_files(const Terminal_files&) = delete;
  Terminal_files& operator=(const Terminal_files&) = delete;

  // Opens the file to be written whole: `head` (lines that stay first),
  // then the mark. Null when it cannot be created: the cause is the file's
  // (file.Cause()), and the set puts none of its files in place.
  FILE* Open(tz::FileReplacement& file, const char* head = "");
  // Ends the file with the mark, closes it checked to its close and hands
  // it to the set; false when a write failed (the cause is the file's, and
  // the set puts none of its files in place).
  bool Close(tz::FileReplacement& file, FILE* fp);
  // Puts every file of the set in place, in the order closed, all or none;
  // false when one of them failed (nothing is put in place) or a rename
  // fails (every earlier file is left as it was; `unplaced` names the file
  // and `cause` says why).
  bool Put_in_place(std::string& unplaced, std::string& cause);
  bool Failed() const { return batch_.Failed(); }

 private:
  tz::ReplacementBatch batch_;
  std::string mark_;
};

// The set of terminal files the root of e's tree is writing while it asks
// e for its terminal state; null at any other time and without a root (an
// element on its own writes its files alone).
Terminal_files* Terminal_files_of(const Element& e);

class Run_files {
 public:
  using Own_file = Element::Own_file;

  explicit Run_files(Total_system& system) : system_(system) {}
  Run_files(const Run_files&) = delete;
  Run_files& operator=(const Run_files&) = delete;

  // ---- the checks, before anything is written ----
  // Ends the program (total 380) when the stock file read (`stock`) is not
  // of the moment the initial-state file `initial` starts from: the packs
  // of an element's send ports must end at the element's start time, and
  // the packs of an input file port must fit its file (Stock_fits_file).
  // Nothing when no stock file was read.
  void Refuse_stock_of_another_start(const char* stock, const char* initial);
  // Ends the program (total 415) when an output of the run (an output file
  // port's file, the terminal-state file `tst`, the stock file `tsd`, a
  // file of the system's or a component's own) is the same file as one of
  // its inputs (the parameter, initial-state and stock files read, an input
  // file port's file, a component's own input), naming both; then (run_files
  // 20) when two of its outputs would be written into one file.
  void Refuse_outputs_on_inputs(const char* tst, const char* tsd);
  // Reads the files the run starts from once more (the framework files
  // read and the components' own inputs; not the input file ports' files):
  // ends the program when a marked one is cut (run_files 40) or damaged
  // (50), or when the marked ones are not of one run (60), naming the files
  // and their marks; otherwise their bytes begin the run's digest, which
  // the input file ports go on feeding with what they read. From then on
  // the run's terminal files carry its mark.
  void Check_start_marks();

  // ---- the terminal files ----
  // The terminal-state file with the components' terminal files, or the
  // stock file, each alone: written whole, then put in place (see
  // Total_system).
  int Write_terminal_state(const char* path);
  int Write_send_port_stock(const char* path);
  // The terminal-state file `tst` with the components' terminal files and
  // the stock file `tsd`, all put in place together, or none when one of
  // them failed. 1 when everything was written.
  int Write_terminal_files(const char* tst, const char* tsd);
  // The set being written; null at any other time.
  Terminal_files* Writing() const { return writing_; }

  // Whether a terminal file could not be created, written or put in place.
  bool Failed() const { return failed_; }

 private:
  // The files the run reads: the framework files read, then (`with_ports`)
  // the input file ports' files, then the components' own; and those it
  // writes: the output file ports' files, `tst`, `tsd`, the components'
  // own.
  void List_files(std::vector<Own_file>& inputs, std::vector<Own_file>& outputs, const char* tst, const char* tsd,
                  bool with_ports);
  // Ends the program (run_files 20) when two of the outputs would write
  // one file (tz::SameFileWritten: also one not made yet), naming both.
  void Refuse_outputs_of_one_file(const std::vector<Own_file>& outputs);

  // What the marks of one file say, and their reports.
  struct File_marks;
  // Feeds the file whole to the digest and notes its marks.
  File_marks Read_marks(const Own_file& file);
  // Ends the program when the file's marks are not those of a file one run
  // wrote whole (cut, damaged).
  void Refuse_unsound(const Own_file& file, const File_marks& marks);
  // Ends the program when the marked files do not all carry one mark.
  void Refuse_other_runs(const std::vector<std::pair<Own_file, Run_mark>>& marked);
  // The run's mark line now; "" when the run's start was not checked.
  std::string Mark_line() const;

  // The terminal-state and stock files into the set.
  int Stage_terminal_state(Terminal_files& set, const char* path);
  int Stage_send_port_stock(Terminal_files& set, const char* path);
  // Writes the files `stage` stages into a set of their own and puts them
  // in place; its result when all went well, else 0.
  template <class Stage>
  int Write_set(Stage stage);
  // Puts the files of the set in place (a rename that fails: total 420);
  // false when nothing or not everything was.
  bool Put_in_place(Terminal_files& set);
  // Opens a framework file of the set; one that cannot be created is
  // reported at `failed`.
  FILE* Open_framework_file(Terminal_files& set, tz::FileReplacement& file, Total_point failed, const char* path,
                            const char* head = "");
  // Closes a framework file of the set; a write that failed is reported
  // at `failed`.
  bool Close_framework_file(Terminal_files& set, tz::FileReplacement& file, FILE* fp, Total_point failed);

  Total_system& system_;
  bool failed_ = false;  // the terminal-state or stock file, or a component's
  tz::Digest digest_;    // what the run read at its start
  bool marked_ = false;  // the start was checked: the terminal files carry the mark
  Terminal_files* writing_ = nullptr;
};

#endif
