#include "run_files.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "input_f.h"
#include "output_f.h"
#include "send.h"
#include "total.h"
#include "tzfile.h"
#include "tzreplace.h"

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
      const Time last = s->Stocked_pack(s->Number_of_stocked_packs() - 1)->Data_time();
      if (last == e->Current_time()) continue;
      const std::string name =
          std::string(e->Object_name() ? e->Object_name() : "") + " " + std::to_string(e->Object_number());
      refuse(*e, "it holds " + name + " at time " + std::to_string(last) + ", " + (initial ? initial : "") +
                     " starts it at " + std::to_string(e->Current_time()) + ".");
    }
  });
}

void Run_files::Refuse_outputs_on_inputs(const char* tst, const char* tsd) {
  using Own_file = Element::Own_file;
  std::vector<Own_file> inputs{{"parameter file", system_.parameter_file},
                               {"initial-state file", system_.initial_state_file}};
  if (!system_.stock_file.empty()) inputs.push_back({"send-port stock file", system_.stock_file});
  for (Port* p : system_.send_port_array)
    if (dynamic_cast<Input_file*>(p)) inputs.push_back({"input file", p->Object_name() ? p->Object_name() : ""});
  std::vector<Own_file> outputs;
  for (Port* p : system_.receive_port_array)
    if (dynamic_cast<Output_file*>(p)) outputs.push_back({"output file", p->Object_name() ? p->Object_name() : ""});
  outputs.push_back({"terminal-state file", tst ? tst : ""});
  outputs.push_back({"send-port stock file", tsd ? tsd : ""});
  system_.Own_files(inputs, outputs);
  for (const Own_file& out : outputs)
    for (const Own_file& in : inputs) {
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

// ---- the terminal files ----

FILE* Run_files::Open_framework_file(tz::FileReplacement& file, Total_point failed, const char* path) {
  FILE* fp = file.Open();
  if (fp) return fp;
  failed_ = true;
  std::fflush(stdout);
  system_.Report_fopen(failed, path, "w", file.Cause());
  return nullptr;
}

bool Run_files::Close_framework_file(tz::FileReplacement& file, Total_point failed) {
  if (file.Close() && file.Commit()) return true;
  failed_ = true;
  std::fflush(stdout);
  system_.Report_fwrite(failed, file.Path().c_str(), file.Cause());
  return false;
}

int Run_files::Stage_terminal_state(const char* path) {
  tz::FileReplacement file(path ? path : "");
  FILE* fp = Open_framework_file(file, Total_point::terminal_state_cannot_create, path);
  if (!fp) {
    // The components still report on their own terminal files (the lines
    // that would name them go nowhere); none replaces its earlier file.
    if (FILE* scratch = std::tmpfile()) {
      system_.Terminal_state(scratch);
      std::fclose(scratch);
    }
    return 0;
  }
  std::fprintf(fp, "# terminal state of %s \n# current_time = %d \n# \n",
               system_.Object_name() ? system_.Object_name() : "", system_.Current_time());
  const bool components_written = system_.Terminal_state(fp) != 0;
  if (!components_written) failed_ = true;
  return Close_framework_file(file, Total_point::terminal_state_write_failed) && components_written ? 1 : 0;
}

int Run_files::Write_terminal_state(const char* path) {
  tz::ReplacementBatch batch;
  const int written = Stage_terminal_state(path);
  return Put_in_place(batch) ? written : 0;
}

int Run_files::Stage_send_port_stock(const char* path) {
  tz::FileReplacement file(path ? path : "");
  FILE* fp = Open_framework_file(file, Total_point::stock_cannot_create, path);
  if (!fp) return 0;
  std::fprintf(fp, "# Send_port data of %s \n# current_time = %d \n# \n",
               system_.Object_name() ? system_.Object_name() : "", system_.Current_time());
  // The system's own send ports (its input file ports), then the
  // components in braces.
  system_.Element::Save_send_port_stock(fp);
  if (system_.number_of_components > 0 || system_.number_of_iterator_sets > 0) {
    std::fputs("{\n", fp);
    system_.For_each_child([fp](Element* e) { e->Save_send_port_stock(fp); });
    std::fputs("}\n", fp);
  }
  return Close_framework_file(file, Total_point::stock_write_failed) ? 1 : 0;
}

int Run_files::Write_send_port_stock(const char* path) {
  tz::ReplacementBatch batch;
  const int written = Stage_send_port_stock(path);
  return Put_in_place(batch) ? written : 0;
}

int Run_files::Write_terminal_files(const char* tst, const char* tsd) {
  tz::ReplacementBatch batch;
  const int state = Stage_terminal_state(tst);
  const int stock = Stage_send_port_stock(tsd);
  return Put_in_place(batch) && state && stock ? 1 : 0;
}

bool Run_files::Put_in_place(tz::ReplacementBatch& batch) {
  if (batch.Failed()) {
    batch.Commit();  // removes the temporary files
    return false;
  }
  std::string unplaced;
  if (batch.Commit(&unplaced)) return true;
  failed_ = true;
  std::fflush(stdout);
  // The rename's cause lies in the folder of the name, unless the name has
  // become a folder itself.
  const int error = batch.Error();
  const std::string cause =
      tz::FailureCause(error, error == EISDIR ? std::string() : tz::SplitName(tz::LinkEnd(unplaced)).folder);
  system_.Report(Total_point::cannot_put_in_place,
                 ("Cannot put the new '" + unplaced + "' in place: " + cause + ".").c_str());
  return false;
}
