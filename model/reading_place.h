// Where a reader of the runoff element is in one of its files, for the
// element's readers (morvelan2d-1-readers.cpp) and its lines in the
// framework's files (morvelan2d-1.cpp).
#ifndef MODEL_READING_PLACE_H
#define MODEL_READING_PLACE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "edge.h"
#include "model_points.h"
#include "morvelan2d-1.h"
#include "tzcheck.h"
#include "tzcursor.h"
#include "tzfastio.h"

// The place of a reader in one of the element's files while it lives: the
// items it reads, regardless of line ends, and where they stand. Every
// item is read whole: one that is partly a number, or a number but not of
// its kind, is refused at the place's point, naming the file, the record,
// the user's line and the item. A check that fails meanwhile first names
// the file, the record and the line. A record whose items come from more
// than one line is named by its first and last line, and, where records
// have a fixed number of items, with that number. A record costs a few
// stores; the lines are found only for a report.
class Morvelan2d::ReadingPlace : public tz::CheckContext, public EdgeItems {
 public:
  // What the place reads: the records of one of the element's files (whose
  // records have `items` items each, 0 when they vary), or the element's
  // line in a framework file, read from where f stands and left just after
  // its last item. `refused` is the point of the report of a refused item.
  enum class Kind { kRecords, kLine };
  ReadingPlace(const Morvelan2d& element, const std::string& path, std::FILE* f, Kind kind, Morvelan2d_point refused,
               int items = 0);

  // ---- the head of a file ----
  // The line after "[Data Format Name]"; false when there is none.
  bool FormatName(std::string_view& line);
  // The edge count after "[Number of Total Edges]": the first item of its
  // line, wholly a whole number of 32 bits; otherwise the check (its text
  // `check`) fails after a line naming the file, the line and the item.
  Long Count(const char* check);
  // Reads up to the line "[Data]", before the records...
  void ToRecords() {
    items_.SkipTo("[Data]");
    head_ = false;
  }
  // ... where they begin.
  std::int64_t RecordsAt() const { return items_.Taken(); }
  // The head of an edge parameter or initial discharge file: its format
  // name begins with `format` (else the report at `otherFormat`), its edge
  // count is the network's (else `otherCount`); then the records.
  void ReadHead(const char* format, Morvelan2d_point otherFormat, Morvelan2d_point otherCount);

  // ---- the records ----
  // The record-th record (from 1), its edge number not read yet...
  void Record(Long record);
  // ... and where it is read to: the edge's number, or a number of its own.
  void Number(const Edge* edge) { edge_ = edge; }
  void Number(const Long* num) { num_ = num; }

  // The next item, named `name` in a report, as a whole number of 32 bits
  // or a number (one that is not finite included). False when there is
  // none: the file ends, or nothing of the next item reads as a number (it
  // stays next). Any other item that is not wholly a number of its kind is
  // refused, with what is wrong with it (tz::NumberFaultText); `rule` (the
  // element's line), when given, is added to the report as what the value
  // must be.
  bool Integer(Long& v, const char* name) override { return Integer(v, name, nullptr); }
  bool Integer(Long& v, const char* name, const char* rule);
  bool Real(double& v, const char* name) override { return Real(v, name, nullptr); }
  bool Real(double& v, const char* name, const char* rule);
  // Looks at the next item without taking it; false when there is none.
  bool Look(std::string_view& item);
  // The next item as a word of at most `most` characters; false when there
  // is none or it is longer.
  bool Word(std::string& word, std::size_t most);
  // A value just read that is not a finite number ("inf", "nan", a number
  // beyond the range of a double such as 1e999) is refused at `point`,
  // named `name` (on the element's line with its item).
  void Finite(double v, const char* name, Morvelan2d_point point) const;
  // A value just read outside its range is refused at the place's point:
  // "<name> '<item>' <what>: <rule>" (`what`: "is not above 0").
  [[noreturn]] void RefuseRange(const char* name, const char* what, const char* rule) const;
  // The next item of a record, named `name`, as Integer or Real read it:
  // a record that lacks it (the file ends, or the item there is no number)
  // is refused at the place's point too.
  template <class T>
  void Required(T& v, const char* name);
  // The edge of the record's number; an unknown number (report `unknown`)
  // or one an earlier record gave (`twice`: "a second <what> record") is
  // refused. given[i] marks the edges whose records were read.
  Edge* RecordEdge(Long num, std::vector<char>& given, const char* what, Morvelan2d_point unknown,
                   Morvelan2d_point twice) const;
  // After the last counted record nothing but blank lines may follow: an
  // item there is the start of a record beyond the count, refused at
  // `point` with its line; `must` says what the file must hold.
  void RefuseRecordsBeyond(Long count, Morvelan2d_point point, const char* must);

  // "File: <path>, edge <n>, line <l>" for the record or line being read:
  // the record by its edge number once that is read (above 0), else by its
  // place among the records (from 1); "lines <first> to <last>" for a
  // record over several lines. Empty for a line of a framework file read
  // without one (an element loaded by itself).
  std::string Where() const;
  // The element's report at `point` with the text `extra`.
  [[noreturn]] void Fail(Morvelan2d_point point, const std::string& extra) const;
  // The same with one line about the record or line being read: Where,
  // `message`, and for a record over several lines of a file whose records
  // have a fixed number of items, that number.
  [[noreturn]] void Refuse(Morvelan2d_point point, const std::string& message) const;

  // The line of a report or of a failed check about the record or line
  // being read: Where, ": ", `message`, the number of items of a record
  // over several lines, the line end.
  std::string Line(const std::string& message) const;

  void Print(FILE* err) const override;

 private:
  Long EdgeNumber() const { return edge_ ? edge_->Num() : num_ ? *num_ : 0; }
  // The next item read whole as a Long or a double: taken when it is a
  // number (a double one that is not finite too); false when nothing of it
  // reads as a number; refused otherwise.
  template <class T>
  bool Read(T& v, const char* name, const char* rule);
  // The user's lines of the record read so far: its first item and the
  // last item looked at.
  std::int64_t FirstLine() const;
  std::int64_t LastLine() const;

  const Morvelan2d& element_;
  const std::string path_;
  const Kind kind_;
  const Morvelan2d_point refused_;
  const int recordItems_;
  tz::FileItems items_;
  std::string_view item_;                                // the item looked at last
  bool head_ = true;                                     // before the records
  Long record_ = 0;                                      // 0: no record
  std::int64_t countAt_ = -1;                            // the count's line (-1: no count)
  tz::NumberFault countFault_ = tz::NumberFault::kNone;  // what is wrong with the count's item
  std::string_view countItem_;
  std::int64_t firstAt_ = -1;  // the record's first item (-1: none yet)
  std::int64_t lastAt_ = -1;   // the item looked at last
  const Edge* edge_ = nullptr;
  const Long* num_ = nullptr;
};

#endif
