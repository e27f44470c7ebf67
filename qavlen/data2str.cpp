/*
 * Writes scalar port values and text in two forms: a bracketed data form and a bare output form.
 * It reads them back from item lists, which are runs of NUL-terminated items ended by an empty
 * item. The cursor readers take one item per call through Take_item. They leave the target as it
 * was when the list is at its end or the item does not start with a number. Whole_items reads the
 * same lists strictly: it keeps an index and a count of the items, and it stops at the first
 * fault, which it records with that item's index. Make_item_list turns one input line into such a
 * list.
 */
#include "data2str.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tzfastio.h"

// The empty end item is never passed, so calls at the end keep giving null. Example: for
// "12\0ab\0\0", the first call gives "12" and moves to "ab"; the second gives "ab" and stops on
// the empty item; the third gives null.
const char* Take_item(char*& cursor) {
  if (!cursor || *cursor == '\0') return nullptr;
  const char* item = cursor;
  cursor += std::strlen(cursor) + 1;
  return item;
}

namespace {

// strtol-like parse of a 32-bit integer; out-of-range values are held at
// the nearest end of the range.
bool parse_int(const char* item, int& x) {
  char* end;
  errno = 0;
  long long v = std::strtoll(item, &end, 10);
  // No digits at the start ("abc") leaves x as it was and gives false. Trailing text is ignored:
  // "5m" gives 5.
  if (end == item) return false;
  // strtoll reads into long long, so "3000000000" becomes 2147483647 here instead of wrapping.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  x = static_cast<int>(v);
  return true;
}

}  // namespace

void data2file(double x, FILE* f) { std::fprintf(f, "(%g)\n", x); }
void data2file(float x, FILE* f) { std::fprintf(f, "(%g)\n", static_cast<double>(x)); }
void data2file(int x, FILE* f) { std::fprintf(f, "(%d)\n", x); }
void data2file(TzLong x, FILE* f) { std::fprintf(f, "(%d)\n", x.v); }
// The empty text would give an empty item, which a reader cannot tell from
// the end of the list: it is written as a line end between the brackets.
void data2file(const QavlenString& x, FILE* f) {
  if (x.c_str()[0] == '\0')
    std::fputs("(\n)\n", f);
  else
    std::fprintf(f, "(%s)\n", x.c_str());
}

void data2ofile(double x, FILE* f) { std::fprintf(f, "%g", x); }
void data2ofile(float x, FILE* f) { std::fprintf(f, "%g", static_cast<double>(x)); }
void data2ofile(int x, FILE* f) { std::fprintf(f, "%d", x); }
void data2ofile(TzLong x, FILE* f) { std::fprintf(f, "%d", x.v); }
void data2ofile(const QavlenString& x, FILE* f) { std::fprintf(f, "\"%s\"", x.c_str()); }

namespace {

// A real item by the C conversion of its type; x stays as it was when the
// item is missing or does not start with a number.
template <class T, class Convert>
void Read_real(char*& cursor, T& x, Convert convert) {
  const char* item = Take_item(cursor);
  if (!item) return;
  char* end;
  const T v = convert(item, &end);
  // end moves only when some text was converted: "1.5x" gives 1.5, and "x" leaves x unchanged.
  if (end != item) x = v;
}

}  // namespace

void dstr2data(char*& cursor, double& x) {
  Read_real(cursor, x, [](const char* s, char** end) { return std::strtod(s, end); });
}

void dstr2data(char*& cursor, float& x) {
  Read_real(cursor, x, [](const char* s, char** end) { return std::strtof(s, end); });
}

// False both at the end of the list, where the cursor stays, and for an item without a number,
// which is still passed.
bool Read_item(char*& cursor, int& x) {
  const char* item = Take_item(cursor);
  return item && parse_int(item, x);
}

// The success flag is dropped, so this reader keeps the old value silently.
void dstr2data(char*& cursor, int& x) { Read_item(cursor, x); }

void dstr2data(char*& cursor, TzLong& x) {
  const char* item = Take_item(cursor);
  if (item) parse_int(item, x.v);
}

void dstr2data(char*& cursor, QavlenString& x) {
  const char* item = Take_item(cursor);
  if (!item) return;
  // An item of line ends only is the data form of the empty text.
  x = item[std::strspn(item, "\r\n")] == '\0' ? "" : item;
}

// The items are counted once, up to the first empty item; a null list counts 0. Take compares
// against this count, so the empty end item is never consumed.
Whole_items::Whole_items(char* list) : list_(list), cursor_(list) {
  for (const char* p = list; p && *p != '\0'; p += std::strlen(p) + 1) ++count_;
}

