/*
 * Keeps the rain lines in a string stream and lets Append move them to the file, creating it first
 * through Create, on each Write and on Close.
 */
#include "rain_sum_file.h"

#include <cerrno>
#include <cstdio>

#include "common.h"
#include "tzreplace.h"

RainSumFile::RainSumFile(const char* path) : path_(path ? path : "") { Reset(); }

void RainSumFile::Reset() {
  lines_.str(std::string());
  // clear() lifts the badbit a failed Create set, so the next run's lines are taken again.
  lines_.clear();
  created_ = false;
  dropped_ = false;
  failed_ = false;
}

bool RainSumFile::Create() {
  FILE* fp = std::fopen(path_.c_str(), "w");
  std::string cause;
  if (!fp) {
    cause = tz::OpenFailureCause(path_, errno);
  } else {
    // Cleared so that the cause names only an error from writing or closing the new file.
    errno = 0;
    created_ = Close_written(fp, path_.c_str(), 0);
    cause = tz::FailureCause(errno, "");
  }
  if (created_) return true;
  failed_ = true;
  dropped_ = true;
  lines_.str(std::string());
  // A bad stream ignores later insertions, so the element's lines cost nothing.
  lines_.setstate(std::ios::badbit);
  Report("Cannot create " + path_ + Cause(cause) + ": the basin rain of the steps is not written.\n");
  return false;
}

bool RainSumFile::Write(bool create) { return Append(create, "the lines since are written with the next output"); }

bool RainSumFile::Close() {
  // On a failed last append the kept lines are thrown away.
  if (!Append(false, "the lines since are lost")) lines_.str(std::string());
  return !failed_;
}

bool RainSumFile::Append(bool create, const char* otherwise) {
  if (dropped_) return false;
  const std::string text = lines_.str();
  if (!created_) {
    // Nothing kept and no creation asked: an earlier run's file stays as it was.
    if (text.empty() && !create) return true;
    if (!Create()) return false;
  }
  if (text.empty()) return true;
  off_t start = 0;
  FILE* fp = Open_to_append(path_.c_str(), start);
  std::string cause;
  if (!fp) {
    cause = tz::OpenFailureCause(path_, errno);
  } else {
    std::fwrite(text.data(), 1, text.size(), fp);
    if (Close_written(fp, path_.c_str(), start)) {
      lines_.str(std::string());
      return true;
    }
    cause = tz::FailureCause(errno, "");
  }
  failed_ = true;
  // An empty cause gets a likely one.
  Report("Cannot write " + path_ + Cause(cause.empty() ? "the disk may be full, or the file too large" : cause) +
         ": it keeps its lines up to the last output; " + otherwise + ".\n");
  return false;
}

std::string RainSumFile::Cause(const std::string& cause) { return cause.empty() ? cause : " (" + cause + ")"; }

void RainSumFile::Report(const std::string& message) const {
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
}
