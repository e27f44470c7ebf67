// The runoff element's readers of its own files: the network (the edge
// connection file, a record per edge), the flow parameters (the edge
// parameter file) and the initial discharges (the initial discharge file),
// each read through its comment-free copy at a reading place that names the
// file, the record and the user's line in its reports and failed checks.
// The checks report under the element's unit, morvelan2d-1.cpp.
#include <sys/types.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common.h"
#include "dfopen.h"
#include "edge.h"
#include "model_points.h"
#include "morvelan2d-1.h"
#include "reading_place.h"
#include "tzcheck.h"
#include "tzlines.h"

namespace {
const char* const kUnit = "morvelan2d-1.cpp";
}

// ---------------------------------------------------------------------------
// Edge: one record of an edge connection file (versions 2 to 5)
// ---------------------------------------------------------------------------

void Edge::TopographicData(FILE* fpTopo, int type) {
  ReadNumberAndPoint(fpTopo, type);
  ReadUpperEdges(fpTopo);
  const bool drainsOn = ReadLowerEdges(fpTopo);
  ReadAttribute(fpTopo, drainsOn);
  if (type == 3 || type == 5) ReadDistribution(fpTopo);
}

void Edge::ReadNumberAndPoint(FILE* fpTopo, int type) {
  std::fscanf(fpTopo, "%d", &mNum);
  TZ_CHECK(mNum > 0, kUnit);

  if (type == 2 || type == 3) {
    std::fscanf(fpTopo, "%lf %lf %lf", &mX, &mY, &mZ);
  } else if (type == 4 || type == 5) {
    // Both ends of the edge; its point is their midpoint. The node numbers
    // are not kept.
    Long upNode = 0, lowNode = 0;
    double ux = 0, uy = 0, uz = 0, lx = 0, ly = 0, lz = 0;
    std::fscanf(fpTopo, "%d %lf %lf %lf %d %lf %lf %lf", &upNode, &ux, &uy, &uz, &lowNode, &lx, &ly, &lz);
    mX = (ux + lx) * 0.5;
    mY = (uy + ly) * 0.5;
    mZ = (uz + lz) * 0.5;
  } else {
    std::fflush(stdout);
    std::fprintf(stderr, "E: data format error");
    tz::stop(1);
  }
}

void Edge::ReadUpperEdges(FILE* fpTopo) {
  // The list grows with the entries actually read, so a corrupt count ends
  // at the first missing entry instead of reserving memory for it.
  Long num = 0;
  TZ_CHECK_TEXT(std::fscanf(fpTopo, "%d", &numberOfUpperEdges) == 1, kUnit,
                "fscanf(fpTopo, \"%d\", &numberOfUpperEdges) == 1");
  TZ_CHECK(numberOfUpperEdges >= 0, kUnit);
  upperEdgeNumArray.clear();
  for (int i = 0; i < numberOfUpperEdges; i++) {
    TZ_CHECK_TEXT(std::fscanf(fpTopo, "%d", &num) == 1, kUnit, "fscanf(fpTopo, \"%ld\", &num) == 1");
    upperEdgeNumArray.push_back(num);
  }
  upperEdgeNumArray.resize(numberOfUpperEdges > 0 ? numberOfUpperEdges : 1, 0);
  upperEdgeArray.assign(upperEdgeNumArray.size(), nullptr);
  nextUpperSlot = 0;
}

bool Edge::ReadLowerEdges(FILE* fpTopo) {
  // Only whether one of them receives this edge's water.
  int tmp = 0;
  Long num = 0;
  TZ_CHECK_TEXT(std::fscanf(fpTopo, "%d", &tmp) == 1, kUnit, "fscanf(fpTopo, \"%d\", &tmp) == 1");
  TZ_CHECK(tmp >= 0, kUnit);
  bool drainsOn = false;
  for (int i = 0, n = tmp; i < n; i++) {
    TZ_CHECK_TEXT(std::fscanf(fpTopo, "%d", &num) == 1, kUnit, "fscanf(fpTopo, \"%ld\", &num) == 1");
    if (num < 0) drainsOn = true;
  }
  return drainsOn;
}

