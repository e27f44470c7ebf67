// The items of a line, walked by a cursor: where the next item starts,
// which characters separate items, and whether a '+' may lead a number.
// An item that is to be a number is read whole or refused, and a refusal
// says why, by the one classification of tzfastio (NumberFault): "40,5" is
// no 40, "4294967297" no 1. The cursor reads the common forms inline and
// hands every other item to that classification. The items of a whole
// file, regardless of its line ends: FileItems.
//
// A reader fixes the two policies once, as the parameters of its cursor
// type; every step is inline, so that walking a line costs what the loops
// written out by hand would.
#ifndef TZCURSOR_H
#define TZCURSOR_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tzdefs.h"
#include "tzfastio.h"
#include "tzlines.h"

namespace tz {

// A refused item in a report, by its name in the record: the <name>
// "<item>" and why ("the length \"40,5\" is only partly a number"), or
// "the <name> is missing".
std::string RefusedItem(std::string_view name, std::string_view item, NumberFault fault);

// The characters that separate the items of a line.
enum class Blanks {
  kBlanksAndTabs,  // ' ' and '\t'
  kLineBlanks,     // ' ', '\t' and '\r' (IsBlank: a CRLF line end's rest is a blank)
  kWhiteSpace,     // ' ' and '\t' to '\r', what a stream's number extraction passes over
};

// Whether a '+' may lead a number. Where it may, it is passed over when
// neither sign follows it ("+5" is 5, "+-5" and "++5" are no numbers).
enum class Plus { kMayLead, kRefused };

template <Blanks kBlanks, Plus kPlus = Plus::kMayLead>
class ItemCursor {
 public:
  // The cursor views the line, which must outlive it: a string that dies
  // at the end of the statement cannot be given.
  explicit ItemCursor(std::string_view line) : c_(line.data()), e_(line.data() + line.size()), b_(c_) {}
  explicit ItemCursor(const char* line) : ItemCursor(std::string_view(line)) {}
  ItemCursor(std::string&&) = delete;
  ItemCursor(const std::string&&) = delete;

  static bool IsSeparator(char c) {
    switch (kBlanks) {
      case Blanks::kBlanksAndTabs: return c == ' ' || c == '\t';
      case Blanks::kLineBlanks: return IsBlank(c);
      case Blanks::kWhiteSpace: return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
    }
    return false;
  }

  // The start of the number of an item that begins at b (in [b, e)): past
  // a '+' the policy lets lead it.
  static const char* Number(const char* b, const char* e) {
    if (kPlus == Plus::kMayLead && b != e && *b == '+' && b + 1 != e && b[1] != '-' && b[1] != '+') return b + 1;
    return b;
  }

  // Passes the separators before the next item; false when the line holds
  // no more items.
  bool More() {
    while (c_ != e_ && IsSeparator(*c_)) ++c_;
    return c_ != e_;
  }
  // Where the next item starts (after More) and where the line ends, for
  // a form of item the cursor does not read itself.
  const char* Here() const { return c_; }
  const char* End() const { return e_; }
  // Whether c, in the line, ends an item: it stands at a separator or at
  // the end of the line.
  bool Ends(const char* c) const { return c == e_ || IsSeparator(*c); }
  // Takes the item from Here() up to c, which ends it, and returns it.
  std::string_view Take(const char* c) {
    b_ = c_;
    c_ = c;
    return Item();
  }
  // The next item: the characters up to the next separator; false at the
  // end of the line.
  bool Next(std::string_view& item) {
    if (!More()) return false;
    b_ = c_;
    while (++c_ != e_ && !IsSeparator(*c_)) {
    }
    item = Item();
    return true;
  }
  // The item taken last, for a report or a copy.
  std::string_view Item() const { return std::string_view(b_, static_cast<std::size_t>(c_ - b_)); }

  // The next item as a whole 32-bit integer, or why it is none (kMissing
  // when the line holds no more items). The common forms are read inline,
  // every other item off the readers' loops. A refused item is taken all
  // the same, so that Item() shows it; v is the value for kNone, and may
  // be changed otherwise.
  NumberFault IntegerItem(Long& v) {
    return More() && TookWhole(ReadLong(Number(c_, e_), e_, v)) ? NumberFault::kNone : OtherInteger(v);
  }
  // The next item as a whole finite real, or why it is none, as
  // IntegerItem.
  NumberFault RealItem(double& v) {
    double x;
    const char* c = nullptr;
    if (!(More() && (c = ReadReal(Number(c_, e_), e_, x)) != nullptr && Ends(c) && std::isfinite(x)))
      return OtherReal(v);
    Take(c);
    v = x;
    return NumberFault::kNone;
  }

  // The integer at the start of the next item, which ends where the number
  // ends, as a stream's number extraction reads it ("12x": 12, and "x" is
  // next); false when the item does not begin with one.
  bool LeadingInteger(Long& v) { return More() && Took(ReadLong(Number(c_, e_), e_, v)); }
  // The real at the start of the next item, as LeadingInteger. A stream's
  // extraction takes no "inf" or "nan": the number begins with a digit or
  // a point, after an optional minus.
  bool LeadingReal(double& v) {
    if (!More()) return false;
    const char* const q = Number(c_, e_);
    const char* const r = *q == '-' ? q + 1 : q;
    if (r == e_ || (*r != '.' && !IsDigit(*r))) return false;
    return Took(ReadReal(q, e_, v));
  }

