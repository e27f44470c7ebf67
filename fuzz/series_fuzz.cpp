// The time-series files of input file ports (I_file<T>::Input_data) for
// every value type: the first byte chooses the type, the rest is the file,
// read as the program does at the start of a run.
#include <string_view>

#include "fuzz_support.h"
#include "input_f.h"
#include "p_tmp.h"
#include "tzmatrix.h"

namespace {

template <class T>
void read_series(const char* path) {
  I_file<T> port(path);
  if (port.Switch() != YES) return;
  port.Input_data();
}

// The reader of each value type, in the order of their list; the first
// byte of an input chooses one.
#define QAVLEN_READ_SERIES(T, NAME) &read_series<T>,
constexpr void (*kReadSeries[])(const char*) = {QAVLEN_EACH_VALUE_TYPE(QAVLEN_READ_SERIES)};
#undef QAVLEN_READ_SERIES
constexpr std::size_t kTypes = sizeof kReadSeries / sizeof kReadSeries[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string s = fz::write_file("in.dat", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const char* path = s.c_str();
  fz::run([&] { kReadSeries[data[0] % kTypes](path); });
  return 0;
}
