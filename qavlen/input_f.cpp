#include "input_f.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "report_points.h"
#include "tzcheck.h"
#include "tzlines.h"

Input_file::Input_file() { class_name = "Input_file"; }

Input_file::Input_file(const char* path) {
  class_name = "Input_file";
  Init(path);
}

Input_file::~Input_file() = default;

bool Input_file::Stock_fits_file(std::string&) { return true; }

Boolean Input_file::Init(const char* path) { return Init(path, 0); }

void Input_file::Cprint(FILE* f, const char* prefix) const {
  std::fprintf(f, "%sInput_file : %s<%s> %s \n", prefix ? prefix : "", Class_name(), Data_pack_type(),
               Object_name() ? Object_name() : "");
}

void Input_file::Oprint(FILE* f, const char* prefix) const { Cprint(f, prefix); }

void Input_file::Creq() {
  std::fprintf(stderr, "Cannot get data from %s \n", Object_name() ? Object_name() : "");
  asked_beyond_data = true;
  throw 99;
}

std::string Input_file::Why_no_more_data() const {
  const std::string refused = Unusable_record();
  if (!refused.empty()) return refused;
  const std::string path = Object_name() ? Object_name() : "";
  const int n = Number_of_stocked_packs();
  if (n <= 0) return path + " has no data.";
  return path + " has no data after " + std::to_string(Stocked_pack(n - 1)->Data_time()) + ".";
}

// The modification time with the platform's full resolution. Dates beyond
// the range of 64-bit nanoseconds (before 1678, after 2262) are held at its
// ends, later than Not_read: never a wrapped value.
bool Input_file::File_status(const char* path, std::int64_t& mtime, std::int64_t& size) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return false;
  constexpr std::int64_t ns = 1000000000;
  const std::int64_t sec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  if (sec >= INT64_MAX / ns)
    mtime = INT64_MAX;
  else if (sec <= INT64_MIN / ns)
    mtime = Input_file::Not_read + 1;
  else
    mtime = sec * ns + st.st_mtim.tv_nsec;
  size = static_cast<std::int64_t>(st.st_size);
  return true;
}

namespace {

// Closes the file being read, also when a stop leaves the read.
struct File_closer {
  void operator()(FILE* fp) const { std::fclose(fp); }
};

}  // namespace

void Input_file::Input_data() {
  asked_beyond_data = false;
  Set_data_pack_array();
  Reduce_data_pack_stock();

  const char* path = Object_name();
  std::int64_t mtime = 0, size = 0;
  if (!File_status(path, mtime, size)) {
    Report_read(Read_failure::no_status);
    return;
  }
  if (!Changed_since_read(mtime, size)) return;
  std::unique_ptr<FILE, File_closer> fp(std::fopen(path, "r"));
  if (!fp) {
    Report_read(Read_failure::not_opened);
    tz::stop(3);
  }
  reading_file = true;
  const bool any = Stock_file(fp.get());
  reading_file = false;
  fp.reset();
  if (!any) {
    Report_read(Read_failure::empty);
    return;
  }
  Set_data_pack_array();
  if (Number_of_data_packs() > 0) std::fprintf(stderr, "File: %s  newest data time : %d\n", path, Newest_data_time());
}

void Input_file::Report_read(Read_failure failure) const {
  switch (failure) {
    case Read_failure::no_status: Report(Input_f_point::no_status); return;
    case Read_failure::not_opened: Report_fopen(Input_f_point::cannot_open, Object_name(), "r"); return;
    case Read_failure::empty: Report(Input_f_point::file_empty); return;
  }
}

bool Input_file::Changed_since_read(std::int64_t mtime, std::int64_t size) {
  if (mtime == file_time_at_input && size == file_size_at_input) return false;
  file_time_at_input = mtime;
  file_size_at_input = size;
  return true;
}

bool Input_file::Stock_file(FILE* fp) {
  // First pass: the longest line, so that the buffer holds every line whole.
  std::int64_t total = 0;
  const std::int64_t longest = tz::LongestLine(fp, total);
  if (longest == 0) return false;
  if (longest >= INT32_MAX) {
    Memory_site site(Input_f_point::line_buffer_memory, "char", INT32_MAX, 1, this);
    Memory_site::Out_of_memory();
  }
  const int size = static_cast<int>(longest) + 1;
  std::unique_ptr<char[]> buffer;
  {
    Memory_site site(Input_f_point::line_buffer_memory, "char", size, 1, this);
    buffer.reset(new char[static_cast<std::size_t>(size)]);
  }
  std::rewind(fp);
  if (!Stock_lines(fp, buffer.get(), size, total)) file_size_at_input = Unknown_size;
  return true;
}

bool Input_file::Stock_lines(FILE* fp, char* buffer, int size, std::int64_t total) {
  // One pack per data line, over the bytes counted in the first pass. What
  // is appended meanwhile (the file may grow while it is read) waits for the
  // next read, which its new size brings, rather than being cut into pieces
  // of the longest line counted.
  //
  // A line that lacks its line end although the file goes on after it (a
  // line rewritten longer, or one being written at the moment of the count)
  // or although the count promised more (a file cut short) was changed
  // while it was read: the read stops before it, so that no piece of a line
  // becomes a pack, and the file is read again at the next call whatever
  // its status says.
  std::int64_t remaining = total;
  while (remaining > 0) {
    const std::int64_t most = std::min<std::int64_t>(size, remaining + 1);  // never past the buffer
    const std::size_t length = tz::ReadLine(fp, buffer, static_cast<std::size_t>(most));
    if (length == 0) return false;  // shorter than counted
    remaining -= static_cast<std::int64_t>(length);
    // A line without its line end must be the last of the count and of the
    // file: one more character is asked for.
    if (buffer[length - 1] != '\n' && (remaining > 0 || std::getc(fp) != EOF)) return false;
    if (char* data = tz::SeriesData(buffer)) Stock(Make_data_pack(data));
  }
  return true;
}

// Every one of the thirteen value types is compiled here, used or not.
#define QAVLEN_FILE_PORT_TYPE(T, NAME) template class I_file<T>;
QAVLEN_EACH_VALUE_TYPE(QAVLEN_FILE_PORT_TYPE)
