// The three tools stopped before their end, as a user stops them: by a
// signal while they work (Ctrl-C, kill, a closed terminal) or at a prompt,
// and by a console piped to a reader that stops. A stop leaves no temporary
// file, beside the outputs or among the comment-free copies, and every
// earlier output as it was; the status is 128 + the signal.
//
// A tool is held where the stop must find it by a named pipe it opens (an
// input it waits to read, an output it waits to write), and the test
// signals once the tool's temporary files are there: no stop depends on
// timing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "cli/shell.h"
#include "tool_runs.h"

namespace {

using cli::Case;

const char* SigName(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP"; }

// Whether `dir` comes to hold `count` names that begin with `prefix`:
// looked at until they are there, for a minute at most.
bool comes_to_hold(const std::string& dir, const std::string& prefix, std::size_t count = 1) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  do {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      n += e.path().filename().string().compare(0, prefix.size(), prefix) == 0;
    if (n >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// Opens the named pipe for writing once its reader has opened it; -1 when
// no reader came within a minute.
int open_for_writing(const std::string& fifo) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  do {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < until);
  return -1;
}

const std::string kEarlier = "an earlier output\n";

const std::string kNodes = "[Data Format Name]\nnode format V.0\n[Data]\n1 0 0 0 10\n2 0 0 100 5\n";
const std::string kEdgeStart = "[Data Format Name]\nedge format V.0\n[Data]\n";
const std::string kCon = "[Data Format Name]\nedge connection V.1\n[Number of Total Edges]\n1\n[Data]\n1 0 0 2\n";

// sarnolt's answers: the names, then fourteen values.
std::string SarnoltAnswers(const std::string& out, const std::string& out2) {
  std::string s = "con.dat\ny\n" + out + "\ny\n" + out2 + "\ny\n";
  for (int k = 0; k < 14; ++k) s += "1\ny\n";
  return s;
}

// A signal while a tool works. pelmic has made its output's temporary file
// and the copy of its node file, and waits in the middle of the copy of its
// edge file, a pipe that gives half the file; dorvask has made its output's
// temporary file and waits to open its input, a pipe; sarnolt has made the
// temporary file of its parameter file and waits to open its initial-state
// file, a pipe. The stop removes what they made; the earlier outputs stay.
TEST(ToolStops, ASignalWhileAToolWorksLeavesNothingBehind) {
  struct Row {
    const char* tool;
    const cli::Program& program;
    std::vector<std::string> args;
    std::string answers;
    std::string fifo;     // the pipe that holds the tool
    std::string output;   // the output whose temporary file is awaited
    std::size_t copies;   // the copies awaited
    std::string written;  // what the pipe is given, when it is opened
  };
  const Row rows[] = {
      {"pelmic", cli::pelmic, {"e.dat", "n.dat", "o.dat"}, "", "e.dat", "o.dat", 2, kEdgeStart + "1 1 2 1 100 50\n"},
      {"dorvask", cli::dorvask, {"in.dat", "o.dat"}, "", "in.dat", "o.dat", 0, ""},
      {"sarnolt", cli::sarnolt, {}, SarnoltAnswers("o.dat", "s.fifo"), "s.fifo", "o.dat", 0, ""},
  };
  for (const Row& r : rows) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      const std::string what = std::string(r.tool) + " " + SigName(sig);
      cli::Folder dir;
      toolruns::Copies copies;
      dir.write("n.dat", kNodes);
      dir.write("con.dat", kCon);
      dir.write("o.dat", kEarlier);
      ASSERT_EQ(mkfifo(dir.file(r.fifo).c_str(), 0600), 0) << what;
      const std::set<std::string> before = dir.entries();
      cli::Mode mode;
      mode.env = {{"TMPDIR", copies.path()}};
      cli::Child child(r.program, r.args, dir.path(), mode);
      child.send(r.answers);
      int fd = -1;
      if (!r.written.empty()) {
        fd = open_for_writing(dir.file(r.fifo));
        ASSERT_GE(fd, 0) << what;
        ASSERT_EQ(write(fd, r.written.data(), r.written.size()), static_cast<ssize_t>(r.written.size())) << what;
      }
      ASSERT_TRUE(comes_to_hold(dir.path(), r.output + ".")) << what;
      ASSERT_TRUE(comes_to_hold(copies.path(), "tzdfstream.", r.copies)) << what;
      child.signal(sig);
      const cli::Result res = child.finish();
      if (fd >= 0) close(fd);
      EXPECT_EQ(res.status, 128 + sig) << what << res.err;
      EXPECT_EQ(res.err, "") << what;
      EXPECT_EQ(dir.entries(), before) << what;
      EXPECT_EQ(dir.read("o.dat"), kEarlier) << what;
      EXPECT_TRUE(copies.empty()) << what;
    }
  }
}

// A tool stopped at a prompt ends the same way: nothing is made, the
// earlier output stays.
TEST(ToolStops, ASignalAtAPromptEndsTheTool) {
  struct Row {
    const char* what;
    const cli::Program& program;
    std::string answers;
    std::string prompt;
    int sig;
  };
  const Row rows[] = {
      {"pelmic, node file", cli::pelmic, "e.dat\n", "# node format V.0 file (input file) : ", SIGINT},
      {"dorvask, output", cli::dorvask, "in.dat\n", "# edge connection V.4 data (output file) : ", SIGHUP},
      {"sarnolt, a value", cli::sarnolt, "con.dat\ny\no.dat\ny\ns.dat\ny\n1\ny\n",
       "# kinematic parameter m [1.667](-) : ", SIGTERM},
  };
  for (const Row& r : rows) {
    cli::Folder dir;
    toolruns::Copies copies;
    cli::check(r.program, dir,
               copies.in(Case(r.what)
                             .file("con.dat", kCon)
                             .file("o.dat", kEarlier)
                             .input(r.answers)
                             .signal_at(r.prompt, r.sig)
                             .status(128 + r.sig)
                             .out(cli::ends_with(r.prompt))
                             .err("")
                             .writes("o.dat", kEarlier)
                             .leaves({"con.dat", "o.dat"})));
    EXPECT_TRUE(copies.empty()) << r.what;
  }
}

// A console piped to a reader that stops (`| head -n 1`) is a stop like a
// closed terminal: dorvask, whose log of a large basin is far more than a
// pipe holds, writes to the pipe closed by its reader and ends there with
// status 141 (128 + SIGPIPE); its output is not made and the earlier file
// stays.
TEST(ToolStops, AConsolePipeClosedByItsReaderStopsATool) {
  const int n = 100000;  // some 1.5 MB of log
  std::string input = "[Data Format Name]\nedge format V.4\n[Number of BBEdges]\n0\n[Number of BREdges]\n" +
                      std::to_string(n) + "\n[Number of RREdges]\n0\n[Number of Total Edges]\n" + std::to_string(n) +
                      "\n[Data]\n";
  for (int k = 1; k <= n; ++k)
    input += std::to_string(k) + " " + std::to_string(k + 1) + " 0 0 0 " + std::to_string(k) + " 0 0 0 2 \n";
  cli::Folder dir;
  cli::check(cli::kShell, dir,
             Case("dorvask | head -n 1")
                 .args(cli::shell_line(cli::piped_to("head -n 1"), cli::dorvask, {"in.dat", "o.dat"}))
                 .file("in.dat", input)
                 .file("o.dat", kEarlier)
                 .status(0)
                 .out("trees has been built.\n")
                 .err("status 141\n")
                 .writes("o.dat", kEarlier)
                 .leaves({"in.dat", "o.dat"}));
}

}  // namespace
