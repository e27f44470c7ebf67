/*
 * Tests the text conversions of the data layer, using item lists built by qtest::item_list and
 * file output captured as text by file_text. data2file writes a value in its bracketed data form
 * and data2ofile writes it in its output form. dstr2data reads one item from a list of NUL-ended
 * items and moves a cursor past it. Whole_items reads items strictly and keeps the first fault
 * with the index of its item. Make_item_list splits an input line into such a list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data2str.h"
#include "qavlen_testing.h"

namespace {

using qtest::file_text;
using qtest::item_list;

TEST(Data2str, DataAndOutputFormsOfScalars) {
  struct Case {
    std::string data, out;
  } cases[] = {
      {file_text([](FILE* f) { data2file(0.25, f); }), file_text([](FILE* f) { data2ofile(0.25, f); })},
      {file_text([](FILE* f) { data2file(1234567.0, f); }), file_text([](FILE* f) { data2ofile(1234567.0, f); })},
      {file_text([](FILE* f) { data2file(0.1f, f); }), file_text([](FILE* f) { data2ofile(0.1f, f); })},
      {file_text([](FILE* f) { data2file(-42, f); }), file_text([](FILE* f) { data2ofile(-42, f); })},
      {file_text([](FILE* f) { data2file(TzLong(LONG_MIN32), f); }),
       file_text([](FILE* f) { data2ofile(TzLong(LONG_MIN32), f); })},
      {file_text([](FILE* f) { data2file(QavlenString("a b"), f); }),
       file_text([](FILE* f) { data2ofile(QavlenString("a b"), f); })},
  };
  // Rows pair with cases by index: the first column is the data form and the second the output
  // form. A new case needs its row in the same place.
  const char* expected[][2] = {{"(0.25)\n", "0.25"}, {"(1.23457e+06)\n", "1.23457e+06"}, {"(0.1)\n", "0.1"},
                               {"(-42)\n", "-42"},   {"(-2147483648)\n", "-2147483648"}, {"(a b)\n", "\"a b\""}};
  for (std::size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    EXPECT_EQ(cases[k].data, expected[k][0]);
    EXPECT_EQ(cases[k].out, expected[k][1]);
  }
}

// Each item is read as int, double and TzLong from the same start. The int forms stop at the first
// non-digit, so "1.5" gives 1 and "0x1A" gives 0, while the double form reads "0x1A" as 26.
// Out-of-range items clamp to the 32-bit limits. An unreadable item leaves 77 and 7.5 untouched.
TEST(Data2str, ReadingFormsParseLikeScanf) {
  struct Case {
    const char* item;
    int as_int;        // starting from 77
    double as_double;  // starting from 7.5
  } cases[] = {
      {"12abc", 12, 12.0},
      {"1.5", 1, 1.5},
      {"abc", 77, 7.5},
      {" -3", -3, -3.0},
      {"+4e2", 4, 400.0},
      {"99999999999", 2147483647, 99999999999.0},
      {"-99999999999", -2147483647 - 1, -99999999999.0},
      {"0x1A", 0, 26.0},
  };
  for (const Case& c : cases) {
    // "next" follows the item, so the test can check where the cursor stops whether the parse
    // succeeded or not.
    std::string list = item_list({c.item, "next"});
    char* cursor = &list[0];
    int i = 77;
    dstr2data(cursor, i);
    EXPECT_EQ(i, c.as_int) << c.item;
    EXPECT_STREQ(cursor, "next") << "the cursor moves past the item whatever it holds";
    // The cursor is reset before each type so every read sees the same item.
    cursor = &list[0];
    double d = 7.5;
    dstr2data(cursor, d);
    EXPECT_EQ(d, c.as_double) << c.item;
    cursor = &list[0];
    TzLong l = 77;
    dstr2data(cursor, l);
    EXPECT_EQ(l.v, c.as_int) << c.item;
  }
  // Reads of mixed types take consecutive items. A text item is a whole NUL-ended string, so its
  // blanks stay. After the last item the cursor rests on the empty item that ends the list.
  std::string list = item_list({"0.1", "text with blanks", "3"});
  char* cursor = &list[0];
  float f = 0;
  QavlenString s;
  int n = 0;
  dstr2data(cursor, f);
  dstr2data(cursor, s);
  dstr2data(cursor, n);
  EXPECT_EQ(f, 0.1f);
  EXPECT_STREQ(s.c_str(), "text with blanks");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(*cursor, '\0');
}

// The empty text cannot be an empty item (that ends the list): its data
// form is a line end between the brackets, and an item of line ends only
// reads as the empty text. Every other text keeps its forms.
TEST(Data2str, EmptyTextHasAnItemOfItsOwn) {
  // The empty text's output form is a pair of quotes; only its data form needs the line end.
  EXPECT_EQ(file_text([](FILE* f) { data2file(QavlenString(""), f); }), "(\n)\n");
  EXPECT_EQ(file_text([](FILE* f) { data2ofile(QavlenString(""), f); }), "\"\"");
  EXPECT_EQ(file_text([](FILE* f) { data2file(QavlenString("x"), f); }), "(x)\n");
  struct Case {
    const char* item;
    const char* text;
  } cases[] = {{"\n", ""}, {"\r\n", ""}, {"\n\n", ""}, {"a\n", "a\n"}, {" \n", " \n"}, {"()", "()"}, {"abc", "abc"}};
  for (const Case& c : cases) {
    std::string list = item_list({c.item, "next"});
    char* cursor = &list[0];
    QavlenString s("before");
    dstr2data(cursor, s);
    EXPECT_STREQ(s.c_str(), c.text) << c.item;
    EXPECT_STREQ(cursor, "next");
  }
}

// Once the cursor is on the end item, every read leaves its target and the cursor unchanged. A
// null cursor reads nothing as well.
TEST(Data2str, ReadsNeverPassTheEndOfTheList) {
  std::string list = item_list({"5"});
  char* cursor = &list[0];
  int a = 1, b = 2;
  double d = 3.5;
  QavlenString s("kept");
  dstr2data(cursor, a);
  // The position after the one real read is saved, so later reads can be shown not to move the
  // cursor.
  char* end = cursor;
  dstr2data(cursor, b);
  dstr2data(cursor, d);
  dstr2data(cursor, s);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(d, 3.5);
  EXPECT_STREQ(s.c_str(), "kept");
  EXPECT_EQ(cursor, end);
  char* null_cursor = nullptr;
  dstr2data(null_cursor, b);
  EXPECT_EQ(b, 2);
}

// Renders a list of NUL-ended items as bracketed items, so an empty item shows as "[]". It steps
// by each item's length plus its NUL and needs the last byte of the vector to be a NUL.
std::string items(const std::vector<char>& list) {
  std::string out;
  std::size_t k = 0;
  while (k < list.size()) {
    std::string item(&list[k]);
    out += "[" + item + "]";
    k += item.size() + 1;
  }
  return out;
}

// Items read whole, as the send-port stock needs them: each read takes its
// item or fails naming it; the first fault stops every read after it.
TEST(WholeItems, ReadOrRefusedNamingTheItem) {
  // Each read is chained with &&, so the first failure skips the rest. The fault index is counted
  // from 0: in {"7", "2.5x"} the fault is at item 1. Running out of items is a fault of its own,
  // marked by Ended.
  struct Case {
    std::string items;
    std::string fault;  // empty: every read succeeds
    int item;           // the item at fault
    bool ended;
  } cases[] = {
      {item_list({"7", "2.5", "1e5", "-0.5", ".5", "5.", "a b"}), "", 0, false},
      {item_list({"7", "2.5x"}), "'2.5x' is only partly a number", 1, false},
      {item_list({"7.0", "2.5"}), "'7.0' is not a whole number", 0, false},
      {item_list({"2147483648", "2.5"}), "'2147483648' is outside the 32-bit range (-2147483648 to 2147483647)", 0,
       false},
      {item_list({"7", "nan"}), "'nan' is not a finite number", 1, false},
      {item_list({"7", "1e999"}), "'1e999' is not a finite number", 1, false},
      {item_list({"7", "0x10"}), "'0x10' is only partly a number", 1, false},
      {item_list({"x", "2.5"}), "'x' is not a number", 0, false},
      {item_list({"7"}), "the block ends here", 1, true},
  };
  for (Case& c : cases) {
    // Whole_items works on the string's own buffer through a pointer to its first byte.
    Whole_items items(&c.items[0]);
    int i = 0;
    double reals[5] = {};
    QavlenString text;
    // In the passing case the reals take "2.5", "1e5", "-0.5", ".5" and "5."; the int takes only a
    // whole number, so "7.0" is refused.
    const bool read = items.Read(i) && items.Read(reals[0]) && items.Read(reals[1]) && items.Read(reals[2]) &&
                      items.Read(reals[3]) && items.Read(reals[4]) && items.Read(text);
    EXPECT_EQ(items.Failed(), !c.fault.empty()) << c.items;
    EXPECT_EQ(items.Fault(), c.fault) << c.items;
    if (c.fault.empty()) {
      EXPECT_TRUE(read);
      EXPECT_EQ(i, 7);
      EXPECT_EQ(reals[1], 1e5);
      EXPECT_EQ(reals[4], 5);
      EXPECT_STREQ(text.c_str(), "a b");
      // Every item has been read here, so nothing is left.
      EXPECT_EQ(items.Left(), 0);
      continue;
    }
    EXPECT_FALSE(read) << c.items;
    EXPECT_EQ(items.Fault_item(), c.item) << c.items;
    EXPECT_EQ(items.Ended(), c.ended) << c.items;
    // Nothing is read after a fault.
    int after = 3;
    EXPECT_FALSE(items.Read(after));
    EXPECT_EQ(after, 3);
    EXPECT_EQ(items.Fault_item(), c.item);
  }
}

// A count or a size is refused before anything is made of it when the
// items after it cannot hold what it counts.
TEST(WholeItems, CountsAndSizesWithinTheItemsAfterThem) {
  // Read_count(a, 2) counts things of two items each. A count of 2 needs 4 items and is accepted,
  // while 3 needs 6 of the 4. The counts 2147483647 and 65536 x 65536 give totals past 32 bits and
  // are still refused rather than wrapping. Read_size also needs rows and columns above 0.
  struct Case {
    std::string items;
    bool size;  // rows and columns, else a count of things of two items
    std::string fault;
    bool ended;
  } cases[] = {
      {item_list({"2", "1", "2", "3", "4"}), false, "", false},
      {item_list({"3", "1", "2", "3", "4"}), false, "the count 3 is more than the 4 items after it hold", true},
      {item_list({"-1"}), false, "the count -1 is negative", false},
      {item_list({"2147483647", "1"}), false, "the count 2147483647 is more than the 1 items after it hold", true},
      {item_list({"2", "2", "1", "2", "3", "4"}), true, "", false},
      {item_list({"2", "3", "1", "2", "3", "4"}), true,
       "the matrix of 2 x 3 elements is more than the 4 items after "
       "it hold",
       true},
      {item_list({"0", "3"}), true, "the matrix of 0 x 3 elements: its rows and columns must be above 0", false},
      {item_list({"65536", "65536", "1"}), true,
       "the matrix of 65536 x 65536 elements is more than the 1 items "
       "after it hold",
       true},
  };
  for (Case& c : cases) {
    Whole_items items(&c.items[0]);
    int a = -7, b = -7;
    const bool read = c.size ? items.Read_size(a, b) : items.Read_count(a, 2);
    EXPECT_EQ(read, c.fault.empty()) << c.items;
    EXPECT_EQ(items.Fault(), c.fault) << c.items;
    EXPECT_EQ(items.Ended(), c.ended) << c.items;
    // A refusal always points at the first item, the count or size itself, and leaves a at its
    // sentinel.
    if (!read) {
      EXPECT_EQ(items.Fault_item(), 0) << c.items;
      EXPECT_EQ(a, -7) << c.items;
    }
  }
}

// Blanks and tabs separate items. Double or single quotes group words, and text right after a
// closing quote starts a new item ('x y'z gives [x y][z]). An open quote runs to the line end.
// Only the first line counts, and two empty items end every list.
TEST(Data2str, ItemListOfAnInputLine) {
  struct Case {
    const char* line;
    const char* items;
  } cases[] = {
      {"3600 0.25\n", "[3600][0.25][][]"},
      {"  \t3600\t 0.25  ", "[3600][0.25][][]"},
      {"7 \"two words\" 'x y'z\n", "[7][two words][x y][z][][]"},
      {"7 \"open quote\n", "[7][open quote][][]"},
      {"7 a\nnot this line", "[7][a][][]"},
      {"", "[][]"},
  };
  for (const Case& c : cases) EXPECT_EQ(items(Make_item_list(c.line)), c.items) << c.line;
  // A long rain record: the list is sized from the line.
  std::string line = "3600";
  for (int k = 0; k < 20000; ++k) line += " 1.25";
  std::vector<char> list = Make_item_list(line.c_str());
  // Trace for 20001 items joined by single blanks: each of the 20000 blanks becomes a NUL, then
  // the last item's NUL and the two empty end items add 3 bytes.
  EXPECT_EQ(list.size(), line.size() + 3);
}

}  // namespace
