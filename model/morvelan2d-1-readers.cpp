// The runoff element's readers of its own files: the network (the edge
// connection file, a record per edge), the flow parameters (the edge
// parameter file) and the initial discharges (the initial discharge file),
// each read through its comment-free copy at a reading place that names the
// file, the record and the user's line in its reports and failed checks.
// The checks report under the element's unit, morvelan2d-1.cpp.
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common.h"
#include "dfopen.h"
#include "edge.h"
#include "model_points.h"
#include "morvelan2d-1.h"
#include "reading_place.h"
#include "tzcheck.h"
#include "tzcursor.h"
#include "tzfastio.h"
#include "tzlines.h"

namespace {

const char* const kUnit = "morvelan2d-1.cpp";

// The item read whole as the number of its kind: a real that is not
// finite is read (its value is refused where it is used), an integer must
// be a whole number of 32 bits.
tz::NumberFault ReadItem(std::string_view item, Long& v) { return tz::ReadWholeInteger(item, v); }
tz::NumberFault ReadItem(std::string_view item, double& v) {
  const tz::NumberFault f = tz::ReadWholeReal(item, v);
  return f == tz::NumberFault::kNotFinite ? tz::NumberFault::kNone : f;
}

// A refused item in the element's reports: "<name> '<item>'<after> <what
// is wrong>" ("ndiv '10.5' is not a whole number").
std::string RefusedItem(const char* name, std::string_view item, tz::NumberFault fault, const char* after = "") {
  return std::string(name) + " '" + std::string(item) + "'" + after + " " + tz::NumberFaultText(fault);
}

}  // namespace

// ---------------------------------------------------------------------------
// Edge: one record of an edge connection file (versions 2 to 5)
// ---------------------------------------------------------------------------

namespace {

// The items of a file read by an edge alone: a refused item is named on
// the error stream, and the program ends.
class LoneEdgeItems : public EdgeItems {
 public:
  explicit LoneEdgeItems(FILE* f) : items_(f, 256) {}
  bool Integer(Long& v, const char* name) override { return Read(v, name); }
  bool Real(double& v, const char* name) override { return Read(v, name); }

 private:
  template <class T>
  bool Read(T& v, const char* name) {
    std::string_view item;
    if (!items_.Peek(item)) return false;
    const tz::NumberFault f = ReadItem(item, v);
    if (f == tz::NumberFault::kNotNumber) return false;
    if (f != tz::NumberFault::kNone) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", RefusedItem(name, item, f).c_str());
      tz::stop(1);
    }
    items_.Take();
    return true;
  }
  tz::FileItems items_;
};

}  // namespace

void Edge::TopographicData(FILE* fpTopo, int type) {
  LoneEdgeItems in(fpTopo);
  TopographicData(in, type);
}

void Edge::TopographicData(EdgeItems& in, int type) {
  ReadNumberAndPoint(in, type);
  ReadUpperEdges(in);
  const bool drainsOn = ReadLowerEdges(in);
  ReadAttribute(in, drainsOn);
  if (type == 3 || type == 5) ReadDistribution(in);
}

void Edge::ReadNumberAndPoint(EdgeItems& in, int type) {
  // As a formatted read, these reads are not checked themselves: an item
  // that is no number stays for the next read, and those after it in the
  // same read are not tried.
  in.Integer(mNum, "the edge number");
  TZ_CHECK(mNum > 0, kUnit);

  if (type == 2 || type == 3) {
    static_cast<void>(in.Real(mX, "the point's x") && in.Real(mY, "the point's y") && in.Real(mZ, "the point's z"));
  } else if (type == 4 || type == 5) {
    // Both ends of the edge; its point is their midpoint. The node numbers
    // are not kept.
    Long upNode = 0, lowNode = 0;
    double ux = 0, uy = 0, uz = 0, lx = 0, ly = 0, lz = 0;
    static_cast<void>(in.Integer(upNode, "the upper node") && in.Real(ux, "the upper node's x") &&
                      in.Real(uy, "the upper node's y") && in.Real(uz, "the upper node's z") &&
                      in.Integer(lowNode, "the lower node") && in.Real(lx, "the lower node's x") &&
                      in.Real(ly, "the lower node's y") && in.Real(lz, "the lower node's z"));
    mX = (ux + lx) * 0.5;
    mY = (uy + ly) * 0.5;
    mZ = (uz + lz) * 0.5;
  } else {
    std::fflush(stdout);
    std::fprintf(stderr, "E: data format error");
    tz::stop(1);
  }
}

