#include "i_file_matrix.h"

#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common.h"
#include "model_points.h"
#include "report_points.h"
#include "tzcheck.h"
#include "tzcursor.h"
#include "tzfastio.h"
#include "tzlines.h"

namespace {

// The items of the lines of a grid file: separated by blanks and tabs.
using GridItems = tz::ItemCursor<tz::Blanks::kBlanksAndTabs>;

// Why a grid value cannot be used: null when it can. A value is finite
// and not negative (rain: a no-data value such as -9999 is no rain).
const char* Unusable(double v) {
  if (!std::isfinite(v)) return tz::NumberFaultText(tz::NumberFault::kNotFinite);
  if (v < 0) return "is negative: rain cannot be below 0 (replace the no-data values)";
  return nullptr;
}

// Why the item cannot be a grid value, read exactly as the reading form of
// the value type gives it (strtod, strtof, or the clamped strtoll prefix,
// which take a '+' before a number): null when it can, with v its value.
// The item must be wholly a decimal number ("40,5", "1e", "0x10", "5m"
// are none) and its value usable.
template <class T>
const char* ItemReal(std::string_view item, T& v) {
  const tz::NumberFault f = tz::ReadWholeReal(item, v);
  if (f != tz::NumberFault::kNone && f != tz::NumberFault::kNotFinite) return tz::NumberFaultText(f);
  return Unusable(v);
}

const char* ItemValue(std::string_view item, double& v) { return ItemReal(item, v); }
const char* ItemValue(std::string_view item, float& v) { return ItemReal(item, v); }

const char* ItemInt(std::string_view item, int& v) {
  long long x = 0;
  auto r = std::from_chars(item.data(), item.data() + item.size(), x);
  if (!(r.ec == std::errc() && r.ptr == item.data() + item.size())) {
    double d = 0;
    const tz::NumberFault f = tz::ReadWholeReal(item, d);
    if (f != tz::NumberFault::kNone) return tz::NumberFaultText(f);
    const std::string text(item);
    char* end = nullptr;
    x = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) x = 0;  // "+.5", ".5": no integer prefix
  }
  if (x > INT_MAX) x = INT_MAX;
  if (x < INT_MIN) x = INT_MIN;
  v = static_cast<int>(x);
  return Unusable(v);
}

const char* ItemValue(std::string_view item, int& v) { return ItemInt(item, v); }
const char* ItemValue(std::string_view item, TzLong& v) { return ItemInt(item, v.v); }

// A value as the reports show it: as the stock file writes it ("%g"), an
// integer whole.
std::string Value_text(double v) { return tz::RealText(v); }
std::string Value_text(float v) { return tz::RealText(v); }
std::string Value_text(int v) { return std::to_string(v); }
std::string Value_text(TzLong v) { return std::to_string(v.v); }

// Whether two values are the same as the stock file writes them ("%g", six
// significant digits): the precision a grid restored from it keeps.
bool Same_as_written(double a, double b) {
  if (a == b) return true;  // most values: no text to write
  char x[32], y[32];
  const char* xe = tz::PutReal(x, a);
  const char* ye = tz::PutReal(y, b);
  return std::string_view(x, static_cast<std::size_t>(xe - x)) == std::string_view(y, static_cast<std::size_t>(ye - y));
}
bool Same_as_written(float a, float b) { return Same_as_written(static_cast<double>(a), static_cast<double>(b)); }
bool Same_as_written(int a, int b) { return a == b; }
bool Same_as_written(TzLong a, TzLong b) { return a.v == b.v; }

// The lines of a grid file: without the '\r' of a CRLF line end, counted,
// and a last line without its line end told apart.
constexpr unsigned kGridLines = tz::LineReader::kStripCr | tz::LineReader::kCountLines | tz::LineReader::kTellUnended;

// Whether a line of a grid file is a comment: its first character is '#'.
bool Is_comment(std::string_view line) { return !line.empty() && line[0] == '#'; }

// The line from its first item on; empty for a line of blanks.
std::string_view From_first_item(std::string_view line) {
  GridItems items(line);
  items.More();
  return std::string_view(items.Here(), static_cast<std::size_t>(items.End() - items.Here()));
}

struct Header {
  Long time;
  int nx, ny;
  std::int64_t line;
};

// "<path>, record of time <t>, line <n>: "
std::string Record_place(const char* path, const Header& h, std::int64_t line) {
  return std::string(path) + ", record of time " + std::to_string(h.time) + ", line " + std::to_string(line) + ": ";
}

