#include "tzdigest.h"

#include <cstdio>
#include <cstring>

namespace tz {

namespace {

constexpr std::uint64_t kPrime = 1099511628211ull;  // the 64-bit FNV prime

}  // namespace

namespace {

// h = (h xor word) * prime; a product carries a difference only towards
// the high bits, so its high half is folded onto its low half.
inline std::uint64_t Step(std::uint64_t h, const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  h = (h ^ word) * kPrime;
  return h ^ (h >> 32);
}

}  // namespace

void Digest::Feed(const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = h_;
  // A long piece in four lanes, one word each in turn, which the processor
  // steps side by side (a grid of rain is hundreds of thousands of words);
  // the lanes are folded into h, each changing it whatever the others are.
  if (size >= 64) {
    std::uint64_t a = h, b = h ^ 1, c = h ^ 2, d = h ^ 3;
    for (; size >= 32; p += 32, size -= 32) {
      a = Step(a, p);
      b = Step(b, p + 8);
      c = Step(c, p + 16);
      d = Step(d, p + 24);
    }
    for (std::uint64_t lane : {a, b, c, d}) {
      h = (h ^ lane) * kPrime;
      h ^= h >> 32;
    }
  }
  for (; size >= 8; p += 8, size -= 8) h = Step(h, p);
  for (; size > 0; ++p, --size) h = (h ^ *p) * kPrime;
  h_ = h;
}

void Digest::Feed_text(const std::string& text) {
  const std::uint64_t length = text.size();
  Feed(&length, sizeof length);
  Feed(text.data(), text.size());
}

std::uint64_t Digest::Value() const {
  // The last bytes' products carry their difference only towards the high
  // bits: the final mix (MurmurHash3's) spreads it over all of them.
  std::uint64_t x = h_;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

std::string Digest::Hex() const {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Value()));
  return text;
}

}  // namespace tz
