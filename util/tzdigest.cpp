#include "tzdigest.h"

#include <cstdio>
#include <cstring>

namespace tz {

namespace {

constexpr std::uint64_t kPrime = 1099511628211ull;  // the 64-bit FNV prime

}  // namespace

void Digest::Feed(const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = h_;
  // h = (h xor word) * prime, a word of eight bytes at a time; a product
  // carries a difference only towards the high bits, so its high half is
  // folded onto its low half before the next word.
  for (; size >= 8; p += 8, size -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kPrime;
    h ^= h >> 32;
  }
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
