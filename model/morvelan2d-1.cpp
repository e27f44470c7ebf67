// The runoff element Morvelan2d: its lines in the framework's files, the
// network topology, the time step over all edges and the terminal discharge
// file. Its readers of the network, parameter and initial discharge files:
// morvelan2d-1-readers.cpp.
#include "morvelan2d-1.h"

#include <sys/types.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <sstream>

#include "common.h"
#include "dfopen.h"
#include "edge.h"
#include "model_points.h"
#include "reading_place.h"
#include "tzcheck.h"
#include "tzfile.h"
#include "tzlines.h"
#include "run_files.h"

namespace {
const char* const kUnit = "morvelan2d-1.cpp";
}

// ---------------------------------------------------------------------------
// Edge: network topology
// ---------------------------------------------------------------------------

Int Edge::RegisterUpperEdge(Edge* p) {
  if (nextUpperSlot >= upperEdgeArray.size()) return EDGE_NO;
  upperEdgeArray[nextUpperSlot] = p;
  if (p != nullptr) nextUpperSlot++;  // an empty pointer leaves the slot empty
  return EDGE_YES;
}

void Edge::DistributionRate() {
  if (mAtr == 2) {
    // The inflow at the upper node is shared equally by all edges leaving it.
    int h = 1;
    for (int i = 0; i < numberOfUpperEdges; i++) {
      if (upperEdgeNumArray[i] < 0) h++;
    }
    mDist = 1.0 / h;
    return;
  }
  // A slope edge shares with the slope edges leaving its upper node in
  // proportion to sqrt(gradient) x width; equally when a river edge leaves it.
  double f = std::sqrt(mGrd) * mWidth;
  double g = f;
  double h = 1;
  bool riverLeaves = false;
  for (int i = 0; i < numberOfUpperEdges; i++) {
    if (upperEdgeNumArray[i] >= 0) continue;
    const Edge* k = upperEdgeArray[i];
    h = h + 1;
    if (k->mAtr == 1)
      g = g + std::sqrt(k->mGrd) * k->mWidth;
    else if (k->mAtr == 2)
      riverLeaves = true;
  }
  mDist = riverLeaves ? 1 / h : f / g;
}

const Edge* Edge::UpperRiver() const {
  for (int i = 0; i < numberOfUpperEdges; i++)
    if (upperEdgeNumArray[i] > 0 && upperEdgeArray[i]->mAtr == 2) return upperEdgeArray[i];
  return nullptr;
}

void Edge::CalcUpperArea() {
  if (const Edge* k = UpperRiver()) {
    std::fflush(stdout);
    std::fprintf(stderr, "wrong connection of edges:\n");
    std::fprintf(stderr, "from %d to %d\n", k->mNum, mNum);
    tz::stop(1);
  }
  mUpperArea = 0;
  for (int i = 0; i < numberOfUpperEdges; i++) {
    if (upperEdgeNumArray[i] <= 0) continue;
    const Edge* k = upperEdgeArray[i];
    mUpperArea = mUpperArea + (k->mArea + k->mUpperArea);
  }
  mUpperArea = mUpperArea * mDist;
}

// ---------------------------------------------------------------------------
// Morvelan2d: reading helpers
// ---------------------------------------------------------------------------