// The warnings of one read about records of one kind (dropped for their
// time, or read before with other values): one per record, none for a
// record warned about at an earlier read (the same line and time), and
// beyond the first ten of the read one warning (at `more`) that counts
// the rest.
class Record_notes {
 public:
  Record_notes(const char* path, const Object& port, std::set<std::pair<std::int64_t, Long>>& warned,
               I_file_matrix_point point, I_file_matrix_point more, const char* counted)
      : path_(path), port_(port), warned_(warned), point_(point), more_(more), counted_(counted) {}

  // The record h: "<its place>" and `what`.
  void Note(const Header& h, const std::string& what) {
    if (!warned_.insert({h.line, h.time}).second) return;
    if (shown_ == kShown) {
      ++beyond_;
      last_ = h.line;
      return;
    }
    ++shown_;
    const std::string text = Record_place(path_, h, h.line) + what;
    std::fflush(stdout);
    port_.Warn(point_, text.c_str());
  }

  // At the end of the read: the warning that counts the records beyond
  // the first ten, "<path>: <n> more records <counted>, the last on line
  // <line>."
  void Count_the_rest() const {
    if (beyond_ == 0) return;
    const std::string what = std::string(path_) + ": " + std::to_string(beyond_) + " more records " + counted_ +
                             ", the last on line " + std::to_string(last_) + ".";
    std::fflush(stdout);
    port_.Warn(more_, what.c_str());
  }

 private:
  static constexpr int kShown = 10;
  const char* path_;
  const Object& port_;
  std::set<std::pair<std::int64_t, Long>>& warned_;
  I_file_matrix_point point_, more_;
  const char* counted_;
  int shown_ = 0;
  std::int64_t beyond_ = 0;
  std::int64_t last_ = 0;  // the line of the last record counted in beyond_
};

// How the reading of a record ended.
enum class Read {
  record,  // the record is whole and sound
  end,     // the file ends before another record
  cut,     // the file ends inside the record: reported, the reading stops
  refused  // the record cannot be used: reported, the reading stops
};

// Reads the records of a grid file one by one and reports the record that
// ends the reading early: one cut short by the end of the file (a warning:
// a feed may still be writing it) or one that cannot be used (an error).
// The reports name the file, the record's time and the line; a reader that
// is not to report (a look at the file beside its read) only stops there.
template <class E>
class Record_reader {
 public:
  // With `report` false a record that cannot be used is not reported; its
  // report is kept in `refused` when one is given.
  Record_reader(const char* path, const Object& port, tz::LineReader& lines, bool report = true,
                std::string* refused = nullptr)
      : path_(path), port_(port), lines_(lines), report_(report), refused_(refused) {}

  // The header of the next record, comment and blank lines before it
  // skipped: "<time> <nx> <ny>", three whole integers of 32 bits, the grid
  // size above 0 and that of the first record.
  Read Next_header(Header& h) {
    std::string_view text;
    do {
      if (!lines_.Next(text)) return Read::end;
    } while (Is_comment(text) || (text = From_first_item(text)).empty());
    const std::int64_t line = lines_.Number();
    if (!lines_.Ended()) return Cut(Untimed_place(line) + "the header has no line end yet.");
    // A NUL ends what is read of a line as a text: what follows it is more.
    const std::string_view head = text.substr(0, text.find('\0'));
    GridItems items(head);
    Long number[3] = {0, 0, 0};
    for (Long& x : number) {
      std::string_view item;
      if (!items.Next(item)) return Refuse(Untimed_place(line) + "not a record header \"<time> <nx> <ny>\".");
      const tz::NumberFault f = tz::ReadWholeInteger(item, x);
      if (f == tz::NumberFault::kNone) continue;
      // A line that does not begin with a number of any kind is no header.
      if (&x == number && f == tz::NumberFault::kNotNumber)
        return Refuse(Untimed_place(line) + "not a record header \"<time> <nx> <ny>\".");
      return Refuse(Untimed_place(line) + "the header item '" + std::string(item) + "' " + tz::NumberFaultText(f) +
                    ".");
    }
    h = Header{number[0], number[1], number[2], line};
    if (!(h.nx > 0 && h.ny > 0)) return Refuse(Place(h, line) + "the grid size must be above 0.");
    if (items.More() || head.size() != text.size())
      return Refuse(Place(h, line) + "the header holds more than the time and the grid size.");
    if (!any_) {
      nx_ = h.nx;
      ny_ = h.ny;
    } else if (h.nx != nx_ || h.ny != ny_) {
      return Refuse(Place(h, line) + "a grid of " + Size(h.nx, h.ny) + " cells where the first record has " +
                    Size(nx_, ny_) + ".");
    }
    any_ = true;
    previous_ = h.time;
    return Read::record;
  }

