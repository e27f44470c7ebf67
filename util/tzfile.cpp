#include "tzfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tz {

namespace {

// As many links as the system follows in one name.
constexpr int kMostLinks = 40;

// The name of the file a name leads to, spelled alike for every name that
// leads there: the real path of an existing file or folder; for a file not
// made yet, the real path of its folder and its last part. Empty when
// neither can be found.
std::string WrittenName(const std::string& name) {
  const std::string end = LinkEnd(name);
  if (end.empty()) return end;
  if (char* real = realpath(end.c_str(), nullptr)) {
    std::string s = real;
    std::free(real);
    return s;
  }
  const NameParts parts = SplitName(end);
  char* folder = realpath(parts.folder.c_str(), nullptr);
  if (!folder) return std::string();
  std::string s = folder;
  std::free(folder);
  return (s == "/" ? s : s + "/") + parts.last;
}

}  // namespace

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameFileWritten(const std::string& a, const std::string& b) {
  if (a == b || SameFile(a.c_str(), b.c_str())) return true;
  const std::string wa = WrittenName(a);
  return !wa.empty() && wa == WrittenName(b);
}

std::string LinkEnd(const std::string& name) {
  std::string at = name;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char text[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), text, sizeof text - 1);
    if (n < 0) return std::string();
    text[n] = '\0';
    if (text[0] == '/' || at.find('/') == std::string::npos)
      at = text;
    else
      at = at.substr(0, at.rfind('/') + 1) + text;
  }
  errno = ELOOP;
  return std::string();
}

NameParts SplitName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {".", name};
  return {slash == 0 ? "/" : name.substr(0, slash), name.substr(slash + 1)};
}

}  // namespace tz