 private:
  // Takes the item up to c; false when no number was read (c null).
  bool Took(const char* c) {
    if (c == nullptr) return false;
    Take(c);
    return true;
  }
  // The same for a number that must be the whole item.
  bool TookWhole(const char* c) { return c != nullptr && Ends(c) && Took(c); }
  // The next item, which the inline reads did not take (a refused item, or
  // a real too close to 0 for them), read or refused by the classification
  // of tzfastio, off the readers' loops.
  [[gnu::noinline, gnu::cold]] NumberFault OtherInteger(Long& v) {
    std::string_view item;
    if (!Next(item)) return NumberFault::kMissing;
    return LeadingPlus(item) ? NumberFault::kNotNumber : ReadWholeInteger(item, v);
  }
  [[gnu::noinline, gnu::cold]] NumberFault OtherReal(double& v) {
    std::string_view item;
    if (!Next(item)) return NumberFault::kMissing;
    return LeadingPlus(item) ? NumberFault::kNotNumber : ReadWholeReal(item, v);
  }
  // Whether the item begins with a '+' that the policy lets lead no number.
  static bool LeadingPlus(std::string_view item) { return kPlus == Plus::kRefused && item[0] == '+'; }
  const char* c_;  // the cursor
  const char* e_;  // the end of the line
  const char* b_;  // the start of the item taken last
};

// The items of a file read regardless of its line ends, from where the
// file stands: its lines (their '\r' of a CRLF line end dropped) in large
// blocks, the items of each separated by white space, as a formatted read
// separates them. Each line and item knows its offset in the file, for a
// report that names the user's line. When the reader
// ends, the file stands just after the last item or line it took (an item
// only looked at stays to be read), so that another reader goes on there;
// a file that cannot be positioned is left where the blocks were read to.
class FileItems {
 public:
  using Cursor = ItemCursor<Blanks::kWhiteSpace>;

  explicit FileItems(std::FILE* f, std::size_t block = LineReader::kBlock);
  ~FileItems();
  FileItems(const FileItems&) = delete;
  FileItems& operator=(const FileItems&) = delete;

  // The next line whole, the rest of the current line dropped; false at
  // the end of the file.
  bool NextLine(std::string_view& line);
  // Reads lines up to and including the first one that begins with key;
  // false when the file ends first.
  bool SkipTo(std::string_view key);
  // The offset of the line taken last.
  std::int64_t LineAt() const { return lineAt_; }

  // The next item, taken or only looked at; false at the end of the file.
  bool Next(std::string_view& item) {
    if (!Peek(item)) return false;
    Take();
    return true;
  }
  bool Peek(std::string_view& item) {
    if (!pending_ && !Fetch()) return false;
    item = item_;
    return true;
  }
  // Takes the item looked at last.
  void Take() {
    pending_ = false;
    taken_ = ItemAt() + static_cast<std::int64_t>(item_.size());
  }
  // The offset just after the last item or line taken.
  std::int64_t Taken() const { return taken_; }
  // The offset of the item taken or looked at last (after NextLine, of the
  // start of the line).
  std::int64_t ItemAt() const { return itemAt_; }

 private:
  // Looks at the next item, from the next lines when the current one has
  // none left.
  bool Fetch();
  // The offset in the file of the first byte not handed out yet.
  std::int64_t Offset() const;

  std::FILE* f_;
  std::int64_t start_;  // where f stood (-1: it cannot tell)
  LineReader lines_;
  std::string_view line_;
  std::int64_t lineAt_ = 0;
  Cursor cursor_{std::string_view()};
  std::string_view item_;
  std::int64_t itemAt_ = 0;
  bool pending_ = false;    // item_ is looked at, not taken
  std::int64_t taken_ = 0;  // the offset after the last item or line taken
};

// The items of a record read in turn under their names, each a whole
// number or refused. The first refusal ends the reading: the calls after
// it read nothing and fail, and Refusal() names the item and says why.
template <class Cursor>
class NamedItems {
 public:
  explicit NamedItems(std::string_view line) : items_(line) {}
  bool Integer(Long& v, const char* name) {
    if (fault_ != NumberFault::kNone) return false;
    const NumberFault fault = items_.IntegerItem(v);
    return fault == NumberFault::kNone || Refuse(fault, name);
  }
  bool Real(double& v, const char* name) {
    if (fault_ != NumberFault::kNone) return false;
    const NumberFault fault = items_.RealItem(v);
    return fault == NumberFault::kNone || Refuse(fault, name);
  }
  // "the length \"40,5\" is only partly a number", after a refusal.
  std::string Refusal() const { return RefusedItem(name_, item_, fault_); }
  // The item read or refused last.
  std::string_view Item() const { return items_.Item(); }

 private:
  // Keeps the refusal of the item taken last; false.
  [[gnu::noinline, gnu::cold]] bool Refuse(NumberFault fault, const char* name) {
    fault_ = fault;
    name_ = name;
    item_ = items_.Item();
    return false;
  }
  Cursor items_;
  NumberFault fault_ = NumberFault::kNone;
  const char* name_ = "";
  std::string_view item_;
};

}  // namespace tz

#endif
