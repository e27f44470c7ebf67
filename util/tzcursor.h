// The items of a line, walked by a cursor: where the next item starts,
// which characters separate items, and whether a '+' may lead a number.
// The numbers themselves are read by the fast readers of tzfastio. An item
// that is to be a number is read whole or refused, and a refusal says why
// (NumberFault): "40,5" is no 40, "4294967297" no 1. The items of a
// whole file, regardless of its line ends: FileItems.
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

// Why an item that is to be a number is refused. A number is what the C
// library reads as a decimal number from the item's first character to its
// last: "1e5", "-0.5", ".5", "5." are; "40,5", "1e", "0x10", "5m" are not.
enum class NumberFault {
  kNone,         // wholly a number of the kind asked for
  kMissing,      // the line holds no more items
  kNotNumber,    // it begins with no number: "abc", "-", "."
  kPartly,       // a number followed by more: "40,5", "1e", "0x10", "5m"
  kNotInteger,   // wholly a real where an integer is asked for: "1.5", "1e5"
  kOutOf32Bits,  // an integer beyond -2147483648 to 2147483647
  kNotFinite,    // "inf", "nan", or a real beyond the range of doubles: "1e999"
  kTooSmall,     // a real too close to 0 for a double, but not 0: "1e-400"
};

// Why the text of an item (after a '+' the cursor passed over) is no whole
// 32-bit integer, or no whole finite real; kNone when it is one. For the
// reports of refused items only: the readers read with the cursors below.
NumberFault IntegerFault(std::string_view number);
NumberFault RealFault(std::string_view number);

// The words that follow a refused item in a report: "is only partly a
// number" ("the length \"40,5\" is only partly a number").
const char* NumberFaultText(NumberFault fault);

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

  // The next item, when it is wholly a 32-bit integer: an optional sign and
  // decimal digits. False otherwise, the cursor before the item.
  bool Integer(Long& v) { return More() && TookWhole(ReadLong(Number(c_, e_), e_, v)); }
  // The next item, when it is wholly a real (ReadReal's forms).
  bool Real(double& v) { return More() && TookWhole(ReadReal(Number(c_, e_), e_, v)); }

  // The next item as a whole 32-bit integer, or why it is none. A refused
  // item is taken all the same, so that Item() shows it; kMissing when the
  // line holds no more items.
  NumberFault IntegerItem(Long& v) { return Integer(v) ? NumberFault::kNone : IntegerRefusal(); }
  // The next item as a whole finite real (ReadReal's forms), or why it is
  // none, as IntegerItem.
  NumberFault FiniteItem(double& v) {
    if (!Real(v)) return RealRefusal();
    return std::isfinite(v) ? NumberFault::kNone : NumberFault::kNotFinite;
  }
  // After Integer or Real refused the next item: takes it and tells why.
  // Once in a run at most, kept out of the readers' loops.
  [[gnu::noinline, gnu::cold]] NumberFault IntegerRefusal() { return Refuse(IntegerFault); }
  [[gnu::noinline, gnu::cold]] NumberFault RealRefusal() { return Refuse(RealFault); }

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
  // Takes the next item, which the reader refused, and tells why.
  NumberFault Refuse(NumberFault (*fault)(std::string_view)) {
    std::string_view item;
    if (!Next(item)) return NumberFault::kMissing;
    const char* const b = Number(item.data(), c_);
    const NumberFault f = fault(std::string_view(b, static_cast<std::size_t>(c_ - b)));
    return f == NumberFault::kNone ? NumberFault::kNotNumber : f;
  }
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
    return items_.Integer(v) || Refuse(items_.IntegerRefusal(), name);
  }
  bool Real(double& v, const char* name) {
    if (fault_ != NumberFault::kNone) return false;
    if (!items_.Real(v)) return Refuse(items_.RealRefusal(), name);
    return std::isfinite(v) || Refuse(NumberFault::kNotFinite, name);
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
