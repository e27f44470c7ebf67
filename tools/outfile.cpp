/*
 * Wraps a file buffer so that each failed overflow, xsputn, sync or close records the first errno,
 * or EIO when errno is unset, and points an ofstream at that buffer to write a replacement file.
 * Open creates the temporary file and opens the buffer on it. Close fails if any write failed
 * earlier or at closing. Cause looks first at the open error, then the buffer's error, then the
 * replacement's own cause.
 */
#include "outfile.h"

#include <cerrno>
#include <utility>

#include "toolframe.h"

namespace tzframe {

// ---- the stream's file buffer ----

void PendingOutput::Buffer::Note() {
  // Only the first failure is kept; later ones never overwrite it.
  if (error == 0) error = errno != 0 ? errno : EIO;
}

PendingOutput::Buffer::int_type PendingOutput::Buffer::overflow(int_type c) {
  // Cleared so that a stale errno from an earlier call is not blamed on this write.
  errno = 0;
  const int_type r = std::filebuf::overflow(c);
  if (traits_type::eq_int_type(r, traits_type::eof())) Note();
  return r;
}

std::streamsize PendingOutput::Buffer::xsputn(const char* s, std::streamsize n) {
  errno = 0;
  const std::streamsize r = std::filebuf::xsputn(s, n);
  // A short count is a failure, for example 10 of 12 bytes.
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
  // False also when a write failed before, even if close succeeded.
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
    // The temporary file already exists, so it is removed before returning false.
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

}  // namespace tzframe
