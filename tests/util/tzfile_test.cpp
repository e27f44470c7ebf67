/*
 * Tests tz::SameFile and tz::SameFileWritten, which decide whether two path names refer to one
 * file, and tz::LinkEnd, which follows links to their end. Each test makes a fresh folder and,
 * through In_folder, works inside it, creating plain files, hard links and symbolic links, some
 * dangling or looping. SameFile is true only when both names reach one existing file.
 * SameFileWritten also accepts two names that lead to the same file not made yet.
 */
#include "tzfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli.h"

namespace {

namespace fs = std::filesystem;

TEST(SameFile, ANameAnotherSpellingOrALinkOfOneFile) {
  cli::Folder folder;
  const fs::path dir = folder.path();
  // Names below are relative to the folder, so the absolute spelling dir / "x" must match plain
  // "x".
  cli::In_folder in(folder.path());
  std::ofstream("x") << "x";
  std::ofstream("y") << "x";
  fs::create_directory("sub");
  fs::create_hard_link("x", "hard");
  fs::create_symlink("x", "soft");
  // "gone" is never created, so neither name reaches an existing file and the pair is not the
  // same.
  fs::create_symlink("gone", "dangling");
  const std::string absolute = (dir / "x").string();
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"x", "x", true},        {"./x", "x", true},          {"sub/../x", "x", true},
      {"hard", "x", true},     {"soft", "x", true},         {absolute.c_str(), "x", true},
      {"x", "y", false},       {"x", "sub", false},         {"missing", "missing", false},
      {"missing", "x", false}, {"dangling", "gone", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tz::SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
}

// Names that would write one file: one existing file (as SameFile), or one
// not made yet that both lead to, through other spellings and links.
TEST(SameFileWritten, NamesAndLinksThatLeadToOneFileNotMadeYet) {
  cli::Folder folder;
  cli::In_folder in(folder.path());
  std::ofstream("x") << "x";
  std::ofstream("y") << "x";
  fs::create_directory("sub");
  fs::create_hard_link("x", "hard");
  fs::create_symlink("x", "soft");
  fs::create_symlink("new", "to-new");
  fs::create_symlink("sub/new", "to-sub-new");
  fs::create_symlink("../new", "sub/up-new");
  fs::create_symlink("sub/up-new", "chain");
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"x", "hard", true},
      {"x", "soft", true},
      {"x", "y", false},
      {"x", "new", false},  // one there, one not made yet
      {"new", "./new", true},
      {"new", "sub/../new", true},
      {"new", "to-new", true},
      {"to-new", "chain", true},
      {"sub/new", "to-sub-new", true},
      {"to-sub-new", "./sub/../sub/new", true},
      {"no/new", "no/new", true},
      {"no/new", "./no/new", false},  // no folder to compare
      {"new", "other", false},
      {"new", "sub/new", false},
      {"to-new", "to-sub-new", false},
      {"no/new", "no/other", false},
      {"loop-a", "loop-b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tz::SameFileWritten(c.a, c.b), c.same) << c.a << " " << c.b;
    // Each pair is checked in both orders, so the answer must not depend on which name comes
    // first.
    EXPECT_EQ(tz::SameFileWritten(c.b, c.a), c.same) << c.b << " " << c.a;
  }
  EXPECT_FALSE(fs::exists("new"));  // nothing is made
  // "chain" leads to sub/up-new, whose target ../new is joined to its own folder as "sub/../new"
  // and left unnormalized; a name that is no link is its own end, and a loop gives "".
  EXPECT_EQ(tz::LinkEnd("chain"), "sub/../new");
  EXPECT_EQ(tz::LinkEnd("x"), "x");
  EXPECT_EQ(tz::LinkEnd("loop-a"), "");
}

}  // namespace
