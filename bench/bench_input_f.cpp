// Reading a time-series file: an input file port of doubles reads a year of
// values, one a minute (525 600 lines, "<time> <value>", a comment line
// every day and a blank line every week), and an input file port of arrays
// reads lines of 10 000 values each (lines of any length are read whole).
//
//   bench_input_f [--benchmark_filter=...]
// Series/<lines>: a fresh port reads the file (every pack stocked).
// SeriesReRead/<lines>: the same port after one line was appended: every
//   line is read again, only the new one is stocked.
// LongLines/<lines>: a fresh Vary<double> port reads lines of 10 000 values.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_input.h"
#include "input_f.h"
#include "p_tmp.h"

namespace {

std::string Path(const char* what, int lines) {
  return "/tmp/bench_input_f_" + std::string(what) + "_" + std::to_string(lines) + ".dat";
}

void WriteMinute(FILE* f, int k) {
  if (k % 1440 == 0) std::fprintf(f, "# day %d\n", k / 1440);
  if (k % 10080 == 0) std::fprintf(f, "   \t \n");
  std::fprintf(f, "%d %.3f\n", k * 60, (k % 997) * 0.013);
}

// The series of `lines` minutes (made once, kept for the other cases).
const std::string& Series(int lines) {
  static std::string made;
  if (!made.empty()) return made;
  made = Path("series", lines);
  FILE* f = std::fopen(made.c_str(), "w");
  std::fprintf(f, "# generated gauge series (mm/h)\n");
  for (int k = 0; k < lines; ++k) WriteMinute(f, k);
  std::fclose(f);
  return made;
}

constexpr int kLongCount = 10000;

const std::string& LongLines(int lines) {
  static std::string made;
  if (!made.empty()) return made;
  made = Path("long", lines);
  FILE* f = std::fopen(made.c_str(), "w");
  for (int k = 0; k < lines; ++k) {
    std::fprintf(f, "%d %d", k * 3600, kLongCount);
    for (int i = 0; i < kLongCount; ++i) std::fprintf(f, " %.2f", (i * 7 + k) % 100 * 0.25);
    std::fputc('\n', f);
  }
  std::fclose(f);
  return made;
}

int64_t FileBytes(const std::string& path) { return static_cast<int64_t>(std::filesystem::file_size(path)); }

// One first read of the file by a fresh port of type T; the time of the
// read alone.
template <class T>
void FirstRead(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    auto port = std::make_unique<I_file<T>>(path.c_str());
    port->Switch();
    TimeInputData(state, *port, static_cast<int>(state.range(0)));
  }
  state.SetBytesProcessed(FileBytes(path) * state.iterations());
}

void SeriesFirst(benchmark::State& state) { FirstRead<double>(state, Series(static_cast<int>(state.range(0)))); }

void LongFirst(benchmark::State& state) { FirstRead<Vary<double>>(state, LongLines(static_cast<int>(state.range(0)))); }

void SeriesReRead(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string path = Path("series", lines) + ".grown";
  for (auto _ : state) {
    std::filesystem::copy_file(Series(lines), path, std::filesystem::copy_options::overwrite_existing);
    auto port = std::make_unique<I_file<double>>(path.c_str());
    port->Switch();
    port->Input_data();
    FILE* f = std::fopen(path.c_str(), "a");
    WriteMinute(f, lines);
    std::fclose(f);
    TimeInputData(state, *port, lines + 1);
  }
  state.SetBytesProcessed(FileBytes(path) * state.iterations());
  std::filesystem::remove(path);
}

BENCHMARK(SeriesFirst)->Arg(525600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SeriesReRead)->Arg(525600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LongFirst)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
