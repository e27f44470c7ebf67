#include "tzcursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  using F = tz::NumberFault;
  const struct {
    const char* item;
    F read;
    Long value;
  } cases[] = {
      {"+5", F::kNone, 5},
      {"-5", F::kNone, -5},
      {"5", F::kNone, 5},
      {"+-5", F::kNotNumber, 0},
      {"++5", F::kNotNumber, 0},
      {"-+5", F::kNotNumber, 0},
      {"+", F::kNotNumber, 0},
      {"-", F::kNotNumber, 0},
      {"+0012", F::kNone, 12},
      {"+2147483647", F::kNone, 2147483647},
      {"+2147483648", F::kOutOf32Bits, 0},
  };
  for (const auto& c : cases) {
    const std::string line = std::string(" ") + c.item + " ";  // the cursor views it
    Tabs it(line);
    Long v = 0;
    EXPECT_EQ(it.IntegerItem(v), c.read) << c.item;
    EXPECT_EQ(it.Item(), c.item);
    if (c.read != F::kNone) continue;
    EXPECT_EQ(v, c.value) << c.item;
    NoPlus refused(c.item);
    EXPECT_EQ(refused.IntegerItem(v), c.item[0] != '+' ? F::kNone : F::kNotNumber) << c.item;
  }
  double r = 0;
  EXPECT_EQ(Tabs("+2.5").RealItem(r), F::kNone);
  EXPECT_EQ(r, 2.5);
  EXPECT_EQ(Tabs("+-2.5").RealItem(r), F::kNotNumber);
  EXPECT_EQ(NoPlus("+2.5").RealItem(r), F::kNotNumber);
  EXPECT_EQ(NoPlus("+1e-400").RealItem(r), F::kNotNumber);  // also where the inline read does not take it
}

// A whole item must be the number up to a separator; a leading number ends
// where the number ends, and the next item starts there.
TEST(ItemCursor, WholeItemsAndLeadingNumbers) {
  Long v = 0;
  double r = 0;
  LineBlanks whole("12x 7\r");
  EXPECT_EQ(whole.IntegerItem(v), tz::NumberFault::kPartly);
  EXPECT_EQ(whole.Item(), "12x");
  EXPECT_EQ(whole.IntegerItem(v), tz::NumberFault::kNone);
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(whole.More());

  White leading("12x\f-3.5e1 .5 inf");
  EXPECT_TRUE(leading.LeadingInteger(v));
  EXPECT_EQ(v, 12);
  EXPECT_EQ(leading.Item(), "12");
  EXPECT_FALSE(leading.LeadingInteger(v));  // "x"
  std::string_view item;
  ASSERT_TRUE(leading.Next(item));
  EXPECT_EQ(item, "x");
  EXPECT_TRUE(leading.LeadingReal(r));
  EXPECT_EQ(r, -35.0);
  EXPECT_TRUE(leading.LeadingReal(r));
  EXPECT_EQ(r, 0.5);
  EXPECT_FALSE(leading.LeadingReal(r));                             // a stream's extraction takes no "inf"
  EXPECT_EQ(Tabs("inf").RealItem(r), tz::NumberFault::kNotFinite);  // a whole real item refuses it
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
// refusal says why, as the classification of a whole item does: the
// common forms read inline, every other form by the classification. The
// item is taken either way, so that a report can show it; the item after
// it is read next.
TEST(ItemCursor, NumberItemsAreWholeOrRefusedAsTheClassificationSays) {
  using F = tz::NumberFault;
  for (const char* item : {"12",
                           "+12",
                           "-0",
                           "007",
                           "2147483647",
                           "-2147483648",
                           "2147483648",
                           "-2147483649",
                           "4294967297",
                           "1e5",
                           "-0.5",
                           ".5",
                           "5.",
                           "1e-320",
                           "1e-400",
                           "40,5",
                           "1e",
                           "1e+",
                           "0x10",
                           "5m",
                           "1.5.2",
                           "infx",
                           "abc",
                           "-",
                           ".",
                           "+-5",
                           "inf",
                           "-nan",
                           "1e999",
                           "-1e999",
                           "123456789012345678",
                           "0.12345678901234567"}) {
    const std::string line = std::string(" ") + item + " 7";
    Tabs ints(line), reals(line);
    Long v = -1, wantV = -1;
    double r = -1, wantR = -1;
    const F integer = tz::ReadWholeInteger(item, wantV);
    F real = tz::ReadWholeReal(item, wantR);
    if (real == F::kNone) {
      EXPECT_EQ(wantR, std::strtod(item, nullptr)) << item;
    }
    EXPECT_EQ(ints.IntegerItem(v), integer) << item;
    if (integer == F::kNone) {
      EXPECT_EQ(v, wantV) << item;
    }
    EXPECT_EQ(reals.RealItem(r), real) << item;
    if (real == F::kNone) {
      EXPECT_EQ(r, wantR) << item;
    }
    EXPECT_EQ(ints.Item(), item);
    EXPECT_EQ(reals.Item(), item);
    EXPECT_EQ(ints.IntegerItem(v), F::kNone) << "after " << item;
    EXPECT_EQ(v, 7);
    EXPECT_EQ(ints.IntegerItem(v), F::kMissing);
    EXPECT_EQ(reals.RealItem(r), F::kNone);
    EXPECT_EQ(reals.RealItem(r), F::kMissing);
  }
  Long v = 0;
  EXPECT_EQ(NoPlus("+5").IntegerItem(v), F::kNotNumber);  // where no '+' may lead a number
}

// A refused item under its name, as the tools' reports give it.
TEST(NamedItems, TheFirstRefusalNamesTheItemAndEndsTheReading) {
  const struct {
    const char* line;
    std::string refusal;
  } cases[] = {
      {"3 40,5 2", "the length \"40,5\" is only partly a number"},
      {"3.0 1 2", "the number \"3.0\" is not a whole number"},
      {"4294967297 1 2", "the number \"4294967297\" is outside the 32-bit range (-2147483648 to 2147483647)"},
      {"3 1e999 2", "the length \"1e999\" is not a finite number"},
      {"3 1", "the area is missing"},
  };
  for (const auto& c : cases) {
    tz::NamedItems<White> items(c.line);
    Long n = 0;
    double length = 0, area = 0;
    EXPECT_FALSE(items.Integer(n, "number") && items.Real(length, "length") && items.Real(area, "area")) << c.line;
    EXPECT_EQ(items.Refusal(), c.refusal);
    EXPECT_FALSE(items.Integer(n, "another")) << "after the refusal";
    EXPECT_EQ(items.Refusal(), c.refusal);
  }
  tz::NamedItems<White> sound("3 1e-400 2");
  Long n = 0;
  double length = -1, area = 0;
  EXPECT_TRUE(sound.Integer(n, "number") && sound.Real(length, "length") && sound.Real(area, "area"));
  EXPECT_EQ(length, 0.0);  // as the C library reads it
}

}  // namespace
