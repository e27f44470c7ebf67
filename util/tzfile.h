// Files by name.
#ifndef TZFILE_H
#define TZFILE_H

#include <string>

namespace tz {

// Whether the two names lead to one existing file (the same file however it
// is reached: "./x" and "x", a link and its target).
bool SameFile(const char* a, const char* b);

// Whether writing the two names would write one file: the same existing
// file (as SameFile), or one not made yet that both lead to ("x" and "./x",
// a name and a link to it, two links to it).
bool SameFileWritten(const std::string& a, const std::string& b);

// Where the name leads, followed link after link (a link's relative text
// counts from the link's folder): the name itself when it is not a link,
// else the name at the end of the chain, which may not exist yet. Empty
// when the links loop (errno ELOOP) or one cannot be read.
std::string LinkEnd(const std::string& name);

// The folder of a name ("." when it names none, "/" for one in the root)
// and its last part (empty after a final slash).
struct NameParts {
  std::string folder, last;
};
NameParts SplitName(const std::string& name);

}  // namespace tz

#endif