namespace {

// A double in the default formatting of an output stream.
std::string StreamText(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

}  // namespace

std::ostream* Morvelan2d::rainSumStream = nullptr;

// ---------------------------------------------------------------------------
// Morvelan2d: construction
// ---------------------------------------------------------------------------

Morvelan2d::Morvelan2d(const char* name, int number) {
  class_name = "Morvelan2d";
  Init(name, number);
}

Morvelan2d::Morvelan2d() { class_name = "Morvelan2d"; }

Morvelan2d::~Morvelan2d() {
  edgeArray.reset();
  treeKeyedByEdgeNumber.Erase();
}

Boolean Morvelan2d::Init(const char* name, int number) {
  rp.Init("rp", 0);
  sp.Init("sp", 0);
  spSarea.Init("spSarea", 0);
  spStorage.Init("spStorage", 0);
  mStorage = 0;
  return Element::Init(name, number, 0, nullptr);
}

int Morvelan2d::Init(const char* name, int number, FILE*) { return Init(name, number); }

int Morvelan2d::Register_receive_ports() { return Register(&rp) == YES ? 1 : 0; }

int Morvelan2d::Register_send_ports() {
  int ok = 1;
  if (Register(&sp) != YES) ok = 0;
  if (Register(&spSarea) != YES) ok = 0;
  if (Register(&spStorage) != YES) ok = 0;
  return ok;
}

void Morvelan2d::Fail(Morvelan2d_point point, const std::string& extra) const {
  std::fflush(stdout);
  Report_values(point, "%s", extra.c_str());
  tz::stop(1);
}

Edge* Morvelan2d::FindEdge(Long num) const {
  TzKeyedData<Long, Edge*>* d = treeKeyedByEdgeNumber.GetPtrToData(num);
  return d ? d->Data() : nullptr;
}

// ---------------------------------------------------------------------------
// Morvelan2d: parameters and network
// ---------------------------------------------------------------------------

int Morvelan2d::Set_parameter(FILE* f) {
  if (initialStateEarly) Fail(Morvelan2d_point::not_ready_to_start, "The initial state came before the parameters.\n");
  ReadParameterLine(f);
  ReadNetwork();
  Oprint(stderr, "    ");
  PrintSlopeArea();
  IndexEdges();
  ReadFlowParameters();
  LinkUpperEdges();
  ShareUpperAreas();
  parameterRead = true;
  return 1;
}

void Morvelan2d::ReadParameterLine(FILE* f) {
  static const char* const kStep = "the time step is a whole number of seconds above 0";
  static const char* const kCell = "the cell size is a length above 0 (m)";
  const char* pmt = Framework_file();
  ReadingPlace place(*this, pmt ? pmt : "", f, ReadingPlace::Kind::kLine, Morvelan2d_point::parameter_line_value);
  // The time step is a whole number; one that is no finite number at all
  // ("inf", "1e999") is named so.
  std::string_view item;
  double notWhole = 0;
  if (place.Look(item) && tz::ReadWholeReal(item, notWhole) == tz::NumberFault::kNotFinite)
    place.Finite(notWhole, "the time step", Morvelan2d_point::parameter_line_not_finite);
  Long dt = 0;
  if (!place.Integer(dt, "the time step", kStep)) Fail(Morvelan2d_point::parameter_line_unread, "");
  if (dt <= 0) place.RefuseRange("the time step", "is not above 0", kStep);
  std::string topo, param;
  if (!place.Word(topo, kMaxFileName) || !place.Word(param, kMaxFileName))
    Fail(Morvelan2d_point::parameter_line_unread, "");
  // The grid: its origin and its cell size.
  double grid[4];
  static const char* const names[] = {"the grid origin x", "the grid origin y", "the cell size in x",
                                      "the cell size in y"};
  for (int i = 0; i < 4; i++) {
    const bool cell = i >= 2;
    if (!place.Real(grid[i], names[i], cell ? kCell : nullptr)) Fail(Morvelan2d_point::parameter_line_unread, "");
    place.Finite(grid[i], names[i], Morvelan2d_point::parameter_line_not_finite);
    if (cell && !(grid[i] > 0.0)) place.RefuseRange(names[i], "is not above 0", kCell);
  }
  mDt = dt;
  mXorig = grid[0];
  mYorig = grid[1];
  mDx = grid[2];
  mDy = grid[3];
  topoFileName = topo;
  paramFileName = param;
}

void Morvelan2d::PrintSlopeArea() const {
  double slopeArea = 0;
  for (Long i = 0; i < numberOfEdges; i++)
    if (edgeArray[i].Atr() == 1) slopeArea += edgeArray[i].Area();
  std::printf("\ttotal area: %s(m2)\n", StreamText(slopeArea).c_str());
}

void Morvelan2d::ShareUpperAreas() {
  // Versions 2 and 4 give no distribution rates and upper areas: they are
  // computed from the network, in which no river edge may drain into
  // another edge (CalcUpperArea stops on it, named first with the file).
  mSumArea = 0;
  for (Long i = 0; i < numberOfEdges; i++) {
    if (mTopoDataType == 2 || mTopoDataType == 4) {
      edgeArray[i].DistributionRate();
      if (const Edge* river = edgeArray[i].UpperRiver()) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "File: %s: the river edge %d drains into edge %d: river reaches in series need an edge "
                     "connection V.3 or V.5 file, which carries each edge's distribution rate and upper area\n",
                     topoFileName.c_str(), river->Num(), edgeArray[i].Num());
      }
      edgeArray[i].CalcUpperArea();
    }
    mSumArea += edgeArray[i].Area();
  }
}