void Edge::ReadUpperEdges(EdgeItems& in) {
  // The list grows with the entries actually read, so a corrupt count ends
  // at the first missing entry instead of reserving memory for it.
  Long num = 0;
  TZ_CHECK_TEXT(in.Integer(numberOfUpperEdges, "the number of upper edges"), kUnit,
                "fscanf(fpTopo, \"%d\", &numberOfUpperEdges) == 1");
  TZ_CHECK(numberOfUpperEdges >= 0, kUnit);
  upperEdgeNumArray.clear();
  for (int i = 0; i < numberOfUpperEdges; i++) {
    TZ_CHECK_TEXT(in.Integer(num, "an upper edge"), kUnit, "fscanf(fpTopo, \"%ld\", &num) == 1");
    upperEdgeNumArray.push_back(num);
  }
  upperEdgeNumArray.resize(numberOfUpperEdges > 0 ? numberOfUpperEdges : 1, 0);
  upperEdgeArray.assign(upperEdgeNumArray.size(), nullptr);
  nextUpperSlot = 0;
}

bool Edge::ReadLowerEdges(EdgeItems& in) {
  // Only whether one of them receives this edge's water.
  Long tmp = 0;
  Long num = 0;
  TZ_CHECK_TEXT(in.Integer(tmp, "the number of lower edges"), kUnit, "fscanf(fpTopo, \"%d\", &tmp) == 1");
  TZ_CHECK(tmp >= 0, kUnit);
  bool drainsOn = false;
  for (int i = 0, n = tmp; i < n; i++) {
    TZ_CHECK_TEXT(in.Integer(num, "a lower edge"), kUnit, "fscanf(fpTopo, \"%ld\", &num) == 1");
    if (num < 0) drainsOn = true;
  }
  return drainsOn;
}

void Edge::ReadAttribute(EdgeItems& in, bool drainsOn) {
  Long tmp = 0;
  TZ_CHECK_TEXT(in.Integer(tmp, "the attribute"), kUnit, "fscanf(fpTopo, \"%d\", &tmp) == 1");
  TZ_CHECK(tmp == 1 || tmp == 2, kUnit);
  mAtr = tmp;
  lowestEdge = (mAtr == 2 && !drainsOn) ? EDGE_YES : EDGE_NO;
  if (mAtr != 1) return;

  // The slope: its length, gradient and area.
  double wlen = 0, wgrd = 0, warea = 0;
  TZ_CHECK_TEXT(in.Real(wlen, "the length") && in.Real(wgrd, "the gradient") && in.Real(warea, "the area"), kUnit,
                "fscanf(fpTopo, \"%lf %lf %lf\", &wlen, &wgrd, &warea) == 3");
  TZ_CHECK(wlen > 0.0, kUnit);
  if (wgrd <= 0.0) wgrd = 0.00001;
  TZ_CHECK(warea > 0.0, kUnit);
  // "nan" and "inf" are read as numbers; any of them here would make every
  // discharge downstream of the edge no number.
  TZ_CHECK(std::isfinite(wlen) && std::isfinite(wgrd) && std::isfinite(warea), kUnit);
  mArea = warea;
  mWidth = warea / wlen;
  mL = wlen * std::sqrt(wgrd * wgrd + 1);
  mGrd = std::sin(std::atan(wgrd));
  mCos = std::cos(std::asin(mGrd));
}

void Edge::ReadDistribution(EdgeItems& in) {
  TZ_CHECK_TEXT(in.Real(mDist, "the distribution rate") && in.Real(mUpperArea, "the upper area"), kUnit,
                "fscanf(fpTopo, \"%lf %lf\", &mDist, &mUpperArea) == 2");
  TZ_CHECK(mDist > 0.0, kUnit);
  TZ_CHECK(mUpperArea >= 0.0, kUnit);
  TZ_CHECK(std::isfinite(mDist) && std::isfinite(mUpperArea), kUnit);
}

// ---------------------------------------------------------------------------
// Morvelan2d: where a reader is in its file
// ---------------------------------------------------------------------------

