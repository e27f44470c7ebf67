// The files of a run of a total system: which files it reads and writes,
// the checks between them before anything is written, and the terminal
// files written together at its end.
//
// A run reads the parameter and initial-state files, the send-port stock
// file when there is one, its input file ports' files and its components'
// own inputs; it writes its output file ports' files, its components' own
// outputs, the terminal-state file with the components' terminal files and
// the stock file. Before anything is written a stock file of another start
// (total 380) and an output that is one of the inputs (total 415) end the
// program. At the end the terminal-state file, the components' terminal
// files and the stock file are each written whole under a temporary name
// (tz::FileReplacement) and put in place together (tz::ReplacementBatch),
// or none of them when one failed.
//
// The reports keep the total system's unit and positions ("E : total.cpp
// : 380"): they are the total system's, made about it.
#ifndef QAVLEN_RUN_FILES_H
#define QAVLEN_RUN_FILES_H

#include <cstdio>
#include <string>
#include <vector>

#include "element.h"
#include "report_points.h"

class Total_system;

namespace tz {
class FileReplacement;
class ReplacementBatch;
}  // namespace tz

class Run_files {
 public:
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

  // Whether a terminal file could not be created, written or put in place.
  bool Failed() const { return failed_; }

 private:
  // Ends the program (run_files 20) when two of the outputs would write
  // one file (tz::SameFileWritten: also one not made yet), naming both.
  void Refuse_outputs_of_one_file(const std::vector<Element::Own_file>& outputs);
  // The terminal-state and stock files into the replacement batch alive.
  int Stage_terminal_state(const char* path);
  int Stage_send_port_stock(const char* path);
  // Puts the files of the batch in place (a rename that fails: total 420);
  // false when nothing or not everything was.
  bool Put_in_place(tz::ReplacementBatch& batch);
  // Opens a framework file to be written whole; one that cannot be created
  // is reported at `failed`.
  FILE* Open_framework_file(tz::FileReplacement& file, Total_point failed, const char* path);
  // Closes a framework file written whole; a write that failed is reported
  // at `failed`.
  bool Close_framework_file(tz::FileReplacement& file, Total_point failed);

  Total_system& system_;
  bool failed_ = false;  // the terminal-state or stock file, or a component's
};

#endif
