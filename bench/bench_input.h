// The timing of an input file port's read, for the benchmarks run with
// manual time: the iteration's time is that of the read alone.
#ifndef BENCH_INPUT_H
#define BENCH_INPUT_H

#include <benchmark/benchmark.h>

#include <chrono>

#include "input_f.h"

// Times one Input_data of the port and checks that it then holds `packs`.
inline void TimeInputData(benchmark::State& state, Input_file& port, int packs) {
  auto t0 = std::chrono::steady_clock::now();
  port.Input_data();
  auto t1 = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  if (port.Number_of_data_packs() != packs) state.SkipWithError("packs missing");
}

#endif
