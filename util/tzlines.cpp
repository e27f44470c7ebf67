/*
 * Serves the suite's text files one line at a time. The two ReadLine forms take characters under
 * one stream lock, so f stands just after the line for later reads. LongestLine measures lines
 * block by block without holding them. SkipTo on a file wraps f in FileLines to reuse the SkipTo
 * template. LineReader's inline Next finds a '\n' in its block, else NextUnfound calls Fill, which
 * moves the unfinished line to the front, doubles a full block and reads more until eof_ is set.
 */
#include "tzlines.h"

#include <sys/types.h>

#include <cstring>

namespace tz {

namespace {

// The lines of a file, for the key search.
struct FileLines {
  std::FILE* f;
  std::string text;
  // Each call overwrites text, so the view left in line lasts only until the next call.
  bool Next(std::string_view& line) {
    if (!ReadLine(f, text)) return false;
    line = text;
    return true;
  }
};

}  // namespace

bool BlankOnly(std::string_view line) {
  for (char c : line)
    if (!IsBlank(c)) return false;
  return true;
}

std::string_view UpToNul(std::string_view line) {
  // An empty view may carry a null data pointer, which memchr must not be given.
  if (line.empty()) return line;
  const void* nul = std::memchr(line.data(), '\0', line.size());
  return nul ? line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data())) : line;
}

// strcspn stops at the first '\n', '\r' or NUL, so "  \r\n" counts as blank.
bool IsBlankLine(const char* line) { return BlankOnly(std::string_view(line, std::strcspn(line, "\n\r"))); }

// The file is locked once for a whole line, and its characters are taken
// without a lock each.
bool ReadLine(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  flockfile(f);
  while ((c = getc_unlocked(f)) != EOF) {
    // Set for a bare '\n' too, so an empty line still returns true.
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  funlockfile(f);
  line.resize(WithoutCr(line).size());
  return any;
}

std::size_t ReadLine(std::FILE* f, char* buffer, std::size_t size) {
  // One byte is kept for the NUL: with size 4 and "abcdef\n", "abc" is stored and 3 returned.
  const std::size_t most = size - 1;
  std::size_t n = 0;
  flockfile(f);
  while (n < most) {
    const int c = getc_unlocked(f);
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  funlockfile(f);
  buffer[n] = '\0';
  return n;
}

std::int64_t LongestLine(std::FILE* f, std::int64_t& total) {
  char block[TzIoBlock(std::size_t(1) << 14)];
  std::int64_t longest = 0;
  std::int64_t current = 0;  // the characters of the unfinished line
  total = 0;
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
    total += static_cast<std::int64_t>(got);
    const char* p = block;
    const char* const end = block + got;
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      const char* const next = static_cast<const char*>(nl) + 1;
      // The count includes the '\n' and any part carried from earlier blocks: "ab" ending one
      // block and "c\n" starting the next make a line of 4.
      current += next - p;
      if (current > longest) longest = current;
      current = 0;
      p = next;
    }
    current += end - p;
  }
  // A last line without a '\n' is still held in current.
  return current > longest ? current : longest;
}

bool SkipTo(std::FILE* f, std::string_view key) {
  FileLines lines{f, {}};
  std::string_view line;
  return SkipTo(lines, line, key);
}

LineReader::LineReader(std::istream& s, std::size_t block, unsigned options)
    : stream_(&s), cap_(block), buf_(cap_ + kPad), options_(options) {}

LineReader::LineReader(std::FILE* f, std::size_t block, unsigned options)
    : file_(f), cap_(block), buf_(cap_ + kPad), options_(options) {}

bool LineReader::NextUnfound(std::string_view& line) {
  for (;;) {
    if (eof_) {
      if (beg_ == end_) {
        line = std::string_view();
        return false;
      }
      line = std::string_view(buf_.data() + beg_, end_ - beg_);  // a last line without a line end
      beg_ = end_;
      return Hand(line, false);
    }
    Fill();
    const char* const b = buf_.data() + beg_;
    const void* const nl = std::memchr(b, '\n', end_ - beg_);
    if (nl != nullptr) {
      line = std::string_view(b, static_cast<std::size_t>(static_cast<const char*>(nl) - b));
      // The extra 1 skips the '\n'.
      beg_ += line.size() + 1;
      return Hand(line, true);
    }
  }
}

bool LineReader::AtEnd() {
  while (beg_ == end_ && !eof_) Fill();
  return beg_ == end_;
}

bool LineReader::Seek(std::uint64_t at) {
  // Emptying the block makes Tell give at right away.
  beg_ = end_ = 0;
  eof_ = false;
  read_ = at;
  if (stream_ != nullptr) {
    // A read that reached the end sets failbit, and seekg would fail while it is set.
    stream_->clear();
    stream_->seekg(static_cast<std::streamoff>(at));
    return !stream_->fail();
  }
  return file_ != nullptr && fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0;
}

// Keeps the unfinished line at the front of the block, with room behind
// it, and reads more; at the end of the input eof_ is set.
void LineReader::Fill() {
  if (beg_ > 0) {
    std::memmove(buf_.data(), buf_.data() + beg_, end_ - beg_);
    end_ -= beg_;
    beg_ = 0;
  }
  // Reached only when one unfinished line fills the whole block: with cap_ 8 and 8 bytes left,
  // cap_ becomes 16, so there is always room to read.
  if (end_ == cap_) {
    cap_ *= 2;
    buf_.resize(cap_ + kPad);
  }
  std::size_t got = 0;
  if (stream_ != nullptr) {
    stream_->read(buf_.data() + end_, static_cast<std::streamsize>(cap_ - end_));
    got = static_cast<std::size_t>(stream_->gcount());
  } else if (file_ != nullptr) {
    got = std::fread(buf_.data() + end_, 1, cap_ - end_, file_);
  }
  end_ += got;
  read_ += got;
  if (got == 0) eof_ = true;
}

}  // namespace tz