  // The record's ny data lines, comment lines between them skipped; their
  // values are appended to `values` as they come, the first data line (the
  // row of the largest y index) first.
  Read Rows(const Header& h, std::vector<E>& values) {
    std::string_view text;
    for (int row = 0; row < h.ny; ++row) {
      bool got;
      do {
        got = lines_.Next(text);
      } while (got && Is_comment(text));
      if (!got)
        return Cut(Place(h, h.line) + "the file ends after " + std::to_string(row) + " of its " + std::to_string(h.ny) +
                   " rows.");
      if (!lines_.Ended()) return Cut(Place(h, lines_.Number()) + "the row has no line end yet.");
      int count = 0;
      GridItems items(text);
      for (std::string_view item; items.Next(item); ++count) {
        if (count >= h.nx) return Refuse(Place(h, lines_.Number()) + "more than " + std::to_string(h.nx) + " values.");
        E v{};
        if (const char* why = ItemValue(item, v))
          return Refuse(Place(h, lines_.Number()) + "'" + std::string(item) + "' " + why + ".");
        values.push_back(v);
      }
      if (count < h.nx)
        return Refuse(Place(h, lines_.Number()) + std::to_string(count) + " values where the grid has " +
                      std::to_string(h.nx) + ".");
    }
    return Read::record;
  }

 private:
  // "<path>, record of time <t>, line <n>: "
  std::string Place(const Header& h, std::int64_t line) const { return Record_place(path_, h, line); }
  // Where the time of the record is not known yet: "<path>, record after
  // time <t>, line <n>: ", or "<path>, first record, line <n>: ".
  std::string Untimed_place(std::int64_t line) const {
    return std::string(path_) + (any_ ? ", record after time " + std::to_string(previous_) : ", first record") +
           ", line " + std::to_string(line) + ": ";
  }
  static std::string Size(int nx, int ny) { return std::to_string(nx) + " x " + std::to_string(ny); }

  Read Cut(const std::string& what) const {
    if (report_) {
      std::fflush(stdout);
      port_.Warn(I_file_matrix_point::record_unfinished, what.c_str());
    }
    return Read::cut;
  }
  Read Refuse(const std::string& what) const {
    if (report_) {
      std::fflush(stdout);
      port_.Report(I_file_matrix_point::record_unusable, what.c_str());
    }
    if (refused_) *refused_ = what;
    return Read::refused;
  }

  const char* path_;
  const Object& port_;
  tz::LineReader& lines_;
  bool report_;
  std::string* refused_;
  bool any_ = false;     // a header has been read
  Long previous_ = 0;    // the time of the last header read
  int nx_ = 0, ny_ = 0;  // the grid size of the first record
};

// The records of the file in the order the port takes them, up to the
// first one that ends the reading early: `take(h, values)` gets each record
// whose time is greater than that of the record taken before it, and
// returns false to end the walk there; another one is dropped, and
// `dropped(h, before)` told, unless it repeats the record before whole.
template <class E, class Take, class Dropped>
Read Walk_records(Record_reader<E>& reader, Take take, Dropped dropped) {
  // The values of the record being read, row by row as they come (storage
  // grows with the rows the file holds, never ahead of them with the size
  // a header claims), and those of the last record taken. Kept from record
  // to record.
  std::vector<E> values, last;
  Header before{};
  bool anyBefore = false;
  for (;;) {
    Header h;
    Read r = reader.Next_header(h);
    if (r != Read::record) return r;
    values.clear();
    r = reader.Rows(h, values);
    if (r != Read::record) return r;
    if (anyBefore && h.time <= before.time) {
      if (!(h.time == before.time && values == last)) dropped(h, before);
      continue;
    }
    before = h;
    anyBefore = true;
    if (!take(h, values)) return Read::end;
    std::swap(values, last);
  }
}

// The first cell (x cell i, y row j) where the record's values differ from
// `grid`, the values compared by `same`; false when none does.
template <class T, class E, class Same>
bool First_difference(const T& grid, const std::vector<E>& values, const Header& h, Same same, unsigned& i,
                      unsigned& j) {
  if (grid.GetRows() != static_cast<unsigned>(h.nx) || grid.GetCols() != static_cast<unsigned>(h.ny)) {
    i = j = 0;
    return true;
  }
  const E* v = values.data();
  for (int row = 0; row < h.ny; ++row) {
    // The first data line is the row of the largest y index.
    const unsigned col = static_cast<unsigned>(h.ny - 1 - row);
    for (unsigned x = 0; x < static_cast<unsigned>(h.nx); ++x, ++v) {
      if (same(*v, grid.Elem(x, col))) continue;
      i = x;
      j = col;
      return true;
    }
  }
  return false;
}

