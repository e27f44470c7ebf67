#include "outfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/cli.h"
#include "tzreplace.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own.
class OutFile : public testing::Test {
 protected:
  static void put(const std::string& name, const std::string& text) { cli::write_file(name, text); }
  static std::string read(const std::string& name) { return cli::read_file(name); }
  // The names in the working folder, to see that no temporary file stays.
  std::set<std::string> entries() const { return dir_.entries(); }
  static mode_t mode(const std::string& name) {
    struct stat st;
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  }
  cli::Folder dir_;
  cli::In_folder in_{dir_.path()};
};

// The earlier file stays as it was until the commit, which replaces it
// whole and keeps its permissions; nothing is left beside it.
TEST_F(OutFile, CommitReplacesTheEarlierFile) {
  put("p.dat", "earlier\n");
  ASSERT_EQ(chmod("p.dat", 0640), 0);
  {
    tzframe::PendingOutput p("p.dat");
    ASSERT_TRUE(p.Open());
    p.Stream() << "new text\n";
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(read("p.dat"), "earlier\n");
    EXPECT_EQ(entries().size(), 2u);  // p.dat and the temporary file beside it
    ASSERT_TRUE(p.Commit());
  }
  EXPECT_EQ(read("p.dat"), "new text\n");
  EXPECT_EQ(mode("p.dat"), 0640u);
  EXPECT_EQ(entries(), std::set<std::string>{"p.dat"});
}

TEST_F(OutFile, ANewFileGetsTheUsualPermissions) {
  const mode_t mask = umask(027);
  {
    tzframe::PendingOutput p("new.dat");
    ASSERT_TRUE(p.Open());
    p.Stream() << "x";
    ASSERT_TRUE(p.Close());
    ASSERT_TRUE(p.Commit());
  }
  umask(mask);
  EXPECT_EQ(read("new.dat"), "x");
  EXPECT_EQ(mode("new.dat"), 0640u);
}

// Discarded, or destroyed before the commit: the earlier file as it was, no
// temporary file left.
TEST_F(OutFile, WithoutCommitTheEarlierFileStays) {
  put("p.dat", "earlier\n");
  {
    tzframe::PendingOutput p("p.dat");
    ASSERT_TRUE(p.Open());
    p.Stream() << "half";
    p.Discard();
    EXPECT_TRUE(p.Commit());  // nothing left to put in place
  }
  {
    tzframe::PendingOutput p("p.dat");
    ASSERT_TRUE(p.Open());
    p.Stream() << "half";
  }
  {
    tzframe::PendingOutput p("q.dat");
    ASSERT_TRUE(p.Open());
    ASSERT_TRUE(p.Close());
  }
  EXPECT_EQ(read("p.dat"), "earlier\n");
  EXPECT_EQ(entries(), std::set<std::string>{"p.dat"});
}

TEST_F(OutFile, NamesThatCannotBeWritten) {
  fs::create_directory("sub");
  for (const char* name : {"nodir/p.dat", "sub", "sub/", ""}) {
    tzframe::PendingOutput p(name);
    EXPECT_FALSE(p.Open()) << name;
    EXPECT_FALSE(p.Close()) << name;
  }
  EXPECT_EQ(entries(), std::set<std::string>{"sub"});
  EXPECT_TRUE(fs::is_empty("sub"));
  if (geteuid() != 0) {  // the superuser writes any file
    put("ro.dat", "kept\n");
    ASSERT_EQ(chmod("ro.dat", 0444), 0);
    tzframe::PendingOutput p("ro.dat");
    EXPECT_FALSE(p.Open());
    EXPECT_EQ(read("ro.dat"), "kept\n");
  }
}

