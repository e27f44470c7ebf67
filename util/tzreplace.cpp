#include "tzreplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tzfile.h"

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

ReplacementBatch* g_batch = nullptr;  // the outermost batch alive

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
  if (g_batch) {
    g_batch->pending_.push_back(ReplacementBatch::Pending{path_, temp_, target_, std::move(listed_), synced_});
    temp_.clear();
    return true;
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    failed_folder_ = SplitName(target_).folder;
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
  if (g_batch) g_batch->Fail();
}

std::string FileReplacement::Cause() const { return FailureCause(error_, failed_folder_); }

// ---- several files together ----

ReplacementBatch::ReplacementBatch() : outer_(g_batch) {
  if (!outer_) g_batch = this;
}

ReplacementBatch::~ReplacementBatch() {
  if (outer_) return;
  Discard();
  g_batch = nullptr;
}

void ReplacementBatch::Fail() {
  if (outer_) {
    outer_->Fail();
    return;
  }
  failed_ = true;
}

bool ReplacementBatch::Failed() const { return outer_ ? outer_->Failed() : failed_; }

bool ReplacementBatch::Commit(std::string* unplaced) {
  if (outer_) return true;
  if (failed_) {
    Discard();
    return false;
  }
  for (std::size_t k = 0; k < pending_.size(); ++k) {
    Pending& p = pending_[k];
    if (std::rename(p.temp.c_str(), p.target.c_str()) != 0) {
      error_ = errno;
      if (unplaced) *unplaced = p.name;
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

void ReplacementBatch::Discard() {
  for (Pending& p : pending_) {
    std::remove(p.temp.c_str());
    p.listed.Untrack();
  }
  pending_.clear();
}

}  // namespace tz
