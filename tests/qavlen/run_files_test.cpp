// The files of a run: the mark of a run and its line. The checks between
// the files and the terminal files are shown end to end, as the program
// tmorvelan2d runs (tests/model/tmorvelan2d_test.cpp), and by the total
// system's tests (total_test.cpp).
#include "run_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunMark, ItsLineIsReadBackAndNothingElseIsAMark) {
  const Run_mark mark{0x0123456789abcdefull, 1800};
  EXPECT_EQ(mark.Line(), "# run 0123456789abcdef at 1800\n");
  Run_mark read;
  ASSERT_TRUE(Run_mark::Read("# run 0123456789abcdef at 1800", read));
  EXPECT_EQ(read, mark);
  const Run_mark earliest{7, -2147483647 - 1};
  const std::string line = earliest.Line();
  ASSERT_TRUE(Run_mark::Read(line.substr(0, line.size() - 1), read)) << line;
  EXPECT_EQ(read, earliest);
  for (const char* line : {
           "# run 0123456789abcdef at 1800 ",       // something after the time
           "# run 0123456789ABCDEF at 1800",        // upper-case digits
           "# run 0123456789abcde at 1800",         // fifteen digits
           "# run 0123456789abcdef at",             // no time
           "# run 0123456789abcdef at 2147483648",  // beyond the system's range
           "# run 0123456789abcdef at +1800",
           "#  run 0123456789abcdef at 1800",
           "# terminal state of vrb ",
       })
    EXPECT_FALSE(Run_mark::Read(line, read)) << line;
}

// The beginning of a mark's line, as a file cut inside it leaves it.
TEST(RunMark, TheBeginningOfAMarkCutShort) {
  const std::string line = "# run 0123456789abcdef at -1800";
  for (std::size_t n = 1; n <= line.size(); ++n) EXPECT_TRUE(Run_mark::Begins(line.substr(0, n))) << n;
  for (const char* text :
       {"", "#x", "# runs", "# run 012z", "# run 0123456789abcdef a", "# run 0123456789abcdef at 1-"})
    EXPECT_EQ(Run_mark::Begins(text), std::string(text) == "# run 0123456789abcdef a") << text;
}

}  // namespace
