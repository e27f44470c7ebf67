// The reading forms of the thirteen port value types from the item list of
// one input line, as an input file port makes a pack of each data line
// (I_file<T>::Make_data_pack). The first byte chooses the type; the rest,
// up to a NUL byte, is the line.
#include <string>

#include "fuzz_support.h"
#include "input_f.h"
#include "p_tmp.h"
#include "tzmatrix.h"

namespace {

template <class T>
void pack_of(const char* line) {
  I_file<T> port("in.dat");
  delete port.Make_data_pack(const_cast<char*>(line));
}

// The item list itself, walked to its end.
void walk(const char* line) {
  std::vector<char> items = Make_item_list(line);
  char* cursor = items.data();
  while (Take_item(cursor)) {
  }
}

// The reader of each value type, in the order of their list; the first
// byte of an input chooses one of them, or the item list.
#define QAVLEN_PACK_OF(T, NAME) &pack_of<T>,
constexpr void (*kPackOf[])(const char*) = {QAVLEN_EACH_VALUE_TYPE(QAVLEN_PACK_OF)};
#undef QAVLEN_PACK_OF
constexpr std::size_t kTypes = sizeof kPackOf / sizeof kPackOf[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  fz::run([&] {
    const char* l = line.c_str();
    const std::size_t k = data[0] % (kTypes + 1);
    if (k < kTypes)
      kPackOf[k](l);
    else
      walk(l);
  });
  return 0;
}
