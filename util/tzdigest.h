// A digest of bytes, to tell what one run read from what another read: the
// mark of the files a run writes together (qavlen/run_files).
//
// 64-bit FNV-1a taken eight bytes at a time (a word in the machine's byte
// order, each product's high half folded onto its low half; a long piece
// in four lanes of words folded together at its end; the bytes left over
// one at a time), with a final mix, so that every bit of the value depends
// on every byte fed. The same bytes fed in the same pieces give the
// same value; bytes that differ in one word give another. It is no
// protection against a forged file, only a mark that files of different
// runs do not share by chance.
#ifndef TZDIGEST_H
#define TZDIGEST_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tz {

class Digest {
 public:
  // Adds `size` bytes at `data`.
  void Feed(const void* data, std::size_t size);
  // Adds a text, its length first, so that two texts fed one after the
  // other are told from their concatenation.
  void Feed_text(const std::string& text);
  // The digest of everything fed so far; the digest goes on.
  std::uint64_t Value() const;
  // Value() as sixteen hexadecimal digits, "0123456789abcdef".
  std::string Hex() const;

 private:
  std::uint64_t h_ = 14695981039346656037ull;  // the FNV-1a offset basis
};

}  // namespace tz

#endif