namespace {

// The characters other than white space from offset `from` of f to its
// end; f is left where it was.
std::uint64_t NonBlankLeft(FILE* f, std::int64_t from) {
  const off_t at = ftello(f);
  std::uint64_t n = 0;
  if (fseeko(f, static_cast<off_t>(from), SEEK_SET) == 0) {
    char block[1 << 16];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
      for (std::size_t k = 0; k < got; k++)
        if (!std::isspace(static_cast<unsigned char>(block[k]))) n++;
  }
  std::clearerr(f);
  fseeko(f, at, SEEK_SET);
  return n;
}

// An element's file open for reading: its comment-free copy, closed when
// the reading ends.
struct CopyCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using Copy = std::unique_ptr<FILE, CopyCloser>;

}  // namespace

Morvelan2d::ReadingPlace::ReadingPlace(const Morvelan2d& element, const std::string& path, std::FILE* f, Kind kind,
                                       Morvelan2d_point refused, int items)
    : element_(element),
      path_(path),
      kind_(kind),
      refused_(refused),
      recordItems_(items),
      // The element's line is a few items: a small block.
      items_(f, kind == Kind::kLine ? 512 : tz::LineReader::kBlock) {
  lastAt_ = items_.ItemAt();
}

bool Morvelan2d::ReadingPlace::FormatName(std::string_view& line) {
  return items_.SkipTo("[Data Format Name]") && items_.NextLine(line);
}

Long Morvelan2d::ReadingPlace::Count(const char* check) {
  record_ = 0;
  countAt_ = -1;
  std::string_view line;
  if (items_.SkipTo("[Number of Total Edges]")) {
    countAt_ = items_.LineAt();
    if (items_.NextLine(line)) countAt_ = items_.LineAt();
  }
  tz::FileItems::Cursor cursor(line);
  std::string_view item;
  Long count = 0;
  countFault_ = cursor.Next(item) ? tz::ReadWholeInteger(item, count) : tz::NumberFault::kMissing;
  countItem_ = item;
  TZ_CHECK_TEXT(countFault_ == tz::NumberFault::kNone, kUnit, check);
  return count;
}

void Morvelan2d::ReadingPlace::ReadHead(const char* format, Morvelan2d_point otherFormat, Morvelan2d_point otherCount) {
  std::string_view line;
  if (!FormatName(line) || !tz::BeginsWith(line, format)) Fail(otherFormat, "");
  if (Count("sscanf(buf, \"%ld\", &numtmp) == 1") != element_.numberOfEdges) Fail(otherCount, path_ + ".\n");
  ToRecords();
}

void Morvelan2d::ReadingPlace::Record(Long record) {
  record_ = record;
  edge_ = nullptr;
  num_ = nullptr;
  firstAt_ = -1;
}

template <class T>
bool Morvelan2d::ReadingPlace::Read(T& v, const char* name, const char* rule) {
  std::string_view item;
  if (!Look(item)) return false;
  T x = v;
  const tz::NumberFault f = ReadItem(item, x);
  if (f == tz::NumberFault::kNotNumber) return false;
  if (f != tz::NumberFault::kNone) {
    std::string message = RefusedItem(name, item, f);
    if (rule) message += std::string(": ") + rule;
    Refuse(refused_, message);
  }
  items_.Take();
  v = x;
  return true;
}

bool Morvelan2d::ReadingPlace::Integer(Long& v, const char* name, const char* rule) { return Read(v, name, rule); }

bool Morvelan2d::ReadingPlace::Real(double& v, const char* name, const char* rule) { return Read(v, name, rule); }

bool Morvelan2d::ReadingPlace::Look(std::string_view& item) {
  if (!items_.Peek(item_)) return false;
  lastAt_ = items_.ItemAt();
  if (firstAt_ < 0) firstAt_ = lastAt_;
  item = item_;
  return true;
}

bool Morvelan2d::ReadingPlace::Word(std::string& word, std::size_t most) {
  std::string_view item;
  if (!Look(item) || item.size() > most) return false;
  items_.Take();
  word.assign(item_.data(), item_.size());
  return true;
}

void Morvelan2d::ReadingPlace::Finite(double v, const char* name, Morvelan2d_point point) const {
  if (std::isfinite(v)) return;
  // The element's line names the value as written.
  Refuse(point, kind_ == Kind::kLine ? RefusedItem(name, item_, tz::NumberFault::kNotFinite)
                                     : std::string(name) + " " + tz::NumberFaultText(tz::NumberFault::kNotFinite));
}

void Morvelan2d::ReadingPlace::RefuseRange(const char* name, const char* what, const char* rule) const {
  Refuse(refused_, std::string(name) + " '" + std::string(item_) + "' " + what + ": " + rule);
}