const char* Whole_items::Item(int k) const {
  const char* p = list_;
  // The walk starts from the list's start each time and stops at the empty item, so a k past the
  // count gives the empty text.
  for (int i = 0; i < k && *p != '\0'; ++i) p += std::strlen(p) + 1;
  return p;
}

// Only the first fault is kept; later calls return false without overwriting it. The constant
// false lets callers return this call directly.
bool Whole_items::Fail(int k, const std::string& what, bool ended) {
  if (failed_) return false;
  failed_ = true;
  ended_ = ended;
  fault_item_ = k;
  fault_ = what;
  return false;
}

// For item k "5m" and what "is not a number", the text is "'5m' is not a number".
bool Whole_items::Refuse(int k, const std::string& what) { return Fail(k, "'" + std::string(Item(k)) + "' " + what); }

const char* Whole_items::Take() {
  if (failed_) return nullptr;
  // At the end item the index is not advanced, and the fault marks the list as ended.
  if (index_ == count_) {
    Fail(index_, "the block ends here", true);
    return nullptr;
  }
  const char* item = cursor_;
  cursor_ += std::strlen(cursor_) + 1;
  ++index_;
  return item;
}

bool Whole_items::Read(int& x) {
  const char* item = Take();
  if (!item) return false;
  Long v = 0;
  const tz::NumberFault f = tz::ReadWholeInteger(item, v);
  // index_ - 1 is the item just taken, since Take has already advanced.
  if (f != tz::NumberFault::kNone) return Refuse(index_ - 1, tz::NumberFaultText(f));
  x = v;
  return true;
}

bool Whole_items::Read(TzLong& x) { return Read(x.v); }

namespace {

template <class T>
bool Read_finite(Whole_items& items, const char* item, int k, T& x) {
  T v = 0;
  const tz::NumberFault f = tz::ReadWholeReal(item, v);
  if (f != tz::NumberFault::kNone) return items.Refuse(k, tz::NumberFaultText(f));
  x = v;
  return true;
}

}  // namespace

bool Whole_items::Read(double& x) {
  const char* item = Take();
  return item && Read_finite(*this, item, index_ - 1, x);
}

bool Whole_items::Read(float& x) {
  const char* item = Take();
  return item && Read_finite(*this, item, index_ - 1, x);
}

bool Whole_items::Read(QavlenString& x) {
  const char* item = Take();
  if (!item) return false;
  // Line ends only give the empty text, matching the "(\n)\n" that data2file writes for it.
  x = item[std::strspn(item, "\r\n")] == '\0' ? "" : item;
  return true;
}

bool Whole_items::Read_count(int& n, int each) {
  int v = 0;
  if (!Read(v)) return false;
  if (v < 0) return Fail(index_ - 1, "the count " + std::to_string(v) + " is negative");
  // The product is formed in long long, so a huge count cannot overflow. Example: count 2, each 2
  // and 3 items left gives 4 > 3, which is refused as ended.
  if (static_cast<long long>(v) * each > Left())
    return Fail(
        index_ - 1,
        "the count " + std::to_string(v) + " is more than the " + std::to_string(Left()) + " items after it hold",
        true);
  n = v;
  return true;
}

bool Whole_items::Read_size(int& rows, int& cols) {
  int r = 0, c = 0;
  if (!Read(r) || !Read(c)) return false;
  const std::string size = "the matrix of " + std::to_string(r) + " x " + std::to_string(c) + " elements";
  // index_ - 2 is the rows item, the first of the pair.
  if (r <= 0 || c <= 0) return Fail(index_ - 2, size + ": its rows and columns must be above 0");
  if (static_cast<long long>(r) * c > Left())
    return Fail(index_ - 2, size + " is more than the " + std::to_string(Left()) + " items after it hold", true);
  rows = r;
  cols = c;
  return true;
}

std::vector<char> Make_item_list(const char* line) {
  std::vector<char> items;
  if (!line) line = "";
  items.reserve(std::strlen(line) + 3);  // the most a line can give
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\n' || *p == '\0') break;
    // A quote opens an item that runs to the same quote or the line end. Two quotes with nothing
    // between give an empty item.
    if (*p == '\'' || *p == '"') {
      char quote = *p++;
      while (*p != quote && *p != '\n' && *p != '\0') items.push_back(*p++);
      if (*p == quote) ++p;
    } else {
      while (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\0') items.push_back(*p++);
    }
    items.push_back('\0');
  }
  // The two closing NULs make the end item and one NUL more, so "a" becomes "a\0\0\0". A reader
  // that looks one byte past an item's NUL still stays within the list.
  items.push_back('\0');
  items.push_back('\0');
  return items;
}