void Morvelan2d::IndexEdges() {
  treeKeyedByEdgeNumber.Erase();
  for (Long i = 0; i < numberOfEdges; i++) {
    Long num = edgeArray[i].Num();
    if (FindEdge(num)) {
      char text[128];
      std::snprintf(text, sizeof text, "Edge %d appears more than once in ", num);
      Fail(Morvelan2d_point::network_edge_twice, text + topoFileName + ".\n");
    }
    treeKeyedByEdgeNumber.Insert(num, &edgeArray[i]);
  }
}

void Morvelan2d::LinkUpperEdges() {
  // An edge listed after an edge it drains into (a late link) gives that
  // edge its outflow of the previous step: counted while linking, told once.
  Long late = 0;
  Long lateFrom = 0, lateTo = 0;  // the records (from 0) of the first late link
  for (Long i = 0; i < numberOfEdges; i++) {
    for (Int k = 0; k < edgeArray[i].NumberOfUpperEdges(); k++) {
      Long num = edgeArray[i].UpperEdgeNumArray(k);
      // The smallest long has no positive form; no edge has that number.
      Long absNum = num < 0 && num != LONG_MIN32 ? -num : num;
      Edge* p = FindEdge(absNum);
      if (!p) {
        char text[128];
        std::snprintf(text, sizeof text, "Edge %d was not found in edgeArray\n", absNum);
        Fail(Morvelan2d_point::upper_edge_unknown, text);
      }
      const Long from = static_cast<Long>(p - edgeArray.get());
      if (num > 0 && from > i && late++ == 0) {
        lateFrom = from;
        lateTo = i;
      }
      TZ_CHECK_TEXT(edgeArray[i].RegisterUpperEdge(p) == EDGE_YES, kUnit,
                    "edgeArray[i].RegisterUpperEdge(p) == (Boolean)YES");
    }
  }
  if (late > 0) WarnLateLinks(late, lateFrom, lateTo);
}

void Morvelan2d::WarnLateLinks(Long late, Long from, Long to) const {
  char text[512];
  std::snprintf(text, sizeof text,
                "File: %s: %d %s from an edge to one listed before it, the first from edge %d (record %d) to "
                "edge %d (record %d): the downstream edge takes the upstream edge's outflow of the previous "
                "step. List the upstream edge first (pelmic writes the edges by number: number them upstream "
                "first).\n",
                topoFileName.c_str(), late, late == 1 ? "link runs" : "links run", edgeArray[from].Num(), from + 1,
                edgeArray[to].Num(), to + 1);
  std::fflush(stdout);
  Warn_values(Morvelan2d_point::late_links, "%s", text);
}

// ---------------------------------------------------------------------------
// Morvelan2d: initial state
// ---------------------------------------------------------------------------

int Morvelan2d::Set_initial_state(FILE* f) {
  Long t = 0;
  std::string name;
  {
    const char* ist = Framework_file();
    ReadingPlace place(*this, ist ? ist : "", f, ReadingPlace::Kind::kLine, Morvelan2d_point::initial_line_value);
    if (!place.Integer(t, "the start time") || !place.Word(name, kMaxDisFileName))
      Fail(Morvelan2d_point::initial_line_unread, "");
  }
  // Without the network the discharges cannot be read. Parameters that come
  // later are refused; none at all is reported at the initial work.
  if (!parameterRead) {
    initialStateEarly = true;
    return 1;
  }
  current_time = t;
  edgeDisFileName = name;
  RefuseTerminalFileOnAnInput();
  ReadDischarges();
  initialStateRead = true;
  return 1;
}

void Morvelan2d::Own_files(std::vector<Own_file>& inputs, std::vector<Own_file>& outputs) {
  inputs.push_back({"edge connection file", topoFileName});
  inputs.push_back({"edge parameter file", paramFileName});
  if (edgeDisFileName.empty()) return;  // no initial-state line read
  inputs.push_back({"initial discharge file", edgeDisFileName});
  outputs.push_back({"terminal discharge file", edgeDisFileName + ".tst"});
}

