/*
 * Output file ports write the packs their sender holds to a text file, one line per pack.
 * Output_data takes the receive stock's array and returns at once when no pack is newer than
 * last_data_time. Otherwise it calls Begin_output and then First_new_pack. On the first write,
 * First_new_pack has Write_hedda create the file and its header. Output_data then opens the file
 * to append, has Write_pack write each new pack, and closes through Close_port_file. Only a whole
 * write advances last_data_time and reduces the stock. Each failure sets output_failed and is
 * reported with the port's description.
 */
#include "output_f.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "report_points.h"
#include "tzcheck.h"
#include "tzreplace.h"

Output_port::Output_port() { class_name = "Output_port"; }

Output_port::Output_port(const char* name, int number) : Receive_port(name, number) { class_name = "Output_port"; }

Output_port::~Output_port() = default;

Output_file::Output_file() { class_name = "Output_file"; }

Output_file::Output_file(const char* path, int length) {
  class_name = "Output_file";
  Init(path, length);
}

Output_file::~Output_file() = default;

// A length of 0 means 128 characters; a negative one is refused before the port is named.
Boolean Output_file::Init(const char* path, int length) {
  if (length < 0) {
    Report(Output_f_point::line_length_negative);
    return NO;
  }
  if (length == 0) length = 128;
  if (Receive_port::Init(path, 0) == YES && line_length <= 0) {
    line_length = length;
    return YES;
  }
  Report(Output_f_point::named_already);
  return NO;
}

void Output_file::Cprint(FILE* f, const char* prefix) const {
  std::fprintf(f, "%sInput_file : %s<%s> %s \n", prefix ? prefix : "", Class_name(), Data_pack_type(),
               Object_name() ? Object_name() : "");
}

// The sender's description follows under the longer prefix "<prefix>  output < ". If that prefix
// cannot be allocated, the plain prefix is used instead.
void Output_file::Oprint(FILE* f, const char* prefix) const {
  Cprint(f, prefix);
  if (!sender) return;
  std::string longer;
  try {
    Memory_site site(Output_f_point::sender_prefix_memory, "char",
                     static_cast<int>(std::strlen(prefix ? prefix : "") + 11), 1, this, Memory_failure::report);
    longer = std::string(prefix ? prefix : "") + "  output < ";
  } catch (const std::bad_alloc&) {
    sender->Oprint(f, prefix);
    return;
  }
  sender->Oprint(f, longer.c_str());
}

// A null text keeps the previous comment, and a failed copy leaves no comment at all.
void Output_file::Set_comment_string(const char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text) + 1;
  try {
    Memory_site site(Output_f_point::comment_memory, "char", static_cast<int>(n), 1, nullptr, Memory_failure::report);
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), text, n);
    comment_string = std::move(copy);
  } catch (const std::bad_alloc&) {
    comment_string.reset();
  }
}

// Mode "w" truncates the file, so the header is written once, before the first packs. The result
// is 1 when the file closed whole, else 0.
int Output_file::Write_hedda() {
  const char* path = Object_name();
  FILE* fp = path ? std::fopen(path, "w") : nullptr;
  if (!fp) {
    // Saved at once, before the report calls can change errno.
    const int error = errno;
    output_failed = true;
    Report_fopen(Output_f_point::cannot_create, path, "w", tz::OpenFailureCause(path ? path : "", error));
    return 0;
  }
  errno = 0;  // what a failed write leaves, for Close_port_file
  static const char rule[] = "----------------------------------------------------------------------";
  static_assert(sizeof(rule) == 71, "the rule is 70 dashes");
  std::fprintf(fp, "# %s \n# ", path);
  std::fprintf(fp, "%s\n", rule);
  if (sender) sender->Oprint(fp, "#   ");
  std::fprintf(fp, "# %s\n", rule);
  if (comment_string) std::fprintf(fp, "# %s\n", comment_string.get());
  // Only a sender that is a Sender_port adds its own comment line.
  if (Sender_port* s = dynamic_cast<Sender_port*>(sender)) {
    std::unique_ptr<char[]> comment = s->Get_comment_string();
    if (comment) std::fprintf(fp, "# %s\n", comment.get());
  }
  std::fputs("\n", fp);
  return Close_port_file(fp, 0) ? 1 : 0;
}

void Output_file::Report_write_failure() {
  output_failed = true;
  Report_fwrite(Output_f_point::write_failed, Object_name(), tz::FailureCause(errno, ""));
}

// LONG_MIN32 in last_data_time means nothing has been written yet. For example, with times 10, 20,
// 30 and a last time of 20, upper_bound stops at index 2, so only 30 is written.
int Output_file::First_new_pack(Data_pack* const* array, int n) {
  bool first_write = last_data_time == LONG_MIN32;
  if (first_write) Write_hedda();
  // A pack stamped with the smallest time stands first if anywhere; it is
  // written once, with the first write.
  if (first_write && array[0]->Data_time() == LONG_MIN32) return 0;
  // The times strictly increase: the first newer pack is found by halving,
  // so that a sender that holds many packs costs nothing per write.
  Data_pack* const* k =
      std::upper_bound(array, array + n, last_data_time, [](Long t, const Data_pack* p) { return t < p->Data_time(); });
  return static_cast<int>(k - array);
}

bool Output_file::Close_port_file(FILE* fp, off_t start) {
  if (Close_written(fp, Object_name(), start)) return true;
  Report_write_failure();
  return false;
}

void Output_file::Output_data() {
  Data_pack* const* array = nullptr;
  int n = 0;
  Get_data_pack_array(array, n);
  // Nothing newer, for example a newest time of 30 with 30 already written: no header is written
  // and the file is not opened.
  if (n <= 0 || !array || array[n - 1]->Data_time() <= last_data_time) return;
  Begin_output();
  const int first = First_new_pack(array, n);
  off_t start = 0;  // the file's size: where this output's lines begin
  FILE* fp = Open_to_append(Object_name(), start);
  if (!fp) {
    const int error = errno;
    output_failed = true;
    Report_append_failure(tz::OpenFailureCause(Object_name() ? Object_name() : "", error));
    return;
  }
  for (int k = first; k < n; ++k) Write_pack(fp, array[k]);
  // After a failed close, last_data_time and the stock stay as they were, so the same packs are
  // offered at the next call.
  if (!Close_port_file(fp, start)) return;
  last_data_time = array[n - 1]->Data_time();
  Reduce_data_pack_stock();
}

void Output_string_file::Begin_output() {
  line.reset();
  Memory_site site(Output_f_point::line_buffer_memory, "char", line_length, 1, this);
  // At least one character, so that Write_pack can always terminate the line.
  line.reset(new char[static_cast<std::size_t>(line_length > 0 ? line_length : 1)]);
}

void Output_string_file::Write_pack(FILE* fp, Data_pack* pack) {
  // Cleared first, so a pack that writes nothing gives an empty line. The last character is then
  // forced to a terminator: with 128, at most 127 characters reach the file before the newline.
  line[0] = '\0';
  Make_string_data(line.get(), line_length, pack);
  line[line_length > 0 ? line_length - 1 : 0] = '\0';
  std::fprintf(fp, "%s\n", line.get());
}

void Output_string_file::Report_append_failure(const std::string& cause) {
  Report_fopen(Output_f_point::cannot_append, Object_name(), "a", cause);
}

// Every one of the thirteen value types is compiled here, used or not.
#define QAVLEN_FILE_PORT_TYPE(T, NAME) template class O_file<T>;
// Each value type listed by the macro gets its O_file class compiled in this unit.
QAVLEN_EACH_VALUE_TYPE(QAVLEN_FILE_PORT_TYPE)
