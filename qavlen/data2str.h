// Text forms of the scalar port values (double, float, int, long) and of
// QavlenString, and the item lists they are read from.
//
// An item list is a run of NUL-terminated items laid end to end, ended by
// an empty item. A reading cursor points at the current item; every read
// takes one item, parses it and moves past it. A read at the empty end item
// takes nothing and does not move, so no reader ever passes the end of the
// list; the target then stays unchanged. Numbers are parsed like scanf's
// %d, %f and %lf: an item that does not begin with a number leaves the
// target unchanged, one that goes on after the number gives the number.
#ifndef QAVLEN_DATA2STR_H
#define QAVLEN_DATA2STR_H

#include <cstdio>
#include <string>
#include <vector>

#include "qstring.h"
#include "tzdefs.h"

// The current item, the cursor moved past it; null at the end of the list.
const char* Take_item(char*& cursor);

// Data form: "(%g)\n", "(%d)\n", "(%s)\n"; the empty text "(\n)\n", a line
// end between the brackets.
void data2file(double x, FILE* f);
void data2file(float x, FILE* f);
void data2file(int x, FILE* f);
void data2file(TzLong x, FILE* f);
void data2file(const QavlenString& x, FILE* f);

// Output form: "%g", "%d", and the text between double quotes.
void data2ofile(double x, FILE* f);
void data2ofile(float x, FILE* f);
void data2ofile(int x, FILE* f);
void data2ofile(TzLong x, FILE* f);
void data2ofile(const QavlenString& x, FILE* f);

// Reads an int item: true when an item was there and began with a number.
bool Read_item(char*& cursor, int& x);

// Reading form: one item each. The int form also reads times; a text item
// of line ends only is the empty text.
void dstr2data(char*& cursor, double& x);
void dstr2data(char*& cursor, float& x);
void dstr2data(char*& cursor, int& x);
void dstr2data(char*& cursor, TzLong& x);
void dstr2data(char*& cursor, QavlenString& x);

// The items of a list read whole, as the send-port stock file needs them:
// a number item is wholly a decimal number (tz::ReadWholeInteger,
// tz::ReadWholeReal: "40,5", "1e", "0x10", "5m" are only partly numbers),
// an integer within 32 bits, a real finite, or it is refused with the text
// of its fault (tz::NumberFaultText); a count or a size is refused before
// anything is made of it when the items after it cannot hold what it
// counts. The first item that cannot be read stops the reading: every read
// after it fails, and the fault says which item and what was wrong with it.
class Whole_items {
 public:
  // The list at `list`, ended by an empty item.
  explicit Whole_items(char* list);

  bool Read(int& x);
  bool Read(TzLong& x);
  bool Read(double& x);
  bool Read(float& x);
  // Any item: its text; an item of line ends only is the empty text.
  bool Read(QavlenString& x);
  // A count of things that take at least `each` items each: an integer
  // from 0 to what the items after it can hold.
  bool Read_count(int& n, int each);
  // The rows and the columns of a matrix: each above 0, and no more
  // elements than items after them.
  bool Read_size(int& rows, int& cols);
  // Refuses item k, read before: "'<its text>' <what>". False.
  bool Refuse(int k, const std::string& what);

  // The index of the next item (from 0); the items left before the end.
  int Index() const { return index_; }
  int Left() const { return count_ - index_; }
  // The first fault: its item (the end item when the list ended before a
  // read), whether the list ends before what was read says (at the end
  // item, or after a count or a size that the items after it cannot
  // hold), and what was wrong.
  bool Failed() const { return failed_; }
  int Fault_item() const { return fault_item_; }
  bool Ended() const { return ended_; }
  const std::string& Fault() const { return fault_; }

 private:
  // The next item; null at the end item (a fault) or after a fault.
  const char* Take();
  bool Fail(int k, const std::string& what, bool ended = false);
  // Item k's text.
  const char* Item(int k) const;

  char* list_;
  char* cursor_;
  int index_ = 0;
  int count_ = 0;
  bool failed_ = false;
  bool ended_ = false;
  int fault_item_ = 0;
  std::string fault_;
};

// Reading form from items read whole: true when the value's items were all
// read; otherwise the items hold the fault and x may be changed in part.
inline bool dstr2data(Whole_items& items, double& x) { return items.Read(x); }
inline bool dstr2data(Whole_items& items, float& x) { return items.Read(x); }
inline bool dstr2data(Whole_items& items, int& x) { return items.Read(x); }
inline bool dstr2data(Whole_items& items, TzLong& x) { return items.Read(x); }
inline bool dstr2data(Whole_items& items, QavlenString& x) { return items.Read(x); }

// The item list of one input line: blanks and tabs separate items; an item
// that begins with ' or " runs to the same quote (dropped), the line end or
// the end of the text; the line end or the end of the text ends the line.
// The list ends with two empty items. Sized from the line.
std::vector<char> Make_item_list(const char* line);

#endif