void Morvelan2d::RefuseTerminalFileOnAnInput() {
  std::vector<Own_file> inputs, outputs;
  Own_files(inputs, outputs);
  const Own_file& tst = outputs.front();
  for (const Own_file& in : inputs) {
    if (tz::SameFile(tst.path.c_str(), in.path.c_str()))
      Fail(Morvelan2d_point::terminal_file_on_input, "The terminal discharge file " + tst.path + " is the " + in.what +
                                                         " " + in.path + ": the end of the run would overwrite it.\n");
  }
}

// ---------------------------------------------------------------------------
// Morvelan2d: initial output and time step
// ---------------------------------------------------------------------------

void Morvelan2d::MapAndSendInitial(const TzMatrix<double>& grid) {
  MapEdgesToCells(static_cast<Long>(grid.GetRows()), static_cast<Long>(grid.GetCols()));
  mapRows = grid.GetRows();
  mapCols = grid.GetCols();
  SendInitial();
}

void Morvelan2d::MapEdgesToCells(Long rows, Long cols) {
  // The cells are searched in blocks of 5 x 5 (fewer on a smaller grid).
  Long cellblk = 5;
  if (rows < cellblk || cols < cellblk) cellblk = rows < cols ? rows : cols;
  for (Long e = 0; e < numberOfEdges; e++) {
    Edge& edge = edgeArray[e];
    if (edge.Atr() != 1) continue;
    if (FindCell(edge, rows, cols, cellblk)) continue;
    char text[256];
    std::snprintf(text, sizeof text,
                  "    Cannot find the cell block in which\n"
                  "    the edge %d (%f, %f) is included.\n",
                  edge.Num(), edge.X(), edge.Y());
    Fail(Morvelan2d_point::edge_outside_grid, text);
  }
}

bool Morvelan2d::FindCell(Edge& edge, Long rows, Long cols, Long cellblk) const {
  const Long bx = (rows + cellblk - 1) / cellblk;
  const Long by = (cols + cellblk - 1) / cellblk;
  const double x = edge.X();
  const double y = edge.Y();
  for (Long I = 0; I < bx; I++) {
    const double blx = mXorig + I * cellblk * mDx;
    const double bux = mXorig + (I + 1) * cellblk * mDx;
    if (!(blx <= x && x < bux)) continue;
    for (Long J = 0; J < by; J++) {
      const double bly = mYorig + J * cellblk * mDy;
      const double buy = mYorig + (J + 1) * cellblk * mDy;
      if (!(bly <= y && y < buy)) continue;
      for (Long i = 0; i < cellblk; i++) {
        if (I * cellblk + i >= rows) {
          char text[256];
          std::snprintf(text, sizeof text,
                        "Can not find the cell which includes the slope unit %d,\n"
                        "which is located at [%f, %f].\n",
                        edge.Num(), x, y);
          Fail(Morvelan2d_point::cell_not_in_block, text);
        }
        const double clx = blx + i * mDx;
        const double cux = blx + (i + 1) * mDx;
        for (Long j = 0; j < cellblk && J * cellblk + j < cols; j++) {
          const double cly = bly + j * mDy;
          const double cuy = bly + (j + 1) * mDy;
          if (clx <= x && x < cux && cly <= y && y < cuy) {
            edge.Gx(I * cellblk + i);
            edge.Gy(J * cellblk + j);
            return true;
          }
        }
      }
    }
  }
  return false;
}

void Morvelan2d::SendInitial() {
  mQoutc = 0;
  double S = 0;
  for (Long e = 0; e < numberOfEdges; e++) {
    const Edge& edge = edgeArray[e];
    if (edge.LowestEdge() == EDGE_YES) mQoutc += edge.DischargeLowerEnd();
    if (edge.Atr() == 1) S += edge.Sarea();
  }
  const double ratio = mSumArea != 0 ? S / mSumArea : std::numeric_limits<double>::quiet_NaN();
  sp.Send_data(current_time, mQoutc);
  spSarea.Send_data(current_time, ratio);
  spStorage.Send_data(current_time, mStorage);
  initialOutputDone = true;
}

