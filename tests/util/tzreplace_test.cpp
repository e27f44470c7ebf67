#include "tzreplace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "cli/cli.h"

namespace {

namespace fs = std::filesystem;
using cli::Folder;

// Writes `text` as the new content of `path` and closes it; false when a
// step failed.
bool Write(tz::FileReplacement& r, const std::string& text) {
  std::FILE* f = r.Open();
  return f && std::fputs(text.c_str(), f) >= 0 && r.Close();
}

// The earlier file stays whole until the new one is complete and put in
// place; a temporary file beside it holds the new content meanwhile, and is
// gone afterwards. The new file keeps the earlier one's permissions; a link
// has the file it leads to replaced.
TEST(FileReplacement, TheEarlierFileStaysUntilTheNewOneIsInPlace) {
  Folder d;
  d.write("state.tst", "earlier\n");
  ASSERT_EQ(chmod(d.file("state.tst").c_str(), 0640), 0);
  {
    tz::FileReplacement r(d.file("state.tst"));
    std::FILE* f = r.Open();
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    EXPECT_EQ(d.read("state.tst"), "earlier\n");
    EXPECT_EQ(d.entries().size(), 2u);  // the temporary file beside it
    ASSERT_TRUE(r.Close());
    EXPECT_EQ(d.read("state.tst"), "earlier\n");
    ASSERT_TRUE(r.Commit());
  }
  EXPECT_EQ(d.read("state.tst"), "new\n");
  EXPECT_EQ(d.entries(), (std::set<std::string>{"state.tst"}));
  struct stat st;
  ASSERT_EQ(stat(d.file("state.tst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  fs::create_directory(d.file("keep"));
  d.write("keep/state.tst", "earlier\n");
  fs::create_symlink("keep/state.tst", d.file("link.tst"));
  tz::FileReplacement link(d.file("link.tst"));
  ASSERT_TRUE(Write(link, "through the link\n") && link.Commit());
  EXPECT_TRUE(fs::is_symlink(d.file("link.tst")));
  EXPECT_EQ(d.read("keep/state.tst"), "through the link\n");
}

// A file not committed, one whose writes fail and a name that cannot be
// written replace nothing and leave no temporary file.
TEST(FileReplacement, AFailureReplacesNothingAndLeavesNoTemporaryFile) {
  Folder d;
  d.write("state.tst", "earlier\n");
  {
    tz::FileReplacement r(d.file("state.tst"));
    ASSERT_TRUE(Write(r, "new\n"));
  }
  EXPECT_EQ(d.entries(), (std::set<std::string>{"state.tst"}));
  EXPECT_EQ(d.read("state.tst"), "earlier\n");

  fs::create_directory(d.file("a folder"));
  tz::FileReplacement folder(d.file("a folder"));
  EXPECT_EQ(folder.Open(), nullptr);
  tz::FileReplacement nowhere(d.file("no/state.tst"));
  EXPECT_EQ(nowhere.Open(), nullptr);

  // Beyond a file-size limit (the signal ignored: the write fails).
  const std::string path = d.file("state.tst");
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        tz::FileReplacement r(path);
        const bool failed = !Write(r, std::string(5000, 'x'));
        std::exit(failed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(d.entries(), (std::set<std::string>{"state.tst", "a folder"}));
  EXPECT_EQ(d.read("state.tst"), "earlier\n");
  // A device is written in place.
  tz::FileReplacement full("/dev/full");
  EXPECT_FALSE(Write(full, std::string(100000, 'x')));
}

// A link to a file that does not exist yet has that file made where it
// points, through every link of a chain and relative to each link's folder;
// the links stay. Links that loop are a failure with its cause.
TEST(FileReplacement, ALinkToAFileNotMadeYetIsWrittenWhereItPoints) {
  Folder d;
  fs::create_directory(d.file("runs"));
  fs::create_symlink("runs/out.e4", d.file("out.e4"));         // relative, dangling
  fs::create_symlink("../chain.e4", d.file("runs/chain.e4"));  // relative to runs/
  fs::create_symlink(d.file("runs/chain.e4"), d.file("first.e4"));
  for (const char* name : {"out.e4", "first.e4"}) {
    tz::FileReplacement r(d.file(name));
    ASSERT_TRUE(Write(r, std::string("new ") + name + "\n") && r.Commit()) << name;
    EXPECT_TRUE(fs::is_symlink(d.file(name))) << name;
  }
  EXPECT_EQ(d.read("runs/out.e4"), "new out.e4\n");
  EXPECT_EQ(d.read("chain.e4"), "new first.e4\n");
  EXPECT_TRUE(fs::is_symlink(d.file("runs/chain.e4")));
  EXPECT_EQ(d.entries(), (std::set<std::string>{"runs", "out.e4", "first.e4", "chain.e4"}));

  fs::create_symlink("loop.b", d.file("loop.a"));
  fs::create_symlink("loop.a", d.file("loop.b"));
  tz::FileReplacement loop(d.file("loop.a"));
  EXPECT_EQ(loop.Open(), nullptr);
  EXPECT_EQ(loop.Error(), ELOOP);
}

// A failure says why, and names the folder where the cause lies.
TEST(FileReplacement, AFailureKeepsItsCauseAndTheFolderWhereItLies) {
  Folder d;
  tz::FileReplacement nowhere(d.file("no/state.tst"));
  EXPECT_EQ(nowhere.Open(), nullptr);
  EXPECT_EQ(nowhere.Cause(), "the folder " + d.file("no") + ": No such file or directory");

  // A link that leads into a folder that does not exist: the folder it names.
  fs::create_symlink("gone/state.tst", d.file("link.tst"));
  tz::FileReplacement link(d.file("link.tst"));
  EXPECT_EQ(link.Create(), nullptr);
  EXPECT_EQ(link.Cause(), "the folder " + d.file("gone") + ": No such file or directory");

  fs::create_directory(d.file("a folder"));
  tz::FileReplacement folder(d.file("a folder"));
  EXPECT_EQ(folder.Open(), nullptr);
  EXPECT_EQ(folder.Cause(), "Is a directory");
  EXPECT_EQ(folder.FailedFolder(), "");

  tz::FileReplacement fine(d.file("state.tst"));
  ASSERT_TRUE(Write(fine, "x\n"));
  EXPECT_EQ(fine.Error(), 0);
  EXPECT_TRUE(fine.Commit());

  EXPECT_EQ(tz::FailureCause(ENOSPC, ""), "No space left on device");
  EXPECT_EQ(tz::FailureCause(EACCES, "/data/run"), "the folder /data/run: Permission denied");
  EXPECT_EQ(tz::FailureCause(0, "/data/run"), "");  // no error known

  // A file opened for writing elsewhere: the folder where a file not made
  // yet would be (through its links), else the file's own cause.
  const struct {
    std::string name;
    int error;
    std::string cause;
  } opened[] = {
      {d.file("no/out.dat"), ENOENT, "the folder " + d.file("no") + ": No such file or directory"},
      {d.file("link.tst"), ENOENT, "the folder " + d.file("gone") + ": No such file or directory"},
      {d.file("a folder"), EISDIR, "Is a directory"},
      {d.file("state.tst"), EACCES, "Permission denied"},
  };
  for (const auto& o : opened) EXPECT_EQ(tz::OpenFailureCause(o.name, o.error), o.cause) << o.name;
}

// Files that belong together are put in place together at their batch's
// Commit, or none of them when one failed; a file committed on its own
// meanwhile is in place at once.
TEST(ReplacementBatch, FilesArePutInPlaceTogetherOrNotAtAll) {
  for (bool fail : {false, true}) {
    Folder d;
    for (const char* n : {"a", "b", "c", "alone"}) d.write(n, std::string("earlier ") + n + "\n");
    if (fail) fs::create_directory(d.file("c.new"));
    tz::ReplacementBatch batch;
    tz::FileReplacement a(d.file("a")), b(d.file("b"));
    ASSERT_TRUE(Write(a, "new a\n") && Write(b, "new b\n"));
    batch.Add(a);
    batch.Add(b);
    tz::FileReplacement alone(d.file("alone"));
    ASSERT_TRUE(Write(alone, "new alone\n") && alone.Commit());
    EXPECT_EQ(d.read("alone"), "new alone\n");
    tz::FileReplacement c(d.file(fail ? "c.new" : "c"));
    EXPECT_EQ(Write(c, "new c\n"), !fail);
    batch.Add(c);
    EXPECT_EQ(d.read("a"), "earlier a\n");
    EXPECT_EQ(batch.Failed(), fail);
    EXPECT_EQ(batch.Commit(), !fail);
    EXPECT_EQ(batch.Unplaced(), "");  // no rename failed
    for (const char* n : {"a", "b", "c"})
      EXPECT_EQ(d.read(n), std::string(fail ? "earlier " : "new ") + n + "\n") << fail;
    EXPECT_EQ(d.entries().size(), fail ? 5u : 4u) << "a temporary file is left";
  }
}

// A rename that fails midway (here the third name became a folder after
// its file was written) puts nothing in place: the names renamed before it
// have their earlier files back, byte for byte, a name that had none has
// none again, and no temporary file or second name is left. The stop
// signals, held meanwhile, are as they were afterwards.
TEST(ReplacementBatch, ARenameThatFailsMidwayLeavesEveryEarlierFileAsItWas) {
  for (bool earlier : {true, false}) {
    Folder d;
    if (earlier) {
      d.write("a", "earlier a\n");
      d.write("b", "earlier b\n");
    }
    {
      tz::ReplacementBatch batch;
      tz::FileReplacement a(d.file("a")), b(d.file("b")), c(d.file("c"));
      for (tz::FileReplacement* r : {&a, &b, &c}) {
        ASSERT_TRUE(Write(*r, "new\n"));
        batch.Add(*r);
      }
      fs::create_directory(d.file("c"));
      d.write("c/inside", "x");
      EXPECT_FALSE(batch.Commit()) << earlier;
      EXPECT_EQ(batch.Unplaced(), d.file("c"));
      EXPECT_EQ(batch.Error(), EISDIR);
      EXPECT_EQ(batch.Cause(), "Is a directory");
    }
    EXPECT_EQ(d.entries(), (earlier ? std::set<std::string>{"a", "b", "c"} : std::set<std::string>{"c"})) << earlier;
    if (earlier) {
      EXPECT_EQ(d.read("a"), "earlier a\n");
      EXPECT_EQ(d.read("b"), "earlier b\n");
    }
    sigset_t held;
    ASSERT_EQ(sigprocmask(SIG_BLOCK, nullptr, &held), 0);
    EXPECT_EQ(sigismember(&held, SIGINT), 0);
  }
}

// A program that exits, or a signal handler that ends it, leaves no
// temporary file of a replacement not yet in place.
TEST(ReplacementBatch, TemporaryFilesAreRemovedAtExitAndOnDemand) {
  Folder d;
  const std::string path = d.file("state.tst");
  // A child of this process, in this folder: the exit runs no destructor.
  cli::Child exits(
      [&] {
        static tz::FileReplacement* r = new tz::FileReplacement(path);  // never destroyed
        std::exit(Write(*r, "new\n") ? 0 : 1);
        return 1;
      },
      d.path());
  EXPECT_EQ(exits.finish().status, 0);
  EXPECT_TRUE(d.entries().empty());
  tz::ReplacementBatch batch;
  tz::FileReplacement r(path);
  ASSERT_TRUE(Write(r, "new\n"));
  batch.Add(r);
  EXPECT_EQ(d.entries().size(), 1u);
  tz::RemoveTemporaries();
  EXPECT_TRUE(d.entries().empty());
}

}  // namespace