template <class T>
void Morvelan2d::ReadingPlace::Required(T& v, const char* name) {
  if (Read(v, name, nullptr)) return;
  std::string_view item;
  if (!Look(item)) Refuse(refused_, std::string("the file ends before ") + name);
  Refuse(refused_, RefusedItem(name, item, tz::NumberFault::kNotNumber));
}

template void Morvelan2d::ReadingPlace::Required(Long& v, const char* name);
template void Morvelan2d::ReadingPlace::Required(double& v, const char* name);

Edge* Morvelan2d::ReadingPlace::RecordEdge(Long num, std::vector<char>& given, const char* what,
                                           Morvelan2d_point unknown, Morvelan2d_point twice) const {
  Edge* e = element_.FindEdge(num);
  char text[128];
  if (!e) {
    std::snprintf(text, sizeof text, "Edge %d was not found in edgeArray\n", num);
    Fail(unknown, text);
  }
  std::size_t index = static_cast<std::size_t>(e - element_.edgeArray.get());
  if (given[index]) {
    std::snprintf(text, sizeof text, "Edge %d has a second %s record in ", num, what);
    Fail(twice, text + path_ + ".\n");
  }
  given[index] = 1;
  return e;
}

void Morvelan2d::ReadingPlace::RefuseRecordsBeyond(Long count, Morvelan2d_point point, const char* must) {
  if (!items_.Peek(item_)) return;
  record_ = 0;  // no record of the count
  edge_ = nullptr;
  num_ = nullptr;
  firstAt_ = -1;
  lastAt_ = items_.ItemAt();
  Refuse(point, "a record beyond the " + std::to_string(count) +
                    " of the count under [Number of Total Edges] begins here: " + must);
}

std::int64_t Morvelan2d::ReadingPlace::FirstLine() const {
  return firstAt_ < 0 ? LastLine() : dataFileLine(path_.c_str(), firstAt_);
}

std::int64_t Morvelan2d::ReadingPlace::LastLine() const { return dataFileLine(path_.c_str(), lastAt_); }

std::string Morvelan2d::ReadingPlace::Where() const {
  if (path_.empty()) return "";
  std::string s = "File: " + path_;
  if (head_ && kind_ == Kind::kRecords) {
    // The head: the count's line, when there is one.
    if (countAt_ >= 0) s += ", line " + std::to_string(dataFileLine(path_.c_str(), countAt_));
    return s;
  }
  const Long edge = EdgeNumber();
  if (edge > 0)
    s += ", edge " + std::to_string(edge);
  else if (record_ > 0)
    s += ", record " + std::to_string(record_);
  const std::int64_t first = kind_ == Kind::kLine ? LastLine() : FirstLine();
  const std::int64_t last = LastLine();
  if (first != last)
    s += ", lines " + std::to_string(first) + " to " + std::to_string(last);
  else if (last > 0)
    s += ", line " + std::to_string(last);
  return s;
}

std::string Morvelan2d::ReadingPlace::Line(const std::string& message) const {
  const std::string where = Where();
  std::string line = where.empty() ? message : where + ": " + message;
  if (recordItems_ > 0 && record_ > 0) {
    const std::int64_t first = FirstLine();
    if (first != LastLine())
      line += " (a record has " + std::to_string(recordItems_) + " items: line " + std::to_string(first) +
              " is likely short)";
  }
  return line + "\n";
}

void Morvelan2d::ReadingPlace::Print(FILE* err) const {
  if (head_ && kind_ == Kind::kRecords) {
    if (countFault_ != tz::NumberFault::kMissing && countFault_ != tz::NumberFault::kNone)
      std::fprintf(err, "%s: %s; it fails the check below\n", Where().c_str(),
                   RefusedItem("the edge count", countItem_, countFault_, " under [Number of Total Edges]").c_str());
    else
      std::fprintf(err, "%s: the edge count under [Number of Total Edges] fails the check below\n", Where().c_str());
    return;
  }
  std::fputs(Line("this record fails the check below").c_str(), err);
}

void Morvelan2d::ReadingPlace::Fail(Morvelan2d_point point, const std::string& extra) const {
  element_.Fail(point, extra);
}

void Morvelan2d::ReadingPlace::Refuse(Morvelan2d_point point, const std::string& message) const {
  Fail(point, Line(message));
}

// ---------------------------------------------------------------------------
// Morvelan2d: the network, the flow parameters and the initial discharges
// ---------------------------------------------------------------------------