int Morvelan2d::Initial_output() {
  if (!parameterRead || !initialStateRead)
    Fail(Morvelan2d_point::not_ready_to_start,
         parameterRead ? "Its initial-state line was not read.\n"
                       : "Its parameters were never read: the parameter file has no block for it.\n");
  if (initialOutputDone) return YES;
  const Data<TzMatrix<double>>* first = nullptr;
  const Data<TzMatrix<double>>* last = nullptr;
  if (rp.Get_data_pack(first, current_time, last, 'b') != YES) return NO;
  MapAndSendInitial(first->Value());
  return YES;
}

int Morvelan2d::Calculate() {
  // The initial output that could not be done at the initial work (no rain
  // at the start time yet) comes before the first step.
  if (!initialOutputDone) {
    if (Initial_output() != YES) return NO;
    initialworkdone_p = 1;
  }

  const Time t = time_add(current_time, time_step);
  RainAt rain;
  if (!RainAround(t, rain)) return NO;
  const StepSums sums = StepEdges(rain);
  SendStep(t, sums);
  return YES;
}

bool Morvelan2d::RainAround(Time t, RainAt& rain) {
  const Data<TzMatrix<double>>* first = nullptr;
  const Data<TzMatrix<double>>* last = nullptr;
  if (rp.Get_data_pack(first, t, last, 'b') != YES) return false;
  const Time ft = first->Data_time();
  const Time lt = last->Data_time();
  // The packs stay as they are: the element reads their grids in place, so
  // that a step costs the cells the edges use, not the whole grid.
  rain.between = t != ft && t != lt;
  const bool atFirst = rain.between || t == ft;
  rain.F = &(atFirst ? first : last)->Value();
  rain.L = &last->Value();
  // The cells were found on the first grid: every later grid must have its shape.
  for (const TzMatrix<double>* g : {rain.F, rain.L}) {
    if (g == rain.L && !rain.between) break;
    if (g->GetRows() != mapRows || g->GetCols() != mapCols) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "The rain grid of time %d has %u x %u cells; the cells of the edges were found "
                    "on a grid of %u x %u.\n",
                    g == rain.F && atFirst ? ft : lt, g->GetRows(), g->GetCols(), mapRows, mapCols);
      Fail(Morvelan2d_point::grid_size_changed, text);
    }
  }
  // Weights of the two records around t, in double (the difference of two
  // times may not fit the time type).
  rain.wf = rain.between ? (static_cast<double>(lt) - t) / (static_cast<double>(lt) - ft) : 1;
  rain.wl = rain.between ? (static_cast<double>(t) - ft) / (static_cast<double>(lt) - ft) : 0;
  rain.t = t;
  rain.ft = atFirst ? ft : lt;
  rain.lt = lt;
  return true;
}

void Morvelan2d::RainWitness::Describe(FILE* f, const Edge& edge) const {
  const double rain = edge.Atr() != 1 ? 0.0
                                      : CellRain(*rain_.F, *rain_.L, rain_.between, rain_.wf, rain_.wl,
                                                 static_cast<unsigned>(edge.Gx()), static_cast<unsigned>(edge.Gy()));
  const char* file = source_ && source_->Object_name() ? source_->Object_name() : "the rain file";
  if (rain_.between)
    std::fprintf(f, "E: edge %d: its rain at the step to %d s: %g mm/h, between the records of times %d and %d of %s\n",
                 edge.Num(), rain_.t, rain, rain_.ft, rain_.lt, file);
  else
    std::fprintf(f, "E: edge %d: its rain at the step to %d s: %g mm/h, the record of time %d of %s\n", edge.Num(),
                 rain_.t, rain, rain_.ft, file);
}

