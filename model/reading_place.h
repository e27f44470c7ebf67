// Where a reader of the runoff element is in one of its files, for the
// element's readers (morvelan2d-1-readers.cpp) and its lines in the
// framework's files (morvelan2d-1.cpp).
#ifndef MODEL_READING_PLACE_H
#define MODEL_READING_PLACE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "edge.h"
#include "model_points.h"
#include "morvelan2d-1.h"
#include "tzcheck.h"

// The place of a reader in one of the element's files while it lives: a
// check that fails meanwhile first names the file, the record and the line
// in the user's file, and a value of a record that is not a finite number
// is refused in the element's report naming the same. A record costs a
// store or two; the line is found only for the report. The copy is closed
// before every report of the place.
class Morvelan2d::ReadingPlace : public tz::CheckContext {
 public:
  ReadingPlace(const Morvelan2d& element, const std::string& path, FILE* copy)
      : element_(element), path_(path), copy_(copy) {}

  // "File: <path>, edge <n>, line <l>": a record by its edge number once
  // that is read (above 0), else by its place among the records (from 1);
  // neither for a line before the records, no line when it is not known
  // (0).
  static std::string Where(const std::string& path, Long edge, Long record, std::int64_t line);

  // The head of an edge parameter or initial discharge file: its format name
  // begins with `format` (else the report at `otherFormat`), its edge count
  // is the network's (else `otherCount`); the copy is then at the records.
  void ReadHead(const char* format, Morvelan2d_point otherFormat, Morvelan2d_point otherCount);
  // The edge count, on the line that begins at `offset` of the copy (-1: the
  // file has no "[Number of Total Edges]").
  void Count(std::int64_t offset) {
    record_ = 0;
    countAt_ = offset;
  }
  // The record-th record (from 1), its edge number not read yet...
  void Record(Long record) {
    record_ = record;
    edge_ = nullptr;
    num_ = nullptr;
  }
  // ... and where it is read to: the edge's number, or a number of its own.
  void Number(const Edge* edge) { edge_ = edge; }
  void Number(const Long* num) { num_ = num; }

  // A value of the record just read, by its name in the report.
  struct Value {
    const char* name;
    double value;
  };
  // The first of `values`, items 1, 2, ... of the record just read (item 0
  // its edge number), that is not a finite number ("inf", "nan", or a
  // number beyond the range of a double such as 1e999) is refused: the
  // report at `position` names the file, the record, the line of the value
  // and its name. end[i] holds the characters read through item i, the
  // last one those of the whole record.
  template <std::size_t N>
  void RefuseNotFinite(Morvelan2d_point position, const int (&end)[N], std::initializer_list<Value> values) const {
    int item = 1;
    for (const Value& v : values) {
      if (!std::isfinite(v.value)) RefuseValue(position, end, static_cast<int>(N), item, v.name);
      item++;
    }
  }
  // The edge of the record's number; an unknown number (report `unknown`)
  // or one an earlier record gave (`twice`: "a second <what> record") is
  // refused. given[i] marks the edges whose records were read.
  Edge* RecordEdge(Long num, std::vector<char>& given, const char* what, Morvelan2d_point unknown,
                   Morvelan2d_point twice) const;
  // The element's report at `point` with the text `extra`.
  [[noreturn]] void Fail(Morvelan2d_point point, const std::string& extra) const;

  void Print(FILE* err) const override;

 private:
  Long EdgeNumber() const { return edge_ ? edge_->Num() : num_ ? *num_ : 0; }
  [[noreturn]] void RefuseValue(Morvelan2d_point position, const int* end, int items, int item, const char* name) const;

  const Morvelan2d& element_;
  const std::string& path_;
  FILE* copy_;
  Long record_ = 0;
  std::int64_t countAt_ = -1;
  const Edge* edge_ = nullptr;
  const Long* num_ = nullptr;
};

#endif
