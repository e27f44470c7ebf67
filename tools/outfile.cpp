#include "outfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "toolframe.h"
#include "tzfile.h"
#include "tzsignal.h"
#include "tztemp.h"

namespace tzframe {

namespace {

// The earlier file that an output replaces, kept under a second name beside
// it (a hard link) while the outputs are put in place, so that it can be put
// back when another output cannot be. The second name is a listed
// temporary: removing it never loses the file, which keeps its own name.
class KeptFile {
 public:
  explicit KeptFile(const std::string& target) : target_(target) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) return;
    existed_ = true;
    if (!S_ISREG(st.st_mode)) return;  // a device, written in place: nothing is renamed over it
    std::string name = tz::TempBeside(target);
    const int fd = listed_.Make(name);
    if (fd >= 0) ::close(fd);
    // The name is made free for the link at once: the stop signals are held.
    if (fd >= 0 && ::unlink(name.c_str()) == 0 && ::link(target.c_str(), name.c_str()) == 0) {
      kept_ = name;
      return;
    }
    error_ = errno;
    listed_.Untrack();
  }
  KeptFile(KeptFile&& other) noexcept
      : target_(std::move(other.target_)),
        existed_(other.existed_),
        kept_(std::move(other.kept_)),
        error_(other.error_),
        listed_(std::move(other.listed_)) {
    other.kept_.clear();
  }
  ~KeptFile() {
    if (!kept_.empty()) ::unlink(kept_.c_str());
  }
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // Gives the name its earlier file again (or none, when it had none);
  // false, with errno set, when it cannot.
  bool PutBack() {
    if (!existed_) return ::unlink(target_.c_str()) == 0;
    if (kept_.empty()) {
      errno = error_;
      return error_ == 0;  // a device: nothing was renamed over it
    }
    if (std::rename(kept_.c_str(), target_.c_str()) != 0) return false;
    kept_.clear();
    listed_.Untrack();
    return true;
  }

 private:
  std::string target_;
  bool existed_ = false;
  std::string kept_;  // the second name; empty when none was made
  int error_ = 0;     // why a regular file could not be kept
  tz::ListedTemp listed_;
};

}  // namespace

bool one_file(const std::string& a, const std::string& b) {
  const std::string fa = tz::ReplacedFile(a), fb = tz::ReplacedFile(b);
  struct stat st;
  if (stat(fa.c_str(), &st) == 0 || stat(fb.c_str(), &st) == 0) return tz::SameFile(fa.c_str(), fb.c_str());
  if (fa == fb) return true;
  const tz::NameParts pa = tz::SplitName(fa), pb = tz::SplitName(fb);
  return !pa.last.empty() && pa.last == pb.last && tz::SameFile(pa.folder.c_str(), pb.folder.c_str());
}

// ---- the stream's file buffer ----

void PendingOutput::Buffer::Note() {
  if (error == 0) error = errno != 0 ? errno : EIO;
}

PendingOutput::Buffer::int_type PendingOutput::Buffer::overflow(int_type c) {
  errno = 0;
  const int_type r = std::filebuf::overflow(c);
  if (traits_type::eq_int_type(r, traits_type::eof())) Note();
  return r;
}

std::streamsize PendingOutput::Buffer::xsputn(const char* s, std::streamsize n) {
  errno = 0;
  const std::streamsize r = std::filebuf::xsputn(s, n);
  if (r != n) Note();
  return r;
}

int PendingOutput::Buffer::sync() {
  errno = 0;
  const int r = std::filebuf::sync();
  if (r != 0) Note();
  return r;
}

bool PendingOutput::Buffer::CloseChecked() {
  if (!is_open()) return false;
  errno = 0;
  if (close() == nullptr) Note();
  return error == 0;
}

// ---- one output ----

PendingOutput::PendingOutput(std::string name) : file(std::move(name)) { static_cast<std::ios&>(out).rdbuf(&written); }

bool PendingOutput::Open() {
  const char* name = file.Create();
  if (name == nullptr) return false;
  errno = 0;
  if (written.open(name, std::ios::out | std::ios::trunc) == nullptr) {
    openError = errno != 0 ? errno : EIO;
    file.Discard();
    return false;
  }
  out.clear();
  return true;
}

bool PendingOutput::Close() {
  const bool closed = written.CloseChecked();
  return closed && !out.bad();
}

void PendingOutput::Discard() {
  if (written.is_open()) written.close();
  file.Discard();
}

std::string PendingOutput::Cause() const {
  if (openError != 0) return tz::FailureCause(openError, "");
  if (written.Error() != 0) return tz::FailureCause(written.Error(), "");
  return file.Cause();
}

std::string cannot_write(const PendingOutput& output) { return cannot_write(output.Name(), output.Cause()); }

// ---- outputs together ----

bool put_in_place(const std::vector<PendingOutput*>& outputs, std::size_t& failed, std::string& cause) {
  tz::StopSignalsHeld held;  // the renames, and their undoing, run whole
  std::vector<KeptFile> kept;
  kept.reserve(outputs.size());
  for (PendingOutput* o : outputs) kept.emplace_back(o->Target());
  tz::ReplacementBatch batch;
  for (PendingOutput* o : outputs) o->Commit();  // each goes to the batch
  std::string unplaced;
  if (batch.Commit(&unplaced)) return true;
  failed = 0;
  while (failed + 1 < outputs.size() && outputs[failed]->Name() != unplaced) ++failed;
  cause = tz::FailureCause(batch.Error(), tz::SplitName(outputs[failed]->Target()).folder);
  // The outputs renamed before it give their names back.
  for (std::size_t k = 0; k < failed; ++k)
    if (!kept[k].PutBack())
      cause += "; the new " + outputs[k]->Name() + " could not be taken back: " + std::strerror(errno);
  return false;
}

}  // namespace tzframe