Morvelan2d::StepSums Morvelan2d::StepEdges(const RainAt& grids) {
  const TzMatrix<double>& F = *grids.F;
  const TzMatrix<double>& L = *grids.L;
  const bool between = grids.between;
  const double wf = grids.wf;
  const double wl = grids.wl;
  mQoutn = 0;
  double R = 0, A = 0;
  // The saturated area and the storage of a slope edge are final once it has
  // stepped (no later edge changes them): they are summed in the same pass,
  // in the same order as a second pass would.
  double S = 0, V = 0;
  // An edge whose step fails is reported with the rain it took.
  const RainWitness witness(rp.Sender(), grids);
  const Edge::Witnessed witnessed(&witness);
  for (Long e = 0; e < numberOfEdges; e++) {
    Edge& edge = edgeArray[e];
    const unsigned gx = static_cast<unsigned>(edge.Gx());
    const unsigned gy = static_cast<unsigned>(edge.Gy());
    // Only the cells the slope edges use are computed. A river edge takes
    // no rain and has no area: the cell it keeps is not read, so that a
    // value there that is not a number stays out of the basin's rain.
    const double rain = edge.Atr() != 1 ? 0.0 : CellRain(F, L, between, wf, wl, gx, gy);
    R += edge.Area() * rain;
    A += edge.Area();
    if (edge.Calculate(rain) != EDGE_YES) Fail(Morvelan2d_point::edge_step_failed, "");
    if (edge.LowestEdge() == EDGE_YES) mQoutn += edge.DischargeLowerEnd();
    if (edge.Atr() == 1) {
      S += edge.Sarea();
      V += edge.Storage();
    }
  }
  return StepSums{R, A, S, V};
}

void Morvelan2d::SendStep(Time t, const StepSums& sums) {
  const double ratio = mSumArea != 0 ? sums.S / mSumArea : std::numeric_limits<double>::quiet_NaN();
  sp.Send_data(t, mQoutn);
  spSarea.Send_data(t, ratio);
  spStorage.Send_data(t, sums.V);

  mQoutc = mQoutn;
  // Without slope edges no rain falls on the basin: its mean is given as 0.
  const double basinRain = sums.A != 0 ? sums.R / sums.A : 0.0;
  std::printf("[%s %d] %d : %f   ", Object_name() ? Object_name() : "", Object_number(), t, mQoutn);
  std::printf("all_rain = %f\n", basinRain);
  if (rainSumStream) *rainSumStream << t << " " << basinRain << "\n";
}

// ---------------------------------------------------------------------------
// Morvelan2d: terminal state
// ---------------------------------------------------------------------------

int Morvelan2d::Save_terminal_state(FILE* fp) {
  TZ_CHECK_TEXT(fp != nullptr, kUnit, "fp != NULL");
  const std::string name = edgeDisFileName + ".tst";
  std::fprintf(fp, "%d %s\n", current_time, name.c_str());
  // Written whole beside its name, marked and put in place with the
  // system's other terminal files; on its own, alone.
  Terminal_files* run = Terminal_files_of(*this);
  Terminal_files alone;
  Terminal_files& files = run ? *run : alone;
  tz::FileReplacement file(name);
  FILE* out = files.Open(file);
  if (!out) {
    std::fflush(stdout);
    Report_fopen(Morvelan2d_point::terminal_file_cannot_create, name.c_str(), "w", file.Cause());
    return 0;
  }
  // A set that failed before (its terminal-state file could not be made)
  // puts nothing in place: the file can be made, nothing more to know.
  if (files.Failed()) return 0;
  std::fputs(
      "[Comment]\n"
      "These are discharge data at both ends of all edges.\n"
      "Each column in [Data] section is as follows:\n"
      "<edge number>\n"
      "<discharge at upper end(m3/s)>\n"
      "<discharge at lower end(m3/s)>\n",
      out);
  std::fputs("[Data Format Name]\nMorvelan Initial State Format\n", out);
  std::fprintf(out, "[Number of Total Edges]\n%d\n", numberOfEdges);
  std::fputs("[Data]\n", out);
  for (Long i = 0; i < numberOfEdges; i++) {
    double up = 0, low = 0;
    edgeArray[i].Discharge(&up, &low);
    std::fprintf(out, "%d %f %f\n", edgeArray[i].Num(), up, low);
  }
  // A file that could not be written whole replaces nothing: it would not
  // restart the run.
  if (!files.Close(file, out)) {
    std::fflush(stdout);
    Report_fwrite(Morvelan2d_point::terminal_file_write_failed, name.c_str(), file.Cause());
    return 0;
  }
  std::string unplaced, cause;
  if (run || alone.Put_in_place(unplaced, cause)) return 1;
  std::fflush(stdout);
  Report_fwrite(Morvelan2d_point::terminal_file_write_failed, name.c_str(), cause);
  return 0;
}
