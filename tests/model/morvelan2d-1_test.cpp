/*
 * Tests how topographic edge records for a runoff model are read, and what is derived from them.
 * ReadEdge parses one record, and ReadNetwork parses several in a row from one text. Both take a
 * record-layout version from 2 to 5. The checks cover the stored point, the upper and lower lists,
 * slope geometry, distribution rate, upper area and outlet flag. Death and exit tests pin the
 * exact assertion or message for each kind of bad input. The RegisterUpperEdge tests cover the
 * slot list filled after reading. The last suite writes a connection file and a parameter file,
 * and lets Morvelan2d::Set_parameter choose the version from the file's format line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "edge.h"
#include "edge_probe.h"
#include "morvelan2d-1.h"
#include "qavlen/files_testing.h"

namespace {

// --- one record --------------------------------------------------------------

struct RecordCase {
  const char* name;
  int type;
  const char* text;
  // Edge number expected after the read; the death cases show a read stops on any number that is
  // not positive.
  Long num;
  double x, y, z;
  // Upper list exactly as written, negative entries included; an empty list still expects one
  // slot, see the UpperSlots check.
  std::vector<Long> upper;
  // 1 for a slope, which carries length, gradient and area; 2 for a river, which carries none. Any
  // other value is refused.
  Int atr;
  Int lowest;
  double len, grd, area;   // as in the file (slope edges); grd after the floor
  double dist, upperArea;  // versions 3 and 5; else 0
};

// Lets gtest show a failing case by its name rather than as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class TopographicDataTest : public ::testing::TestWithParam<RecordCase> {};

// Items are read as whitespace-separated values, so line breaks carry no meaning. The order is:
// number; the point (x y z in versions 2 and 3); upper count and list; lower count and list;
// attribute; then length, gradient and area for slopes; then rate and upper area in versions 3 and
// 5. Versions 4 and 5 instead give two nodes as id x y z each, and the point is their midpoint.
// For example, nodes (10,20,105) and (14,28,95) give (12,24,100).
TEST_P(TopographicDataTest, ReadsTheRecord) {
  const RecordCase& c = GetParam();
  Edge e;
  ReadEdge(e, c.text, c.type);
  EXPECT_EQ(e.Num(), c.num);
  EXPECT_DOUBLE_EQ(e.X(), c.x);
  EXPECT_DOUBLE_EQ(e.Y(), c.y);
  EXPECT_DOUBLE_EQ(e.Z(), c.z);
  ASSERT_EQ(e.NumberOfUpperEdges(), static_cast<Int>(c.upper.size()));
  for (std::size_t i = 0; i < c.upper.size(); i++) EXPECT_EQ(e.UpperEdgeNumArray(static_cast<int>(i)), c.upper[i]) << i;
  // An edge with no upper edges still gets one slot, so an empty list expects 1 rather than 0.
  EXPECT_EQ(EdgeProbe::UpperSlots(e), c.upper.empty() ? 1u : c.upper.size());
  EXPECT_EQ(e.Atr(), c.atr);
  // As the cases show, a river is flagged EDGE_YES only when its lower list holds no negative
  // entry: 4 5 or 12 qualify, 4 -5 does not. Slopes stay EDGE_NO even with an empty lower list.
  EXPECT_EQ(e.LowestEdge(), c.lowest);
  // With g the file gradient, length becomes the slope length len·sqrt(g²+1), gradient becomes the
  // sine g/sqrt(g²+1), and Cos is the cosine. Width is area over the horizontal length. For
  // example, len 80, g 0.25 and area 1600 give width 20, length ≈ 82.46 and gradient ≈ 0.2425.
  if (c.atr == 1) {
    // Exact comparison, since the area is kept as read.
    EXPECT_EQ(e.Area(), c.area);
    EXPECT_DOUBLE_EQ(e.Width(), c.area / c.len);
    // A zero or negative file gradient is raised to 0.00001 before these values are derived, which
    // is why those cases list 0.00001.
    EXPECT_DOUBLE_EQ(e.Length(), c.len * std::sqrt(c.grd * c.grd + 1));
    EXPECT_DOUBLE_EQ(e.Gradient(), c.grd / std::sqrt(c.grd * c.grd + 1));
    EXPECT_NEAR(EdgeProbe::Cos(e), 1 / std::sqrt(c.grd * c.grd + 1), 1e-12);
  } else {
    // A river keeps no slope geometry, so all four values must read as exactly zero.
    EXPECT_EQ(e.Area(), 0.0);
    EXPECT_EQ(e.Width(), 0.0);
    EXPECT_EQ(e.Length(), 0.0);
    EXPECT_EQ(e.Gradient(), 0.0);
  }
  EXPECT_EQ(EdgeProbe::Dist(e), c.dist);
  EXPECT_EQ(e.UpperArea(), c.upperArea);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Versions, TopographicDataTest,
    ::testing::Values(
        RecordCase{"v2_slope", 2, "5 10.5 20 30\n2 1 -6\n1 -9\n1 100 0.75 3000\n", 5, 10.5, 20,
                   30, {1, -6}, 1, EDGE_NO, 100, 0.75, 3000, 0, 0},
        RecordCase{"v2_slope_line_breaks_carry_no_meaning", 2,
                   "5\n10.5\n20 30 2\n1\n-6 1\n-9 1 100\n0.75\n3000", 5, 10.5, 20, 30, {1, -6}, 1,
                   EDGE_NO, 100, 0.75, 3000, 0, 0},
        RecordCase{"v2_gradient_zero_is_floored", 2, "8 0 0 0 0 0 1 40 0 400", 8, 0, 0, 0, {}, 1,
                   EDGE_NO, 40, 0.00001, 400, 0, 0},
        RecordCase{"v2_negative_gradient_is_floored", 2, "8 0 0 0 0 0 1 40 -0.3 400", 8, 0, 0, 0,
                   {}, 1, EDGE_NO, 40, 0.00001, 400, 0, 0},
        RecordCase{"v2_river_without_receiver_is_outlet", 2, "3 1 2 3 2 1 2 2 4 5 2", 3, 1, 2, 3,
                   {1, 2}, 2, EDGE_YES, 0, 0, 0, 0, 0},
        RecordCase{"v2_river_with_receiver_is_not_outlet", 2, "3 1 2 3 2 1 2 2 4 -5 2", 3, 1, 2,
                   3, {1, 2}, 2, EDGE_NO, 0, 0, 0, 0, 0},
        RecordCase{"v2_slope_without_receiver_is_not_outlet", 2, "3 0 0 0 0 0 1 10 1 10", 3, 0,
                   0, 0, {}, 1, EDGE_NO, 10, 1, 10, 0, 0},
        RecordCase{"v3_slope_with_rate_and_upper_area", 3,
                   "12 1 1 1 1 -13 1 -20 1 60 0.2 1200 0.4 5300.5", 12, 1, 1, 1, {-13}, 1,
                   EDGE_NO, 60, 0.2, 1200, 0.4, 5300.5},
        RecordCase{"v3_river_with_rate", 3, "20 1 1 1 2 12 -21 0 2 0.5 0", 20, 1, 1, 1,
                   {12, -21}, 2, EDGE_YES, 0, 0, 0, 0.5, 0},
        RecordCase{"v4_slope_point_is_midpoint", 4,
                   "9 101 10 20 105 102 14 28 95 1 4 1 -10 1 80 0.25 1600", 9, 12, 24, 100, {4},
                   1, EDGE_NO, 80, 0.25, 1600, 0, 0},
        RecordCase{"v4_river", 4, "10 102 14 28 95 103 20 28 90 2 9 -11 1 12 2", 10, 17, 28,
                   92.5, {9, -11}, 2, EDGE_YES, 0, 0, 0, 0, 0},
        RecordCase{"v5_slope", 5, "9 101 10 20 105 102 14 28 95 0 1 -10 1 80 0.25 1600 1 0", 9,
                   12, 24, 100, {}, 1, EDGE_NO, 80, 0.25, 1600, 1, 0},
        RecordCase{"v5_river", 5, "10 102 14 28 95 103 20 28 90 1 9 1 -12 2 0.25 77", 10, 17,
                   28, 92.5, {9}, 2, EDGE_NO, 0, 0, 0, 0.25, 77}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(TopographicData, ConsecutiveRecordsShareOneStream) {
  Network net;
  // Three version-2 records share one text. Each read starts where the previous one ended, so the
  // third record, a river, is found only if both slope records consumed exactly their own items.
  ReadNetwork(net, 3,
              "1 0 0 0 0 1 -2 1 10 0.1 100\n"
              "2 0 0 0 1 1 1 -3 1 20 0.1 300\n"
              "3 0 0 0 1 2 0 2\n",
              2);
  EXPECT_EQ(net[0].Num(), 1);
  EXPECT_EQ(net[1].Num(), 2);
  // Edge 2's area of 300 shows its slope values came from its own record, not from edge 1's.
  EXPECT_EQ(net[1].Area(), 300.0);
  EXPECT_EQ(net[2].Num(), 3);
  EXPECT_EQ(net[2].Atr(), 2);
}

// --- record errors -------------------------------------------------------------

struct BadRecord {
  const char* name;
  int type;
  const char* text;
  // The condition text exactly as it appears in the failed assertion.
  const char* condition;
};

void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.name; }

class TopographicDataDeathTest : public ::testing::TestWithParam<BadRecord> {};

TEST_P(TopographicDataDeathTest, StopsWithTheFailedCondition) {
  const BadRecord& c = GetParam();
  Edge e;
  // The pattern anchors the whole of stderr: the file name, any line number, and the condition.
  // ftest::escaped turns the condition into a literal, because it holds regex characters such as
  // parentheses, dots, '*', '&' and '|'.
  EXPECT_DEATH(ReadEdge(e, c.text, c.type),
               "^morvelan2d-1\\.cpp:[0-9]+: Assertion `" + ftest::escaped(c.condition) + "' failed\\.\n$");
}

// One read check serves both the upper and the lower lists, so a short list of either kind fails
// kNumRead.
const char* const kUpperRead = "fscanf(fpTopo, \"%d\", &numberOfUpperEdges) == 1";
const char* const kNumRead = "fscanf(fpTopo, \"%ld\", &num) == 1";
const char* const kTmpRead = "fscanf(fpTopo, \"%d\", &tmp) == 1";
const char* const kSlopeRead = "fscanf(fpTopo, \"%lf %lf %lf\", &wlen, &wgrd, &warea) == 3";
const char* const kDistRead = "fscanf(fpTopo, \"%lf %lf\", &mDist, &mUpperArea) == 2";
const char* const kSlopeFinite = "std::isfinite(wlen) && std::isfinite(wgrd) && std::isfinite(warea)";
const char* const kDistFinite = "std::isfinite(mDist) && std::isfinite(mUpperArea)";

// NaN fails the comparison checks (wlen > 0.0, mUpperArea >= 0.0) before the finiteness check is
// reached. A NaN gradient has no range check, so it falls to kSlopeFinite. Infinities pass the
// comparisons and stop at the finiteness checks. An empty text ends at mNum > 0. An upper count of
// 2000000000 followed by two entries ends at the first missing entry. In version 3 a river also
// needs its rate and upper area.
INSTANTIATE_TEST_SUITE_P(
    Assertions, TopographicDataDeathTest,
    ::testing::Values(BadRecord{"empty_file", 2, "", "mNum > 0"},
                      BadRecord{"zero_number", 2, "0 0 0 0 0 0 1 1 1 1", "mNum > 0"},
                      BadRecord{"negative_number", 4, "-4 1 0 0 0 2 0 0 0 0 0 2", "mNum > 0"},
                      BadRecord{"no_upper_count", 2, "1 0 0 0", kUpperRead},
                      BadRecord{"upper_count_not_a_number", 2, "1 0 0 0 x", kUpperRead},
                      BadRecord{"negative_upper_count", 2, "1 0 0 0 -1 0 2", "numberOfUpperEdges >= 0"},
                      BadRecord{"upper_list_short", 2, "1 0 0 0 3 4 5", kNumRead},
                      BadRecord{"huge_upper_count_short_list", 2, "1 0 0 0 2000000000 4 5", kNumRead},
                      BadRecord{"no_lower_count", 2, "1 0 0 0 1 4", kTmpRead},
                      BadRecord{"negative_lower_count", 2, "1 0 0 0 1 4 -2 2", "tmp >= 0"},
                      BadRecord{"lower_list_short", 4, "1 1 0 0 0 2 0 0 0 0 2 -5", kNumRead},
                      BadRecord{"no_attribute", 2, "1 0 0 0 0 1 -3", kTmpRead},
                      BadRecord{"attribute_3", 2, "1 0 0 0 0 0 3 10 0.1", "tmp == 1 || tmp == 2"},
                      BadRecord{"attribute_0", 3, "1 0 0 0 0 0 0", "tmp == 1 || tmp == 2"},
                      BadRecord{"slope_without_area", 2, "1 0 0 0 0 0 1 10 0.1", kSlopeRead},
                      BadRecord{"slope_length_zero", 2, "1 0 0 0 0 0 1 0 0.1 10", "wlen > 0.0"},
                      BadRecord{"slope_length_negative", 4, "1 1 0 0 0 2 0 0 0 0 0 1 -10 0.1 10", "wlen > 0.0"},
                      BadRecord{"slope_area_zero", 2, "1 0 0 0 0 0 1 10 0.1 0", "warea > 0.0"},
                      BadRecord{"slope_length_nan", 2, "1 0 0 0 0 0 1 nan 0.1 10", "wlen > 0.0"},
                      BadRecord{"slope_gradient_nan", 2, "1 0 0 0 0 0 1 10 nan 10", kSlopeFinite},
                      BadRecord{"slope_gradient_inf", 4, "1 1 0 0 0 2 0 0 0 0 0 1 10 inf 10", kSlopeFinite},
                      BadRecord{"slope_length_inf", 2, "1 0 0 0 0 0 1 inf 0.1 10", kSlopeFinite},
                      BadRecord{"slope_area_inf", 3, "1 0 0 0 0 0 1 10 0.1 INF 1 0", kSlopeFinite},
                      BadRecord{"v3_rate_missing", 3, "1 0 0 0 0 0 2 0.5", kDistRead},
                      BadRecord{"v5_rate_missing", 5, "1 1 0 0 0 2 0 0 0 0 0 1 10 0.1 10", kDistRead},
                      BadRecord{"v3_rate_zero", 3, "1 0 0 0 0 0 2 0 10", "mDist > 0.0"},
                      BadRecord{"v5_upper_area_negative", 5, "1 1 0 0 0 2 0 0 0 0 0 2 1 -1", "mUpperArea >= 0.0"},
                      BadRecord{"v3_rate_inf", 3, "1 0 0 0 0 0 2 inf 10", kDistFinite},
                      BadRecord{"v5_upper_area_inf", 5, "1 1 0 0 0 2 0 0 0 0 0 2 1 inf", kDistFinite},
                      BadRecord{"v5_upper_area_nan", 5, "1 1 0 0 0 2 0 0 0 0 0 2 1 nan", "mUpperArea >= 0.0"}),
    [](const ::testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

// An item that is partly a number, or a number not of its kind, is
// refused with its name and what is wrong with it, where a formatted read
// took a part of it.
TEST(TopographicDataDeathTest, ItemsNotWhollyANumberOfTheirKindAreRefused) {
  // Each report quotes the item as written and names it. The cases cover an edge number beyond 32
  // bits, partial numbers (40,5; 1e; 0x1; 5m), a fractional lower edge, and inf where a count is
  // due.
  const struct {
    int type;
    const char* text;
    const char* report;
  } cases[] = {
      {2, "4294967297 0 0 0 0 0 2",
       "the edge number '4294967297' is outside the 32-bit range (-2147483648 to 2147483647)"},
      {2, "1 0 40,5 0 0 0 2", "the point's y '40,5' is only partly a number"},
      {4, "1 1e 0 0 0 2 0 0 0 0 0 2", "the upper node '1e' is only partly a number"},
      {2, "1 0 0 0 0x1 5 0 2", "the number of upper edges '0x1' is only partly a number"},
      {2, "1 0 0 0 0 1 2.5 2", "a lower edge '2.5' is not a whole number"},
      {2, "1 0 0 0 inf 0 2", "the number of upper edges 'inf' is not a finite number"},
      {3, "1 0 0 0 0 0 1 10 0.1 10 5m 0", "the distribution rate '5m' is only partly a number"},
  };
  for (const auto& c : cases) {
    Edge e;
    // The read must end the process with code 1, and the report must be the only text on stderr.
    EXPECT_EXIT(ReadEdge(e, c.text, c.type), ::testing::ExitedWithCode(1), "^" + ftest::escaped(c.report) + "\n$")
        << c.text;
  }
}

TEST(TopographicDataDeathTest, OtherVersionsAreAFormatError) {
  // Only versions 2 to 5 have a record layout; 0, 1 and 6 end with the format message and code 1.
  for (int type : {0, 1, 6}) {
    Edge e;
    EXPECT_EXIT(ReadEdge(e, "1 0 0 0 0 0 2", type), ::testing::ExitedWithCode(1), "^E: data format error$") << type;
  }
}

// --- upper links ---------------------------------------------------------------

TEST(RegisterUpperEdge, FillsTheSlotsInOrderThenRefuses) {
  Edge e, a, b, c;
  // The upper list 5 -6 gives two slots. Registrations fill them in order, and a third finds none
  // free.
  ReadEdge(e, "1 0 0 0 2 5 -6 0 2", 2);
  EXPECT_EQ(e.RegisterUpperEdge(&a), EDGE_YES);
  EXPECT_EQ(e.RegisterUpperEdge(&b), EDGE_YES);
  EXPECT_EQ(e.RegisterUpperEdge(&c), EDGE_NO);
  EXPECT_EQ(EdgeProbe::Upper(e, 0), &a);
  EXPECT_EQ(EdgeProbe::Upper(e, 1), &b);
}

TEST(RegisterUpperEdge, EmptyPointerLeavesTheSlotEmpty) {
  Edge e, a;
  ReadEdge(e, "1 0 0 0 1 5 0 2", 2);
  // A null pointer is accepted but leaves slot 0 free, so the next real edge takes it; after that
  // no slot remains.
  EXPECT_EQ(e.RegisterUpperEdge(nullptr), EDGE_YES);
  EXPECT_EQ(EdgeProbe::Upper(e, 0), nullptr);
  EXPECT_EQ(e.RegisterUpperEdge(&a), EDGE_YES);
  EXPECT_EQ(EdgeProbe::Upper(e, 0), &a);
  EXPECT_EQ(e.RegisterUpperEdge(&a), EDGE_NO);
}

TEST(RegisterUpperEdge, EdgeWithoutUpperEdgesHasOneSlot) {
  Edge e, a;
  // An upper count of 0 still yields one slot, which one registration fills.
  ReadEdge(e, "1 0 0 0 0 0 2", 2);
  EXPECT_EQ(e.NumberOfUpperEdges(), 0);
  EXPECT_EQ(e.RegisterUpperEdge(&a), EDGE_YES);
  EXPECT_EQ(e.RegisterUpperEdge(&a), EDGE_NO);
}

// --- distribution rate, upper area, outlets --------------------------------------

// sqrt(sine of the slope angle) x width: the share weight of a slope edge.
double Weight(double grd, double len, double area) { return std::sqrt(std::sin(std::atan(grd))) * (area / len); }

// Expected values for one edge, listed in the order the records appear in the text.
struct Expect {
  Long num;
  double dist, upperArea;
  Int lowest;
};

struct NetCase {
  const char* name;
  int type;
  int count;
  const char* text;
  std::vector<Expect> expect;
};

void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

class NetworkTest : public ::testing::TestWithParam<NetCase> {};

TEST_P(NetworkTest, RatesAreasAndOutlets) {
  const NetCase& c = GetParam();
  Network net;
  ReadNetwork(net, c.count, c.text, c.type);
  // Guards the loop below against a case whose count and expectations differ.
  ASSERT_EQ(c.expect.size(), static_cast<std::size_t>(c.count));
  for (int i = 0; i < c.count; i++) {
    const Expect& x = c.expect[i];
    // ASSERT, so a shifted record stops the case instead of mismatching every later value.
    ASSERT_EQ(net[i].Num(), x.num);
    EXPECT_NEAR(EdgeProbe::Dist(net[i]), x.dist, 1e-12) << "edge " << x.num;
    // A tolerance relative to the size of the area, since the expected sums are built in a
    // different order.
    EXPECT_NEAR(net[i].UpperArea(), x.upperArea, 1e-9 * (1 + x.upperArea)) << "edge " << x.num;
    EXPECT_EQ(net[i].LowestEdge(), x.lowest) << "edge " << x.num;
  }
}

// kW5 = sqrt(sin(atan 0.3)) × 20 ≈ 10.721 and kW6 = sqrt(sin(atan 0.1)) × 15 ≈ 4.732. Slope 5
// therefore takes ≈ 0.694 of edge 1's 1000 and slope 6 ≈ 0.306.
const double kW5 = Weight(0.3, 50, 1000), kW6 = Weight(0.1, 100, 1500);

// The rate comes from the edges that share an upper node. An edge sharing it with nobody gets 1.
// Slopes sharing it only with slopes split by weight. Once a river is present, all split by count.
// Areas are summed in file order in a single pass, so an upper edge listed later contributes only
// its own area.
INSTANTIATE_TEST_SUITE_P(
    Networks, NetworkTest,
    ::testing::Values(
        // 1 feeds the node where slopes 2 and 3 (equal gradient and width)
        // begin; both feed river 4, the outlet.
        NetCase{"equal_slopes_split_in_half",
                2,
                4,
                "1 0 0 0  0        1 -2  1 50 0.2 1000\n"
                "2 0 0 0  2 1 -3   1 -4  1 40 0.2 800\n"
                "3 0 0 0  2 1 -2   1 -4  1 40 0.2 800\n"
                "4 0 0 0  2 2 3    0     2\n",
                {{1, 1.0, 0.0, EDGE_NO},
                 {2, 0.5, 500.0, EDGE_NO},
                 {3, 0.5, 500.0, EDGE_NO},
                 {4, 1.0, 2 * (800 + 500.0), EDGE_YES}}},
        // Slope 2 shares its upper node with river 3: a river takes an equal
        // share; river 3 shares with slope 2 by count.
        NetCase{"slope_beside_a_river",
                4,
                4,
                "1 1 0 0 0 2 0 0 0  0       1 -2  1 50 0.2 1000\n"
                "2 2 0 0 0 3 0 0 0  2 1 -3  0     1 40 0.4 600\n"
                "3 2 0 0 0 4 0 0 0  2 1 -2  1 5   2\n"
                "9 9 0 0 0 8 0 0 0  0       1 -3  2\n",
                {{1, 1.0, 0.0, EDGE_NO}, {2, 0.5, 500.0, EDGE_NO}, {3, 0.5, 500.0, EDGE_YES}, {9, 1.0, 0.0, EDGE_NO}}},
        // Slopes 5 and 6 share a node with different gradients and widths:
        // shares in proportion to sqrt(gradient) x width; river 7 leaves a
        // node with two other rivers.
        NetCase{"unequal_slopes_and_three_rivers",
                2,
                6,
                "1 0 0 0  0          0      1 50 0.2 1000\n"
                "5 0 0 0  2 1 -6     0      1 50 0.3 1000\n"
                "6 0 0 0  2 1 -5     0      1 100 0.1 1500\n"
                "7 0 0 0  4 5 6 -8 -10 0    2\n"
                "8 0 0 0  0          1 -7   2\n"
                "10 0 0 0 0          0      2\n",
                {{1, 1.0, 0.0, EDGE_NO},
                 {5, kW5 / (kW5 + kW6), 1000 * kW5 / (kW5 + kW6), EDGE_NO},
                 {6, kW6 / (kW5 + kW6), 1000 * kW6 / (kW5 + kW6), EDGE_NO},
                 {7, 1.0 / 3, (1000 + 1000 * kW5 / (kW5 + kW6) + 1500 + 1000 * kW6 / (kW5 + kW6)) / 3, EDGE_YES},
                 {8, 1.0, 0.0, EDGE_NO},
                 {10, 1.0, 0.0, EDGE_YES}}},
        // A river leaving the node with two unequal slopes: all three share
        // by count, the slopes' weights play no part.
        NetCase{"river_beside_unequal_slopes_shares_by_count",
                2,
                4,
                "1 0 0 0  0            3 -2 -3 -4  1 50 0.2 1000\n"
                "2 0 0 0  3 1 -3 -4    0           1 50 0.3 1000\n"
                "3 0 0 0  3 1 -2 -4    0           1 100 0.1 1500\n"
                "4 0 0 0  3 1 -2 -3    0           2\n",
                {{1, 1.0, 0.0, EDGE_NO},
                 {2, 1.0 / 3, 1000.0 / 3, EDGE_NO},
                 {3, 1.0 / 3, 1000.0 / 3, EDGE_NO},
                 {4, 1.0 / 3, 1000.0 / 3, EDGE_YES}}},
        // A chain of slopes: areas accumulate downstream.
        NetCase{"chain",
                2,
                3,
                "1 0 0 0  0    1 -2  1 10 0.1 100\n"
                "2 0 0 0  1 1  1 -3  1 10 0.1 200\n"
                "3 0 0 0  1 2  0     1 10 0.1 400\n",
                {{1, 1.0, 0.0, EDGE_NO}, {2, 1.0, 100.0, EDGE_NO}, {3, 1.0, 300.0, EDGE_NO}}},
        // The same chain listed downstream first: edge 3 sees only the own
        // area of edge 2, without a message.
        NetCase{"chain_listed_downstream_first",
                2,
                3,
                "3 0 0 0  1 2  0     1 10 0.1 400\n"
                "2 0 0 0  1 1  1 -3  1 10 0.1 200\n"
                "1 0 0 0  0    1 -2  1 10 0.1 100\n",
                {{3, 1.0, 200.0, EDGE_NO}, {2, 1.0, 100.0, EDGE_NO}, {1, 1.0, 0.0, EDGE_NO}}},
        // Versions 3 and 5 keep the file's values, even a river draining
        // into a slope.
        NetCase{"v3_values_from_the_file",
                3,
                2,
                "1 0 0 0  0    1 -2  2 0.5 10\n"
                "2 0 0 0  1 1  0     1 10 0.1 200 0.25 7\n",
                {{1, 0.5, 10.0, EDGE_NO}, {2, 0.25, 7.0, EDGE_NO}}}),
    [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

// In versions 2 and 4, a slope whose upper list names a river ends the run with code 1, and the
// message names both edges. Version 3 accepts the same link, as v3_values_from_the_file shows.
TEST(CalcUpperAreaDeathTest, RiverDrainingIntoAnEdgeIsAWrongConnection) {
  for (int type : {2, 4}) {
    const char* text = type == 2 ? "4 0 0 0  0    1 -12  2\n"
                                   "12 0 0 0 1 4  0      1 10 0.1 200\n"
                                 : "4 1 0 0 0 2 0 0 0  0    1 -12  2\n"
                                   "12 2 0 0 0 3 0 0 0 1 4  0      1 10 0.1 200\n";
    Network net;
    EXPECT_EXIT(ReadNetwork(net, 2, text, type), ::testing::ExitedWithCode(1),
                "^wrong connection of edges:\nfrom 4 to 12\n$")
        << type;
  }
}

// --- the file's version line, as the runoff element reads it ----------------------

// One slope edge draining into a river edge, the outlet, in each version.
std::string Records(int type) {
  // The river's lower list is empty, making it the outlet. Versions 3 and 5 also carry a rate of 1
  // on each edge, with upper area 0 for the slope and 1000 for the river.
  switch (type) {
    case 2: return "1 100 200 0  0  1 -2  1 50 0.2 1000\n2 100 300 0  1 1  0  2\n";
    case 3: return "1 100 200 0  0  1 -2  1 50 0.2 1000 1 0\n2 100 300 0  1 1  0  2 1 1000\n";
    case 5:
      return "1 10 100 100 20 11 100 300 10  0  1 -2  1 50 0.2 1000 1 0\n"
             "2 11 100 300 10 12 100 500 5  1 1  0  2 1 1000\n";
    // Version 4, also used for every refused format line.
    default:
      return "1 10 100 100 20 11 100 300 10  0  1 -2  1 50 0.2 1000\n"
             "2 11 100 300 10 12 100 500 5  1 1  0  2\n";
  }
}

struct VersionCase {
  const char* name;
  const char* line;  // the line after "[Data Format Name]"
  int type;          // the version read; 0: the file is refused
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionLineTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionLineTest, GivesTheRecordLayoutOrIsRefused) {
  const VersionCase& c = GetParam();
  cli::Folder d;
  // Lines beginning with '#' stand before the sections and between the format name and the count,
  // so the reader must pass over them.
  ftest::write_file(d.file("net.con"),
                    "# made by hand\n[Comment]\nslope edges 1\nriver edges 1\n"
                    "[Data Format Name]\n" +
                        std::string(c.line) + "\n# the count\n[Number of Total Edges]\n2\n[Data]\n" +
                        Records(c.type == 0 ? 4 : c.type));
  std::string par = "[Data Format Name]\nMorvelan Parameter Format\n[Number of Total Edges]\n2\n[Data]\n";
  // One parameter row for each of the two edges, matching the edge count of 2.
  for (int n : {1, 2}) par += std::to_string(n) + " 0.3 1.667 0.01 1.0 0.3 0.15 4.0 0.65 0.000001 10 0.0001 10\n";
  ftest::write_file(d.file("par.dat"), par);
  // Runs the reader with d's path, so the relative names net.con and par.dat resolve; the result
  // holds the exit status, stdout and stderr.
  cli::Result o = ftest::run(
      [] {
        Morvelan2d m("morvelan2d", 0);
        FILE* f = std::tmpfile();
        // The run's settings, including the two file names, are handed to Set_parameter through a
        // stream rather than a string.
        std::fputs("60 net.con par.dat 0 0 500 500\n", f);
        std::rewind(f);
        m.Set_parameter(f);
        std::fclose(f);
        // Every version gives the river the slope's area, whether computed
        // (2, 4) or read (3, 5).
        if (m.EdgeAt(1).UpperArea() != 1000 || m.EdgeAt(1).LowestEdge() != EDGE_YES) return 99;
        // Adding 10 keeps every version's status apart from the 1 of a refusal and the 99 of a
        // wrong area.
        return 10 + m.TopoDataType();
      },
      d.path());
  if (c.type == 0) {
    EXPECT_EQ(o.status, 1) << o.err;
    // rfind at position 0 is a starts-with test; the refusal message opens with the source file
    // and line.
    EXPECT_EQ(o.err.rfind("E : morvelan2d-1.cpp : 662 : ", 0), 0u) << o.err;
    EXPECT_EQ(o.out, "");
  } else {
    EXPECT_EQ(o.status, 10 + c.type) << o.err;
    // Only the slope adds to the total, so the printed total area is 1000.
    EXPECT_EQ(o.out, "\ttotal area: 1000(m2)\n");
  }
}

// The line must begin at column 0 with "edge connection V." followed by a digit from 2 to 5. A
// trailing CR, text after the digit, or a second digit is ignored, so V.45 reads as 4.
INSTANTIATE_TEST_SUITE_P(Versions, VersionLineTest,
                         ::testing::Values(VersionCase{"v2", "edge connection V.2", 2},
                                           VersionCase{"v3", "edge connection V.3", 3},
                                           VersionCase{"v4", "edge connection V.4", 4},
                                           VersionCase{"v5_with_crlf", "edge connection V.5\r", 5},
                                           VersionCase{"v4_line_goes_on", "edge connection V.4 (dorvask)", 4},
                                           VersionCase{"v4_digit_follows", "edge connection V.45", 4},
                                           VersionCase{"v1_refused", "edge connection V.1", 0},
                                           VersionCase{"v6_refused", "edge connection V.6", 0},
                                           VersionCase{"cut_short_refused", "edge connection V.", 0},
                                           VersionCase{"leading_blank_refused", " edge connection V.4", 0},
                                           VersionCase{"other_format_refused", "edge format V.4", 0}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           // Names each instance after its case, as the other suites do.
                           return std::string(info.param.name);
                         });

}  // namespace
