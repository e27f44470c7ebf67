#include "tzcursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace std::string_literals;

using Tabs = tz::ItemCursor<tz::Blanks::kBlanksAndTabs>;
using LineBlanks = tz::ItemCursor<tz::Blanks::kLineBlanks>;
using White = tz::ItemCursor<tz::Blanks::kWhiteSpace>;
using NoPlus = tz::ItemCursor<tz::Blanks::kBlanksAndTabs, tz::Plus::kRefused>;

template <class Cursor>
std::vector<std::string> ItemsOf(std::string_view line) {
  Cursor c(line);
  std::vector<std::string> items;
  for (std::string_view item; c.Next(item);) items.emplace_back(item);
  std::string_view after = "x";
  EXPECT_FALSE(c.Next(after));  // the end stays the end
  EXPECT_EQ(after, "x");
  return items;
}

// A cursor views its line: it is made from a line that outlives it (a
// string, a view, a literal), never from a string that dies at the end of
// the statement, which would leave it reading freed memory.
static_assert(std::is_constructible<Tabs, const std::string&>::value, "a string that lives");
static_assert(std::is_constructible<Tabs, std::string_view>::value, "a view");
static_assert(std::is_constructible<Tabs, const char*>::value, "a literal");
static_assert(!std::is_constructible<Tabs, std::string>::value, "a temporary string does not compile");
static_assert(!std::is_constructible<Tabs, std::string&&>::value, "nor a string moved from");
static_assert(!std::is_constructible<Tabs, const std::string&&>::value, "nor a constant temporary");
static_assert(!std::is_constructible<White, std::string>::value && !std::is_constructible<NoPlus, std::string>::value,
              "every policy alike");

// Which characters separate items: the policy of the cursor's type.
TEST(ItemCursor, TheSeparatorsOfEachPolicy) {
  const std::string line = " a\tb\rc\vd\fe\nf \0g "s;
  EXPECT_EQ(ItemsOf<Tabs>(line), (std::vector<std::string>{"a", "b\rc\vd\fe\nf", "\0g"s}));
  EXPECT_EQ(ItemsOf<LineBlanks>(line), (std::vector<std::string>{"a", "b", "c\vd\fe\nf", "\0g"s}));
  EXPECT_EQ(ItemsOf<White>(line), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "\0g"s}));
  EXPECT_TRUE(ItemsOf<Tabs>("").empty());
  EXPECT_TRUE(ItemsOf<LineBlanks>(" \t\r ").empty());
}

// A '+' leads a number unless a sign follows it; the item keeps it.
TEST(ItemCursor, ThePlusRule) {
  const struct {
    const char* item;
    bool read;
    Long value;
  } cases[] = {
      {"+5", true, 5},
      {"-5", true, -5},
      {"5", true, 5},
      {"+-5", false, 0},
      {"++5", false, 0},
      {"-+5", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"+0012", true, 12},
      {"+2147483647", true, 2147483647},
      {"+2147483648", false, 0},
  };
  for (const auto& c : cases) {
    const std::string line = std::string(" ") + c.item + " ";  // the cursor views it
    Tabs it(line);
    Long v = 0;
    EXPECT_EQ(it.Integer(v), c.read) << c.item;
    if (!c.read) continue;
    EXPECT_EQ(v, c.value) << c.item;
    EXPECT_EQ(it.Item(), c.item);
    NoPlus refused(c.item);
    EXPECT_EQ(refused.Integer(v), c.item[0] != '+') << c.item;
  }
  double r = 0;
  EXPECT_TRUE(Tabs("+2.5").Real(r));
  EXPECT_EQ(r, 2.5);
  EXPECT_FALSE(Tabs("+-2.5").Real(r));
  EXPECT_FALSE(NoPlus("+2.5").Real(r));
}

