// The small basin the tests of the program tmorvelan2d run: its network,
// parameter and initial discharge files, the framework's files, the rain
// and a send-port stock file to restart from, as files of a row of the
// command-line harness.
#ifndef TZ_TESTS_PROGRAM_BASIN_H
#define TZ_TESTS_PROGRAM_BASIN_H

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "cli/cli.h"

namespace pbasin {

// Two slope edges of 20000 m2 each draining into the outlet river edge.
inline const char* const kNet =
    "[Data Format Name]\nedge connection V.4\n[Number of Total Edges]\n3\n[Data]\n"
    "1 10 100 100 20 11 100 300 10 0 2 -3 2 1 200 0.05 20000\n"
    "2 12 300 100 20 11 100 300 10 0 2 -3 1 1 200 0.05 20000\n"
    "3 11 100 300 10 13 100 500 5 2 1 2 0 2\n";

// Their parameters under the count `count`.
inline std::string Params(int count = 3) {
  std::string s =
      "[Data Format Name]\nMorvelan Parameter Format\n[Number of Total Edges]\n" + std::to_string(count) + "\n[Data]\n";
  for (int n = 1; n <= 3; ++n)
    s += std::to_string(n) + " 0.3 1.667 0.001 0.5 0.02 0.005 4.0 0.65 0.000001 10 0.0001 10\n";
  return s;
}

inline const char* const kIni =
    "[Data Format Name]\nMorvelan Initial State Format\n[Number of Total Edges]\n3\n[Data]\n"
    "1 0 0\n2 0 0\n3 0 0\n";

// Records "t 2 2" with every cell v.
inline std::string Rain(std::initializer_list<std::pair<int, double>> recs) {
  std::ostringstream s;
  s << "# radar rain (mm/h)\n";
  for (const auto& r : recs)
    s << r.first << " 2 2\n" << r.second << " " << r.second << "\n" << r.second << " " << r.second << "\n";
  return s.str();
}

inline const std::string kPmt =
    "VirtualRiverBasin vrb 0\n{\nMorvelan2d morvelan2d 0\n300 net.con par.dat 0 0 500 500\n}\n";
inline const std::string kIst = "VirtualRiverBasin vrb 0\n0\n{\nMorvelan2d morvelan2d 0\n0 ini.dat\n}\n";

// The element's description, printed once its network is read.
inline const std::string kLoaded = "    Morvelan2d morvelan2d 0\n        owner > VirtualRiverBasin vrb 0\n";

// The basin above under the rain.
inline cli::Case Basin(const std::string& rain, const std::string& name = "") {
  return cli::Case(name)
      .file("net.con", kNet)
      .file("par.dat", Params())
      .file("ini.dat", kIni)
      .file("tmorvelan2d.pmt", kPmt)
      .file("tmorvelan2d.ist", kIst)
      .file("radarRain_4.dat", rain);
}

// A restart at 600 s of the basin above, with a stock file of the items
// below (each a number of the file, as the program writes it), and the
// rain file of the records it holds.
struct StockItems {
  std::string rain = "12";    // line 11: the rain of 600 s, x cell 0, y row 0
  std::string rows = "2";     // line 17: the rows of the grid of 1200 s
  std::string count = "1";    // line 27: the outflow's count of packs
  std::string time = "600";   // line 29: the time of the outflow
  std::string outflow = "1";  // line 30
  std::string port = "1";     // line 31: the number of the second port
};

inline std::string StockText(const StockItems& s) {
  return "# Send_port data of vrb \n# current_time = 600 \n# \n"
         "VirtualRiverBasin vrb 0 (\n(0) # send_ports number\n(2) # number_of_data_packs\n\n"
         "(600)\n(2)\n(2)\n(" +
         s.rain + ")\n(12)\n(12)\n(12)\n\n(1200)\n(" + s.rows +
         ")\n(2)\n(6)\n(6)\n(6)\n(6)\n)\n{\nMorvelan2d morvelan2d 0 (\n(0) # send_ports number\n(" + s.count +
         ") # number_of_data_packs\n\n(" + s.time + ")\n(" + s.outflow + ")\n(" + s.port +
         ") # send_ports number\n(1) # number_of_data_packs\n\n(600)\n(0.25)\n(2) # send_ports number\n"
         "(1) # number_of_data_packs\n\n(600)\n(100)\n)\n}\n";
}

inline cli::Case Restart(const std::string& stock, const std::string& name = "") {
  return Basin(Rain({{0, 6}, {600, 12}, {1200, 6}}), name)
      .file("tmorvelan2d.ist", "VirtualRiverBasin vrb 0\n600\n{\nMorvelan2d morvelan2d 0\n600 ini.dat\n}\n")
      .file("tmorvelan2d.isd", stock)
      .input("600\n600\nY\n");
}

}  // namespace pbasin

#endif