void Morvelan2d::ReadNetwork() {
  Copy fpTopo(dataFileOpen(topoFileName.c_str()));
  TZ_CHECK_TEXT(fpTopo != nullptr, kUnit, "(fpTopo = dataFileOpen(s1)) != NULL");
  ReadingPlace place(*this, topoFileName, fpTopo.get(), ReadingPlace::Kind::kRecords,
                     Morvelan2d_point::network_item_refused);
  mTopoDataType = 0;
  std::string_view version;
  if (place.FormatName(version)) {
    static const char* const versions[] = {"edge connection V.2", "edge connection V.3", "edge connection V.4",
                                           "edge connection V.5"};
    for (int v = 0; v < 4; v++)
      if (tz::BeginsWith(version, versions[v])) mTopoDataType = v + 2;
  }
  if (mTopoDataType == 0) place.Fail(Morvelan2d_point::network_version, "");
  const Long numEdges = place.Count("sscanf(buf, \"%ld\", &numEdges) == 1");
  TZ_CHECK(numEdges > 0, kUnit);
  numberOfEdges = numEdges;
  place.ToRecords();
  // A count larger than the records the rest of the file can hold is not
  // believed for the array: every record holds four numbers whose reading
  // is checked (its number, the counts of its upper and lower edges, its
  // attribute), each of at least one character, so the reading stops at a
  // missing record before more edges than that are needed. A wrong count on
  // a short file so stops at that record without reserving its memory.
  const std::uint64_t room = NonBlankLeft(fpTopo.get(), place.RecordsAt()) / 4 + 1;
  const Long reserved = static_cast<std::uint64_t>(numEdges) < room ? numEdges : static_cast<Long>(room);
  {
    Memory_site site(Morvelan2d_point::edges_memory, "Edge", reserved, 1, this);
    edgeArray.reset(new Edge[static_cast<std::size_t>(reserved)]);
  }
  for (Long i = 0; i < numberOfEdges; i++) {
    place.Record(i + 1);
    TZ_CHECK(i < reserved, kUnit);
    place.Number(&edgeArray[i]);
    edgeArray[i].TopographicData(place, mTopoDataType);
  }
  place.RefuseRecordsBeyond(numberOfEdges, Morvelan2d_point::network_records_beyond,
                            "the count must be that of all the records");
}

void Morvelan2d::ReadFlowParameters() {
  Copy fpParam(dataFileOpen(paramFileName.c_str()));
  TZ_CHECK_TEXT(fpParam != nullptr, kUnit, "(fpParam = dataFileOpen(s2)) != NULL");
  ReadingPlace place(*this, paramFileName, fpParam.get(), ReadingPlace::Kind::kRecords,
                     Morvelan2d_point::parameter_record_unread, 13);
  place.ReadHead("Morvelan Parameter Form", Morvelan2d_point::parameter_file_format,
                 Morvelan2d_point::parameter_file_count);
  std::vector<char> given(static_cast<std::size_t>(numberOfEdges), 0);
  const std::uint64_t bound = ArraysBound();
  std::uint64_t arrays = 0;
  for (Long k = 0; k < numberOfEdges; k++) {
    place.Record(k + 1);
    Long num = 0;
    place.Required(num, "the edge number");
    place.Number(&num);
    // The parameters, each a finite number; ndiv a whole number.
    double p[11];
    static const char* const names[] = {"man", "m", "ka", "d", "da", "dm", "beta", "theta", "cmin", "Qlevel", "eps"};
    for (int i = 0; i < 11; i++) {
      place.Required(p[i], names[i]);
      place.Finite(p[i], names[i], Morvelan2d_point::parameter_not_finite);
    }
    const double man = p[0], m = p[1], ka = p[2], d = p[3], da = p[4], dm = p[5], beta = p[6], theta = p[7],
                 cmin = p[8], Qlevel = p[9], eps = p[10];
    Long ndiv = 0;
    place.Required(ndiv, "ndiv");
    TZ_CHECK(num > 0, kUnit);
    TZ_CHECK(man > 0.0, kUnit);
    TZ_CHECK(m > 0.0, kUnit);
    TZ_CHECK(ka > 0.0, kUnit);
    TZ_CHECK(d >= da, kUnit);
    TZ_CHECK(da >= 0.0, kUnit);
    TZ_CHECK(0.0 <= dm && dm < da, kUnit);
    TZ_CHECK(beta >= 1.0, kUnit);
    TZ_CHECK(0.0 <= theta && theta <= 1.0, kUnit);
    TZ_CHECK(cmin > 0.0, kUnit);
    TZ_CHECK(Qlevel > 0.0, kUnit);
    TZ_CHECK(eps > 0.0, kUnit);
    TZ_CHECK(ndiv > 0, kUnit);
    AddArrays(place, ndiv, arrays, bound);
    Edge* e = place.RecordEdge(num, given, "parameter", Morvelan2d_point::parameter_edge_unknown,
                               Morvelan2d_point::parameter_edge_twice);
    {
      Memory_site site(Morvelan2d_point::parameter_divisions_memory, "double", ndiv + 1, 1, nullptr,
                       Memory_failure::report);
      try {
        e->ParametersInFlowModel(man, m, ka, d, da, dm, beta, theta, cmin, Qlevel, eps, ndiv, mDt);
      } catch (const std::bad_alloc&) {
        std::fputs(
            place.Line("no memory for the discharges of the edge's " + std::to_string(ndiv) + " divisions").c_str(),
            stderr);
        Oprint(stderr, "    ");
        tz::stop(5);
      }
    }
  }
  place.RefuseRecordsBeyond(numberOfEdges, Morvelan2d_point::parameter_records_beyond,
                            "the file must hold one record for each edge of the network");
  // As many records as edges, none unknown and none twice: every edge has
  // its parameters.
}

