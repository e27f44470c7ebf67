#include "tzreplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tzfile.h"
#include "tzsignal.h"

namespace tz {

namespace {

// The permissions the new file gets: those of the file it replaces, or
// those of a new file.
mode_t new_mode(const struct stat* replaced) {
  if (replaced) return replaced->st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The longest last part kept in a temporary name, so that with ".XXXXXX"
// it stays within the 255 characters a folder entry may have.
constexpr std::size_t kTempBase = 248;

// Make's answer for a name written in place.
constexpr int kInPlace = -2;

// Makes the rename of a file in `target`'s folder durable.
void sync_folder(const std::string& target) {
  int fd = ::open(SplitName(target).folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The file a replacement of `name` writes (see ReplacedFile); empty, with
// errno set, when the links of the name cannot be followed.
std::string written_file(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  if (char* real = realpath(name.c_str(), nullptr)) {
    std::string target = real;
    std::free(real);
    return target;
  }
  // A link to a file not made yet: the file is made where it points.
  return LinkEnd(name);
}

// The folder where the cause of a failed rename over `target` lies: the
// target's, unless the name has become a folder itself (then none).
std::string RenameFailureFolder(int error, const std::string& target) {
  return error == EISDIR ? std::string() : SplitName(target).folder;
}

// The earlier file of a name that a batch replaces, kept under a second
// name beside it (a hard link) while the batch's files are put in place, so
// that it can be given back when a later rename fails. The second name is a
// listed temporary: removing it never loses the file, which keeps its own
// name.
class KeptFile {
 public:
  explicit KeptFile(const std::string& target) : target_(target) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) return;
    existed_ = true;
    if (!S_ISREG(st.st_mode)) return;  // a device, written in place: nothing is renamed over it
    std::string name = TempBeside(target);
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
  ListedTemp listed_;
};

}  // namespace

std::string TempBeside(const std::string& target) {
  const std::size_t base = target.rfind('/') + 1;  // 0 without a folder
  return target.substr(0, base) + target.substr(base, kTempBase) + ".XXXXXX";
}

std::string ReplacedFile(const std::string& path) {
  const std::string target = written_file(path);
  return target.empty() ? path : target;
}

std::string FailureCause(int error, const std::string& folder) {
  if (error == 0) return std::string();
  const std::string cause = std::strerror(error);
  return folder.empty() ? cause : "the folder " + folder + ": " + cause;
}

std::string OpenFailureCause(const std::string& path, int error) {
  const std::string end = LinkEnd(path);
  struct stat st;
  if (end.empty() || stat(end.c_str(), &st) == 0) return FailureCause(error, "");
  return FailureCause(error, SplitName(end).folder);
}

// ---- one file ----

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)), target_(path_) {}

FileReplacement::~FileReplacement() { Discard(); }

// Creates the temporary file: its descriptor, open for writing; kInPlace
// for a name written in place; -1 when neither can be (the failure noted).
int FileReplacement::Make() {
  Discard();
  target_ = path_;
  synced_ = false;
  error_ = 0;
  failed_folder_.clear();
  struct stat st;
  if (path_.empty()) {
    errno = ENOENT;
    Failed();
    return -1;
  }
  target_ = written_file(path_);
  if (target_.empty()) {
    target_ = path_;
    Failed();
    return -1;
  }
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    Failed();
    return -1;
  }
  if (exists && !S_ISREG(st.st_mode)) return kInPlace;
  if (exists && access(target_.c_str(), W_OK) != 0) {
    Failed();
    return -1;
  }
  const mode_t mode = new_mode(exists ? &st : nullptr);
  std::string name = TempBeside(target_);
  int fd = listed_.Make(name);
  if (fd < 0) {
    Failed(true);
    return -1;
  }
  temp_ = std::move(name);
  if (fchmod(fd, mode) != 0) {
    ::close(fd);
    Failed();
    return -1;
  }
  return fd;
}

