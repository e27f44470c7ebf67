#include "tzdigest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string Of(const std::string& text) {
  tz::Digest d;
  d.Feed(text.data(), text.size());
  return d.Hex();
}

// The same bytes in the same pieces give the same value, in sixteen hex
// digits; texts that differ in one bit anywhere (in the words and in the
// bytes left over), or in their length, give others, all different.
TEST(Digest, TheSameBytesGiveTheSameValueAndOtherBytesAnother) {
  // Longer than the lanes take, with words and bytes left over after them.
  const std::string base =
      "VirtualRiverBasin vrb 0\n1800\n{\nMorvelan2d morvelan2d 0\n1800 ini.dat\n}\n"
      "VirtualRiverBasin vrb 0\n1800\n{\nMorvelan2d morvelan2d 0\n1800 ini.dat\n}\n";
  EXPECT_EQ(Of(base), Of(base));
  EXPECT_EQ(Of(base).size(), 16u);
  EXPECT_EQ(Of(base).find_first_not_of("0123456789abcdef"), std::string::npos);
  std::set<std::string> seen{Of(base), Of(""), Of(base + "\n"), Of(base.substr(0, base.size() - 1))};
  EXPECT_EQ(seen.size(), 4u);
  for (std::size_t k = 0; k < base.size(); ++k)
    for (int bit = 0; bit < 8; ++bit) {
      std::string other = base;
      other[k] = static_cast<char>(other[k] ^ (1 << bit));
      EXPECT_TRUE(seen.insert(Of(other)).second) << k << " " << bit;
    }
  // An empty digest is not the digest of nothing fed as a text.
  tz::Digest empty, text;
  text.Feed_text("");
  EXPECT_NE(empty.Value(), text.Value());
}

// Texts fed one after the other are told from their concatenation, and
// from the same texts cut elsewhere.
TEST(Digest, TextsAreToldFromTheirConcatenation) {
  tz::Digest ab, a_b, abc;
  ab.Feed_text("ab");
  ab.Feed_text("c");
  a_b.Feed_text("a");
  a_b.Feed_text("bc");
  abc.Feed_text("abc");
  EXPECT_NE(ab.Value(), a_b.Value());
  EXPECT_NE(ab.Value(), abc.Value());
  EXPECT_NE(a_b.Value(), abc.Value());
}

}  // namespace