void Edge::ReadAttribute(FILE* fpTopo, bool drainsOn) {
  int tmp = 0;
  TZ_CHECK_TEXT(std::fscanf(fpTopo, "%d", &tmp) == 1, kUnit, "fscanf(fpTopo, \"%d\", &tmp) == 1");
  TZ_CHECK(tmp == 1 || tmp == 2, kUnit);
  mAtr = tmp;
  lowestEdge = (mAtr == 2 && !drainsOn) ? EDGE_YES : EDGE_NO;
  if (mAtr != 1) return;

  // The slope: its length, gradient and area.
  double wlen = 0, wgrd = 0, warea = 0;
  TZ_CHECK_TEXT(std::fscanf(fpTopo, "%lf %lf %lf", &wlen, &wgrd, &warea) == 3, kUnit,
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

void Edge::ReadDistribution(FILE* fpTopo) {
  TZ_CHECK_TEXT(std::fscanf(fpTopo, "%lf %lf", &mDist, &mUpperArea) == 2, kUnit,
                "fscanf(fpTopo, \"%lf %lf\", &mDist, &mUpperArea) == 2");
  TZ_CHECK(mDist > 0.0, kUnit);
  TZ_CHECK(mUpperArea >= 0.0, kUnit);
  TZ_CHECK(std::isfinite(mDist) && std::isfinite(mUpperArea), kUnit);
}

// ---------------------------------------------------------------------------
// Morvelan2d: where a reader is in its file
// ---------------------------------------------------------------------------

namespace {

// The characters other than white space from the position of f to its end;
// f is left where it was.
std::uint64_t NonBlankLeft(FILE* f) {
  const off_t at = ftello(f);
  std::uint64_t n = 0;
  char block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0)
    for (std::size_t k = 0; k < got; k++)
      if (!std::isspace(static_cast<unsigned char>(block[k]))) n++;
  std::clearerr(f);
  fseeko(f, at, SEEK_SET);
  return n;
}

// The line after the first one of f beginning with `key` (empty when the
// file ends first); returns the offset of the copy where it begins, -1
// when there is no such key.
std::int64_t LineAfter(FILE* f, const char* key, std::string& line) {
  line.clear();
  if (!tz::SkipTo(f, key)) return -1;
  const std::int64_t at = std::ftell(f);
  tz::ReadLine(f, line);
  return at;
}

}  // namespace

std::string Morvelan2d::ReadingPlace::Where(const std::string& path, Long edge, Long record, std::int64_t line) {
  std::string s = "File: " + path;
  if (edge > 0)
    s += ", edge " + std::to_string(edge);
  else if (record > 0)
    s += ", record " + std::to_string(record);
  if (line > 0) s += ", line " + std::to_string(line);
  return s;
}

void Morvelan2d::ReadingPlace::Print(FILE* err) const {
  if (record_ == 0) {
    const std::int64_t line = countAt_ < 0 ? 0 : dataFileLine(path_.c_str(), countAt_);
    std::fprintf(err, "%s: the edge count under [Number of Total Edges] fails the check below\n",
                 Where(path_, 0, 0, line).c_str());
    return;
  }
  const std::int64_t line = dataFileLine(path_.c_str(), std::ftell(copy_));
  std::fprintf(err, "%s: this record fails the check below\n", Where(path_, EdgeNumber(), record_, line).c_str());
}

void Morvelan2d::ReadingPlace::RefuseValue(Morvelan2d_point position, const int* end, int items, int item,
                                           const char* name) const {
  const std::int64_t start = std::ftell(copy_) - end[items - 1];
  const std::int64_t line = dataFileLine(path_.c_str(), start + end[item] - 1);
  Fail(position, Where(path_, EdgeNumber(), record_, line) + ": " + name + " is not a finite number\n");
}

void Morvelan2d::ReadingPlace::Fail(Morvelan2d_point point, const std::string& extra) const {
  std::fclose(copy_);
  element_.Fail(point, extra);
}

void Morvelan2d::ReadingPlace::ReadHead(const char* format, Morvelan2d_point otherFormat, Morvelan2d_point otherCount) {
  std::string buf;
  if (!tz::SkipTo(copy_, "[Data Format Name]") || !tz::ReadLine(copy_, buf) || !tz::BeginsWith(buf, format))
    Fail(otherFormat, "");
  Long numtmp = 0;
  Count(LineAfter(copy_, "[Number of Total Edges]", buf));
  TZ_CHECK_TEXT(std::sscanf(buf.c_str(), "%d", &numtmp) == 1, kUnit, "sscanf(buf, \"%ld\", &numtmp) == 1");
  if (numtmp != element_.numberOfEdges) Fail(otherCount, path_ + ".\n");
  tz::SkipTo(copy_, "[Data]");
}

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

// ---------------------------------------------------------------------------
// Morvelan2d: the network, the flow parameters and the initial discharges
// ---------------------------------------------------------------------------

void Morvelan2d::ReadNetwork() {
  FILE* fpTopo = dataFileOpen(topoFileName.c_str());
  TZ_CHECK_TEXT(fpTopo != nullptr, kUnit, "(fpTopo = dataFileOpen(s1)) != NULL");
  ReadingPlace place(*this, topoFileName, fpTopo);
  std::string buf;
  mTopoDataType = 0;
  if (tz::SkipTo(fpTopo, "[Data Format Name]") && tz::ReadLine(fpTopo, buf)) {
    static const char* const versions[] = {"edge connection V.2", "edge connection V.3", "edge connection V.4",
                                           "edge connection V.5"};
    for (int v = 0; v < 4; v++)
      if (tz::BeginsWith(buf, versions[v])) mTopoDataType = v + 2;
  }
  if (mTopoDataType == 0) place.Fail(Morvelan2d_point::network_version, "");
  Long numEdges = 0;
  place.Count(LineAfter(fpTopo, "[Number of Total Edges]", buf));
  TZ_CHECK_TEXT(std::sscanf(buf.c_str(), "%d", &numEdges) == 1, kUnit, "sscanf(buf, \"%ld\", &numEdges) == 1");
  TZ_CHECK(numEdges > 0, kUnit);
  numberOfEdges = numEdges;
  tz::SkipTo(fpTopo, "[Data]");
  // A count larger than the records the rest of the file can hold is not
  // believed for the array: every record holds four numbers whose reading
  // is checked (its number, the counts of its upper and lower edges, its
  // attribute), each of at least one character, so the reading stops at a
  // missing record before more edges than that are needed. A wrong count on
  // a short file so stops at that record without reserving its memory.
  const std::uint64_t room = NonBlankLeft(fpTopo) / 4 + 1;
  const Long reserved = static_cast<std::uint64_t>(numEdges) < room ? numEdges : static_cast<Long>(room);
  {
    Memory_site site(Morvelan2d_point::edges_memory, "Edge", reserved, 1, this);
    edgeArray.reset(new Edge[static_cast<std::size_t>(reserved)]);
  }
  for (Long i = 0; i < numberOfEdges; i++) {
    place.Record(i + 1);
    TZ_CHECK(i < reserved, kUnit);
    place.Number(&edgeArray[i]);
    edgeArray[i].TopographicData(fpTopo, mTopoDataType);
  }
  std::fclose(fpTopo);
}

void Morvelan2d::ReadFlowParameters() {
  FILE* fpParam = dataFileOpen(paramFileName.c_str());
  TZ_CHECK_TEXT(fpParam != nullptr, kUnit, "(fpParam = dataFileOpen(s2)) != NULL");
  ReadingPlace place(*this, paramFileName, fpParam);
  place.ReadHead("Morvelan Parameter Form", Morvelan2d_point::parameter_file_format,
                 Morvelan2d_point::parameter_file_count);
  std::vector<char> given(static_cast<std::size_t>(numberOfEdges), 0);
  for (Long k = 0; k < numberOfEdges; k++) {
    Long num = 0;
    double man = 0, m = 0, ka = 0, d = 0, da = 0, dm = 0, beta = 0, theta = 0, cmin = 0, Qlevel = 0, eps = 0;
    int ndiv = 0;
    int end[13] = {};  // characters read through each item
    place.Record(k + 1);
    int n =
        std::fscanf(fpParam, "%d%n %lf%n %lf%n %lf%n %lf%n %lf%n %lf%n %lf%n %lf%n %lf%n %lf%n %lf%n %d%n", &num,
                    &end[0], &man, &end[1], &m, &end[2], &ka, &end[3], &d, &end[4], &da, &end[5], &dm, &end[6], &beta,
                    &end[7], &theta, &end[8], &cmin, &end[9], &Qlevel, &end[10], &eps, &end[11], &ndiv, &end[12]);
    if (n < 13) place.Fail(Morvelan2d_point::parameter_record_unread, "File: " + paramFileName + "\n");
    place.Number(&num);
    place.RefuseNotFinite(Morvelan2d_point::parameter_not_finite, end,
                          {{"man", man},
                           {"m", m},
                           {"ka", ka},
                           {"d", d},
                           {"da", da},
                           {"dm", dm},
                           {"beta", beta},
                           {"theta", theta},
                           {"cmin", cmin},
                           {"Qlevel", Qlevel},
                           {"eps", eps}});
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
    Edge* e = place.RecordEdge(num, given, "parameter", Morvelan2d_point::parameter_edge_unknown,
                               Morvelan2d_point::parameter_edge_twice);
    e->ParametersInFlowModel(man, m, ka, d, da, dm, beta, theta, cmin, Qlevel, eps, ndiv, mDt);
  }
  std::fclose(fpParam);
  // As many records as edges, none unknown and none twice: every edge has
  // its parameters.
}

void Morvelan2d::ReadDischarges() {
  FILE* fpDis = dataFileOpen(edgeDisFileName.c_str());
  TZ_CHECK_TEXT(fpDis != nullptr, kUnit, "(fpDis = dataFileOpen(edgeDisFileName)) != NULL");
  ReadingPlace place(*this, edgeDisFileName, fpDis);
  place.ReadHead("Morvelan Initial State Form", Morvelan2d_point::discharge_file_format,
                 Morvelan2d_point::discharge_file_count);
  std::vector<char> given(static_cast<std::size_t>(numberOfEdges), 0);
  for (Long k = 0; k < numberOfEdges; k++) {
    Long num = 0;
    double updis = 0, lowdis = 0;
    int end[3] = {};  // characters read through each item
    place.Record(k + 1);
    if (std::fscanf(fpDis, "%d%n %lf%n %lf%n", &num, &end[0], &updis, &end[1], &lowdis, &end[2]) < 3)
      place.Fail(Morvelan2d_point::discharge_record_unread, "File: " + edgeDisFileName + "\n");
    place.Number(&num);
    place.RefuseNotFinite(Morvelan2d_point::discharge_not_finite, end,
                          {{"the discharge at the upper end", updis}, {"the discharge at the lower end", lowdis}});
    TZ_CHECK(num > 0, kUnit);
    TZ_CHECK(updis >= 0.0, kUnit);
    TZ_CHECK(lowdis >= 0.0, kUnit);
    Edge* e = place.RecordEdge(num, given, "discharge", Morvelan2d_point::discharge_edge_unknown,
                               Morvelan2d_point::discharge_edge_twice);
    e->Discharge(updis, lowdis);
    e->CalcSatArea();
  }
  std::fclose(fpDis);
  // As many records as edges, none unknown and none twice: every edge has
  // its discharges.
}