std::uint64_t Morvelan2d::ArraysBound() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return UINT64_MAX;  // unknown: no bound but the allocation's
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) / 2;
}

void Morvelan2d::AddArrays(const ReadingPlace& place, Long ndiv, std::uint64_t& arrays, std::uint64_t bound) const {
  // The nodes of an edge are counted in 32 bits.
  if (ndiv > LONG_MAX32 - 1)
    place.Refuse(Morvelan2d_point::parameter_divisions_beyond,
                 "ndiv " + std::to_string(ndiv) + " is above 2147483646: an edge has at most 2147483646 divisions");
  // Two arrays of ndiv + 1 discharges.
  arrays += 2 * sizeof(double) * (static_cast<std::uint64_t>(ndiv) + 1);
  if (arrays <= bound) return;
  place.Refuse(Morvelan2d_point::parameter_divisions_beyond,
               "ndiv " + std::to_string(ndiv) + " would take the discharge arrays of the edges read so far to " +
                   std::to_string(arrays) + " bytes, more than half this machine's memory (" + std::to_string(bound) +
                   " bytes): give the edges fewer divisions");
}

void Morvelan2d::ReadDischarges() {
  Copy fpDis(dataFileOpen(edgeDisFileName.c_str()));
  TZ_CHECK_TEXT(fpDis != nullptr, kUnit, "(fpDis = dataFileOpen(edgeDisFileName)) != NULL");
  ReadingPlace place(*this, edgeDisFileName, fpDis.get(), ReadingPlace::Kind::kRecords,
                     Morvelan2d_point::discharge_record_unread, 3);
  place.ReadHead("Morvelan Initial State Form", Morvelan2d_point::discharge_file_format,
                 Morvelan2d_point::discharge_file_count);
  std::vector<char> given(static_cast<std::size_t>(numberOfEdges), 0);
  for (Long k = 0; k < numberOfEdges; k++) {
    place.Record(k + 1);
    Long num = 0;
    place.Required(num, "the edge number");
    place.Number(&num);
    double dis[2];
    static const char* const names[] = {"the discharge at the upper end", "the discharge at the lower end"};
    for (int i = 0; i < 2; i++) {
      place.Required(dis[i], names[i]);
      place.Finite(dis[i], names[i], Morvelan2d_point::discharge_not_finite);
    }
    const double updis = dis[0], lowdis = dis[1];
    TZ_CHECK(num > 0, kUnit);
    TZ_CHECK(updis >= 0.0, kUnit);
    TZ_CHECK(lowdis >= 0.0, kUnit);
    Edge* e = place.RecordEdge(num, given, "discharge", Morvelan2d_point::discharge_edge_unknown,
                               Morvelan2d_point::discharge_edge_twice);
    e->Discharge(updis, lowdis);
    e->CalcSatArea();
  }
  place.RefuseRecordsBeyond(numberOfEdges, Morvelan2d_point::discharge_records_beyond,
                            "the file must hold one record for each edge of the network");
  // As many records as edges, none unknown and none twice: every edge has
  // its discharges.
}