// A whole item must be the number up to a separator; a leading number ends
// where the number ends, and the next item starts there. A read that fails
// leaves the cursor before the item.
TEST(ItemCursor, WholeItemsAndLeadingNumbers) {
  Long v = 0;
  double r = 0;
  LineBlanks whole("12x 7\r");
  EXPECT_FALSE(whole.Integer(v));
  std::string_view item;
  ASSERT_TRUE(whole.Next(item));
  EXPECT_EQ(item, "12x");
  EXPECT_TRUE(whole.Integer(v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(whole.More());

  White leading("12x\f-3.5e1 .5 inf");
  EXPECT_TRUE(leading.LeadingInteger(v));
  EXPECT_EQ(v, 12);
  EXPECT_EQ(leading.Item(), "12");
  EXPECT_FALSE(leading.LeadingInteger(v));  // "x"
  ASSERT_TRUE(leading.Next(item));
  EXPECT_EQ(item, "x");
  EXPECT_TRUE(leading.LeadingReal(r));
  EXPECT_EQ(r, -35.0);
  EXPECT_TRUE(leading.LeadingReal(r));
  EXPECT_EQ(r, 0.5);
  EXPECT_FALSE(leading.LeadingReal(r));  // a stream's extraction takes no "inf"
  EXPECT_TRUE(Tabs("inf").Real(r));      // a whole real in ReadReal's forms does
}

// A form the cursor does not read itself: the reader looks from Here() and
// takes the item up to where the form ends.
TEST(ItemCursor, TakeAnItemOfAFormOfItsOwn) {
  LineBlanks it("  1.5 2.50\r");
  ASSERT_TRUE(it.More());
  const char* c = tz::WrittenRealEnd(it.Here(), it.End());
  ASSERT_TRUE(c != nullptr && it.Ends(c));
  EXPECT_EQ(it.Take(c), "1.5");
  ASSERT_TRUE(it.More());
  c = tz::WrittenRealEnd(it.Here(), it.End());
  EXPECT_EQ(c, nullptr);  // "2.50" is not as PutReal writes it
  std::string_view item;
  ASSERT_TRUE(it.Next(item));
  EXPECT_EQ(item, "2.50");
  EXPECT_FALSE(it.More());
}

// A file's items across its line ends, each with its offset; the lines of
// its head whole; the file left just after what was taken.
TEST(FileItems, ItemsAcrossLinesWithTheirOffsets) {
  const std::string text = "[Count]\r\n 3 x\n\n\t4.5\r\n  y\nrest";
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::rewind(f);
  {
    tz::FileItems items(f, 4);  // blocks smaller than a line
    ASSERT_TRUE(items.SkipTo("[Count]"));
    EXPECT_EQ(items.LineAt(), 0);
    std::string_view line;
    ASSERT_TRUE(items.NextLine(line));
    EXPECT_EQ(line, " 3 x");
    EXPECT_EQ(items.LineAt(), 9);
    std::string_view item;
    ASSERT_TRUE(items.Next(item));  // the rest of the count line was dropped
    EXPECT_EQ(item, "4.5");
    EXPECT_EQ(items.ItemAt(), static_cast<std::int64_t>(text.find("4.5")));
    ASSERT_TRUE(items.Peek(item));
    EXPECT_EQ(item, "y");
    ASSERT_TRUE(items.Peek(item));  // looked at, not taken
    EXPECT_EQ(items.ItemAt(), static_cast<std::int64_t>(text.find('y')));
  }
  // "y" was only looked at: the file stands after "4.5".
  EXPECT_EQ(std::ftell(f), static_cast<long>(text.find("4.5") + 3));
  {
    tz::FileItems items(f);
    std::string_view item;
    std::vector<std::string> rest;
    while (items.Next(item)) rest.emplace_back(item);
    EXPECT_EQ(rest, (std::vector<std::string>{"y", "rest"}));
    EXPECT_EQ(items.ItemAt(), static_cast<std::int64_t>(text.size() - 4));
  }
  EXPECT_EQ(std::ftell(f), static_cast<long>(text.size()));
  std::fclose(f);
}

// An item that is to be a number is read whole or refused, and the
// refusal says why; the item is taken either way, so that a report can
// show it. Each row: the item, then as an integer and as a finite real.
TEST(ItemCursor, NumberItemsAreWholeOrRefusedWithTheReason) {
  using F = tz::NumberFault;
  const struct {
    const char* item;
    F integer, real;
  } cases[] = {
      {"12", F::kNone, F::kNone},
      {"+12", F::kNone, F::kNone},
      {"-0", F::kNone, F::kNone},
      {"007", F::kNone, F::kNone},
      {"2147483647", F::kNone, F::kNone},
      {"-2147483648", F::kNone, F::kNone},
      {"2147483648", F::kOutOf32Bits, F::kNone},
      {"-2147483649", F::kOutOf32Bits, F::kNone},
      {"4294967297", F::kOutOf32Bits, F::kNone},
      {"1e5", F::kNotInteger, F::kNone},
      {"-0.5", F::kNotInteger, F::kNone},
      {".5", F::kNotInteger, F::kNone},
      {"5.", F::kNotInteger, F::kNone},
      {"1e-320", F::kNotInteger, F::kNone},  // a subnormal real is a real
      {"40,5", F::kPartly, F::kPartly},
      {"1e", F::kPartly, F::kPartly},
      {"1e+", F::kPartly, F::kPartly},
      {"0x10", F::kPartly, F::kPartly},
      {"5m", F::kPartly, F::kPartly},
      {"1.5.2", F::kPartly, F::kPartly},
      {"infx", F::kPartly, F::kPartly},
      {"abc", F::kNotNumber, F::kNotNumber},
      {"-", F::kNotNumber, F::kNotNumber},
      {".", F::kNotNumber, F::kNotNumber},
      {"+-5", F::kNotNumber, F::kNotNumber},
      {"inf", F::kNotInteger, F::kNotFinite},
      {"-nan", F::kNotInteger, F::kNotFinite},
      {"1e999", F::kNotInteger, F::kNotFinite},
      {"-1e999", F::kNotInteger, F::kNotFinite},
      {"1e-400", F::kNotInteger, F::kTooSmall},
  };
  for (const auto& c : cases) {
    const std::string line = std::string(" ") + c.item + " 7";
    Tabs ints(line), reals(line);
    Long v = -1;
    double r = -1;
    EXPECT_EQ(ints.IntegerItem(v), c.integer) << c.item;
    EXPECT_EQ(reals.FiniteItem(r), c.real) << c.item;
    EXPECT_EQ(ints.Item(), c.item);
    EXPECT_EQ(reals.Item(), c.item);
    EXPECT_EQ(ints.IntegerItem(v), F::kNone) << "after " << c.item;
    EXPECT_EQ(v, 7);
    EXPECT_EQ(ints.IntegerItem(v), F::kMissing);
    EXPECT_EQ(reals.FiniteItem(r), F::kNone);
    EXPECT_EQ(reals.FiniteItem(r), F::kMissing);
  }
  Long v = 0;
  EXPECT_EQ(NoPlus("+5").IntegerItem(v), F::kNotNumber);  // where no '+' may lead a number
  EXPECT_STREQ(tz::NumberFaultText(F::kPartly), "is only partly a number");
  EXPECT_STREQ(tz::NumberFaultText(F::kOutOf32Bits), "lies outside the 32-bit range, -2147483648 to 2147483647");
}

}  // namespace