// A link keeps leading to the file, which gets the new text; a link to a
// file not made yet has the file made where it points. Nothing is left
// beside either.
TEST_F(OutFile, ALinkHasItsFileReplacedOrMade) {
  for (bool made : {true, false}) {
    fs::create_directory("sub");
    if (made) put("sub/real.dat", "earlier\n");
    ASSERT_EQ(symlink("sub/real.dat", "link.dat"), 0);
    tzframe::PendingOutput p("link.dat");
    ASSERT_TRUE(p.Open());
    p.Stream() << "new\n";
    ASSERT_TRUE(p.Close());
    ASSERT_TRUE(p.Commit());
    EXPECT_TRUE(fs::is_symlink("link.dat"));
    EXPECT_EQ(read("sub/real.dat"), "new\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"link.dat", "sub"}));
    EXPECT_EQ(fs::directory_iterator("sub")->path().filename(), "real.dat");
    fs::remove_all("sub");
    fs::remove("link.dat");
  }
}

// Why an output cannot be written: the folder where the cause lies there,
// and the system's text of the error always.
TEST_F(OutFile, AFailureSaysWhereAndWhy) {
  put("file.txt", "a file, not a folder\n");
  fs::create_directory("ro");
  struct Row {
    std::string name, cause;
  } rows[] = {
      {"nodir/p.dat", "the folder nodir: " + std::string(std::strerror(ENOENT))},
      {"file.txt/p.dat", "the folder file.txt: " + std::string(std::strerror(ENOTDIR))},
      {"ro", std::strerror(EISDIR)},
  };
  for (const Row& r : rows) {
    tzframe::PendingOutput p(r.name);
    EXPECT_FALSE(p.Open()) << r.name;
    EXPECT_EQ(p.Cause(), r.cause) << r.name;
    EXPECT_EQ(tzframe::cannot_write(p), "the output file " + r.name + " cannot be written: " + r.cause + ".");
  }
  if (geteuid() != 0) {  // the superuser writes in any folder
    ASSERT_EQ(chmod("ro", 0555), 0);
    tzframe::PendingOutput p("ro/p.dat");
    EXPECT_FALSE(p.Open());
    EXPECT_EQ(p.Cause(), "the folder ro: " + std::string(std::strerror(EACCES)));
  }
  // A folder where not even the superuser makes a file (sysfs): the cause
  // is the one the system gives there.
  std::string probe = "/sys/p.dat.XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd >= 0) {
    close(fd);
    std::remove(probe.c_str());
  } else {
    const int why = errno;
    tzframe::PendingOutput p("/sys/p.dat");
    EXPECT_FALSE(p.Open());
    EXPECT_EQ(p.Cause(), "the folder /sys: " + std::string(std::strerror(why)));
  }
  if (access("/dev/full", W_OK) == 0) {
    tzframe::PendingOutput full("/dev/full");
    ASSERT_TRUE(full.Open());
    full.Stream() << std::string(1 << 20, 'x');
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.Cause(), std::strerror(ENOSPC));
  }
}

// Outputs put in place together, in one batch: all of them; or, when one
// cannot be put in place (here its name became a folder after its file was
// written), none: an earlier file of an output renamed before it is back
// under its name, a new one is gone, and no temporary file is left.
TEST_F(OutFile, OutputsArePutInPlaceTogetherOrNotAtAll) {
  for (bool earlier : {true, false}) {
    const std::string what = earlier ? "over earlier files" : "new files";
    if (earlier) {
      put("p.dat", "earlier p\n");
      put("s.dat", "earlier s\n");
    }
    {
      tzframe::PendingOutput p("p.dat"), s("s.dat");
      ASSERT_TRUE(p.Open() && s.Open()) << what;
      p.Stream() << "new p\n";
      s.Stream() << "new s\n";
      ASSERT_TRUE(p.Close() && s.Close()) << what;
      if (earlier) {
        ASSERT_EQ(std::remove("s.dat"), 0);
      }
      fs::create_directory("s.dat");
      put("s.dat/inside", "x");
      tz::ReplacementBatch batch;
      p.AddTo(batch);
      s.AddTo(batch);
      EXPECT_FALSE(batch.Commit()) << what;
      EXPECT_EQ(batch.Unplaced(), "s.dat") << what;
      EXPECT_EQ(batch.Cause(), std::strerror(EISDIR)) << what;
    }
    EXPECT_EQ(entries(), (earlier ? std::set<std::string>{"p.dat", "s.dat"} : std::set<std::string>{"s.dat"})) << what;
    if (earlier) {
      EXPECT_EQ(read("p.dat"), "earlier p\n");
    }
    fs::remove_all("s.dat");
    std::remove("p.dat");
  }
  put("p.dat", "earlier p\n");
  tzframe::PendingOutput p("p.dat"), s("s.dat");
  ASSERT_TRUE(p.Open() && s.Open());
  p.Stream() << "new p\n";
  s.Stream() << "new s\n";
  ASSERT_TRUE(p.Close() && s.Close());
  tz::ReplacementBatch batch;
  p.AddTo(batch);
  s.AddTo(batch);
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(read("p.dat"), "new p\n");
  EXPECT_EQ(read("s.dat"), "new s\n");
  EXPECT_EQ(entries(), (std::set<std::string>{"p.dat", "s.dat"}));
}

// A device is written in place; a write that fails shows at the close.
TEST_F(OutFile, DevicesAreWrittenInPlace) {
  tzframe::PendingOutput null("/dev/null");
  ASSERT_TRUE(null.Open());
  null.Stream() << "gone\n";
  EXPECT_TRUE(null.Close());
  EXPECT_TRUE(null.Commit());
  if (access("/dev/full", W_OK) == 0) {
    tzframe::PendingOutput full("/dev/full");
    ASSERT_TRUE(full.Open());
    full.Stream() << "lost\n";
    EXPECT_FALSE(full.Close());
  }
}

// The temporary name of a name of 255 characters still fits in a folder.
TEST_F(OutFile, LongNames) {
  const std::string name(255, 'n');
  put(name, "earlier");
  tzframe::PendingOutput p(name);
  ASSERT_TRUE(p.Open());
  p.Stream() << "new";
  ASSERT_TRUE(p.Close());
  ASSERT_TRUE(p.Commit());
  EXPECT_EQ(read(name), "new");
  EXPECT_EQ(entries(), std::set<std::string>{name});
}

}  // namespace