// The same, compared exactly or (`written`) as the stock file writes them.
template <class T, class E>
bool First_difference(const T& grid, const std::vector<E>& values, const Header& h, bool written, unsigned& i,
                      unsigned& j) {
  if (written)
    return First_difference(
        grid, values, h, [](E a, E b) { return Same_as_written(a, b); }, i, j);
  return First_difference(
      grid, values, h, [](E a, E b) { return a == b; }, i, j);
}

// "at x cell <i>, y row <j>"
std::string Cell(unsigned i, unsigned j) { return "at x cell " + std::to_string(i) + ", y row " + std::to_string(j); }

// The value of x cell i, y row j of a record, its values as Rows gives
// them.
template <class E>
E Record_value(const std::vector<E>& values, const Header& h, unsigned i, unsigned j) {
  return values[static_cast<std::size_t>(h.ny - 1 - static_cast<int>(j)) * static_cast<std::size_t>(h.nx) + i];
}

// Stocks the records of the file that are newer than the newest pack held,
// up to the first record that ends the reading early. Records not newer
// are checked like the others but not stocked: one at the time of a pack
// held with other values than the pack's is noted in `changed` (compared
// as the stock file writes them up to `restored_until`, the time of the
// last pack restored from it, exactly after it). A record whose time is not
// greater than that of the last record in order before it is dropped, and
// noted in `dropped`, unless it repeats that record whole.
template <class T>
Read Stock_records(I_file_matrix<T>& port, tz::LineReader& lines, Record_notes& dropped, Record_notes& changed,
                   const std::optional<Long>& restored_until, std::string& refused) {
  using E = std::remove_reference_t<decltype(std::declval<T&>().Elem(0, 0))>;
  Record_reader<E> reader(port.Object_name(), port, lines, true, &refused);
  const int held = port.Number_of_stocked_packs();
  int k = 0;  // the first pack held that is not older than the record
  Long newest = port.Newest_data_time();
  bool anyNewest = port.Number_of_data_packs() > 0;
  T grid;
  auto take = [&](const Header& h, const std::vector<E>& values) {
    if (anyNewest && h.time <= newest) {
      while (k < held && port.Stocked_pack(k)->Data_time() < h.time) ++k;
      unsigned i = 0, j = 0;
      const bool written = restored_until && h.time <= *restored_until;
      if (k < held && port.Stocked_pack(k)->Data_time() == h.time &&
          First_difference(Data<T>::Of(port.Stocked_pack(k))->Value(), values, h, written, i, j))
        changed.Note(h, "the file now gives other values than were read for this time (" + Cell(i, j) + ": " +
                            Value_text(Record_value(values, h, i, j)) +
                            ", read before: " + Value_text(Data<T>::Of(port.Stocked_pack(k))->Value().Elem(i, j)) +
                            "): the values read before are used.");
      return true;
    }
    grid.Resize(static_cast<unsigned>(h.nx), static_cast<unsigned>(h.ny), E(0));
    std::size_t v = 0;
    for (int row = 0; row < h.ny; ++row) {
      const unsigned col = static_cast<unsigned>(h.ny - 1 - row);
      for (unsigned i = 0; i < static_cast<unsigned>(h.nx); ++i) grid.Elem(i, col) = values[v++];
    }
    Data<T>* pack;
    {
      Memory_site site(P_tmp_point::read_pack_memory, "Data", 0, 1, &port);
      pack = new Data<T>();
    }
    pack->Set_data(h.time, grid);
    port.Stock(pack);
    newest = h.time;
    anyNewest = true;
    return true;
  };
  auto drop = [&dropped](const Header& h, const Header& earlier) {
    dropped.Note(h, "an earlier record (line " + std::to_string(earlier.line) + ") has " +
                        (h.time == earlier.time ? std::string("the same time and other values")
                                                : "the later time " + std::to_string(earlier.time)) +
                        ": this record is dropped.");
  };
  return Walk_records(reader, take, drop);
}

}  // namespace

template <class T>
void I_file_matrix<T>::Report_read(Read_failure failure) const {
  std::fflush(stdout);
  switch (failure) {
    case Read_failure::no_status: this->Report(I_file_matrix_point::no_status); return;
    case Read_failure::not_opened:
      this->Report_fopen(I_file_matrix_point::cannot_open, this->Object_name(), "r");
      return;
    case Read_failure::empty: this->Report(I_file_matrix_point::file_empty); return;
  }
}