std::FILE* FileReplacement::Open() {
  const int fd = Make();
  if (fd == -1) return nullptr;
  fp_ = fd == kInPlace ? std::fopen(target_.c_str(), "w") : fdopen(fd, "w");
  if (!fp_) {
    if (fd >= 0) ::close(fd);
    Failed();
  }
  return fp_;
}

const char* FileReplacement::Create() {
  const int fd = Make();
  if (fd == -1) return nullptr;
  if (fd == kInPlace) return target_.c_str();
  ::close(fd);
  return temp_.c_str();
}

bool FileReplacement::Close() {
  if (!fp_) return false;
  std::FILE* fp = fp_;
  fp_ = nullptr;
  bool ok = std::fflush(fp) == 0 && std::ferror(fp) == 0;
  if (ok && !temp_.empty()) ok = synced_ = ::fsync(fileno(fp)) == 0;
  if (std::fclose(fp) != 0) ok = false;
  if (!ok) Failed();
  return ok;
}

bool FileReplacement::Commit() {
  if (temp_.empty()) return true;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    failed_folder_ = RenameFailureFolder(error_, target_);
    return false;
  }
  listed_.Untrack();
  temp_.clear();
  if (synced_) sync_folder(target_);
  return true;
}

void FileReplacement::Discard() {
  if (fp_) {
    std::fclose(fp_);
    fp_ = nullptr;
  }
  if (temp_.empty()) return;
  std::remove(temp_.c_str());
  listed_.Untrack();
  temp_.clear();
}

void FileReplacement::Failed(bool in_folder) {
  error_ = errno;
  failed_folder_ = in_folder ? SplitName(target_).folder : std::string();
  Discard();
}

std::string FileReplacement::Cause() const { return FailureCause(error_, failed_folder_); }

// ---- several files together ----

ReplacementBatch::~ReplacementBatch() { Discard(); }

void ReplacementBatch::Add(FileReplacement& file) {
  if (file.error_ != 0) Fail();
  if (file.temp_.empty()) return;
  pending_.push_back(Pending{file.path_, file.temp_, file.target_, std::move(file.listed_), file.synced_});
  file.temp_.clear();
}

bool ReplacementBatch::Commit() {
  if (failed_) {
    Discard();
    return false;
  }
  StopSignalsHeld held;  // the renames, and their undoing, run whole
  // The earlier files of every name but the last: should its rename fail,
  // the last keeps its own.
  std::vector<KeptFile> kept;
  kept.reserve(pending_.size());
  for (std::size_t k = 0; k + 1 < pending_.size(); ++k) kept.emplace_back(pending_[k].target);
  for (std::size_t k = 0; k < pending_.size(); ++k) {
    Pending& p = pending_[k];
    if (std::rename(p.temp.c_str(), p.target.c_str()) != 0) {
      RenameFailed(k, errno);
      // The names renamed before it give their new files back.
      for (std::size_t j = 0; j < k; ++j) {
        if (kept[j].PutBack()) {
          if (pending_[j].synced) sync_folder(pending_[j].target);
          continue;
        }
        const int why = errno;
        not_taken_back_ += "; the new " + pending_[j].name + " could not be taken back: " + std::strerror(why);
      }
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(k));
      Discard();
      return false;
    }
    p.listed.Untrack();
    if (p.synced) sync_folder(p.target);
  }
  pending_.clear();
  return true;
}

void ReplacementBatch::RenameFailed(std::size_t at, int error) {
  error_ = error;
  unplaced_ = pending_[at].name;
  failed_folder_ = RenameFailureFolder(error, pending_[at].target);
}

std::string ReplacementBatch::Cause() const { return FailureCause(error_, failed_folder_) + not_taken_back_; }

void ReplacementBatch::Discard() {
  for (Pending& p : pending_) {
    std::remove(p.temp.c_str());
    p.listed.Untrack();
  }
  pending_.clear();
}

}  // namespace tz