template <class T>
bool I_file_matrix<T>::Stock_file(FILE* fp) {
  std::unique_ptr<tz::LineReader> lines;
  {
    Memory_site site(I_file_matrix_point::read_memory, "char", 0, 1, this);
    lines.reset(new tz::LineReader(fp, tz::LineReader::kBlock, kGridLines));
  }
  if (lines->AtEnd()) return false;
  Record_notes dropped(this->Object_name(), *this, dropped_warned, I_file_matrix_point::record_out_of_order,
                       I_file_matrix_point::more_out_of_order, "are dropped for their time");
  Record_notes changed(this->Object_name(), *this, changed_warned, I_file_matrix_point::record_changed,
                       I_file_matrix_point::more_changed, "read before have other values now");
  refused_record.clear();
  Stock_records(*this, *lines, dropped, changed, restored_until, refused_record);
  dropped.Count_the_rest();
  changed.Count_the_rest();
  return true;
}

template <class T>
bool I_file_matrix<T>::Restore_pack(Whole_items& items) {
  if (!I_file<T>::Restore_pack(items)) return false;
  const int n = this->Number_of_stocked_packs();
  if (n > 0) restored_until = this->Stocked_pack(n - 1)->Data_time();
  return true;
}

template <class T>
bool I_file_matrix<T>::Restored_value_fits(const Data<T>& pack, Whole_items& items, int first) {
  // The items of a grid pack: its time, rows and columns, then the
  // elements column by column.
  const T& grid = pack.Value();
  for (unsigned c = 0; c < grid.GetCols(); ++c)
    for (unsigned r = 0; r < grid.GetRows(); ++r)
      if (const char* why = Unusable(grid.Elem(r, c)))
        return items.Refuse(first + 3 + static_cast<int>(c * grid.GetRows() + r), why);
  return true;
}

template <class T>
bool I_file_matrix<T>::Stock_fits_file(std::string& why) {
  using E = std::remove_reference_t<decltype(std::declval<T&>().Elem(0, 0))>;
  const int n = this->Number_of_stocked_packs();
  if (n == 0) return true;
  const char* path = this->Object_name();
  // A file that cannot be read, or whose records cannot be used, is
  // reported by its read.
  std::unique_ptr<FILE, int (*)(FILE*)> fp(path ? std::fopen(path, "r") : nullptr, &std::fclose);
  if (!fp) return true;
  tz::LineReader lines(fp.get(), tz::LineReader::kBlock, kGridLines);
  Record_reader<E> reader(path, *this, lines, false);
  bool fits = true;
  bool first = true;
  int k = 0;  // the first grid held that is not older than the record
  auto take = [&](const Header& h, const std::vector<E>& values) {
    // The grids must have the size of the file's first record.
    for (int m = 0; first && m < n; ++m) {
      const T& grid = Data<T>::Of(this->Stocked_pack(m))->Value();
      if (grid.GetRows() == static_cast<unsigned>(h.nx) && grid.GetCols() == static_cast<unsigned>(h.ny)) continue;
      why = "it holds grids of " + std::to_string(grid.GetRows()) + " x " + std::to_string(grid.GetCols()) +
            " cells for " + path + ", whose first record has " + std::to_string(h.nx) + " x " + std::to_string(h.ny) +
            ".";
      return fits = false;
    }
    first = false;
    // Where the file holds a record at the time of a grid, the grid must
    // be that record as the stock file writes it.
    while (k < n && this->Stocked_pack(k)->Data_time() < h.time) ++k;
    if (k == n) return false;
    unsigned i = 0, j = 0;
    const T& grid = Data<T>::Of(this->Stocked_pack(k))->Value();
    if (this->Stocked_pack(k)->Data_time() != h.time || !First_difference(grid, values, h, true, i, j)) return true;
    why = "its rain of time " + std::to_string(h.time) + " is not the record of " + path + " at that time (line " +
          std::to_string(h.line) + ", " + Cell(i, j) + ": " + Value_text(grid.Elem(i, j)) + " in the stock, " +
          Value_text(Record_value(values, h, i, j)) +
          " in the file): the file was changed after the stock was written, and without the stock the run takes "
          "the file's rain.";
    return fits = false;
  };
  Walk_records(reader, take, [](const Header&, const Header&) {});
  return fits;
}

template class I_file_matrix<TzMatrix<double>>;
template class I_file_matrix<TzMatrix<float>>;
template class I_file_matrix<TzMatrix<int>>;
template class I_file_matrix<TzMatrix<TzLong>>;
