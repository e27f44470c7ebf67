// The tools' output files: an output that takes the place of an earlier
// file of its name only once it is complete (tz::FileReplacement,
// tzreplace), written through a file stream of its own; alone, or with
// others in a tz::ReplacementBatch, all or none. Whether two names lead to
// one file: tz::SameFile, tz::SameFileWritten (tzfile).
#ifndef OUTFILE_H
#define OUTFILE_H

#include <fstream>
#include <string>

#include "tzreplace.h"

namespace tzframe {

// An output file written under a temporary name beside its own and renamed
// to it by Commit; until then an earlier file of that name stays as it was
// (permissions, links and devices as tz::FileReplacement has them). A
// failure removes the temporary file at any stop.
class PendingOutput {
 public:
  explicit PendingOutput(std::string name);
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { Discard(); }

  // Creates the temporary file; false when it cannot be created (no such
  // folder, no permission) or the name is a folder or a write-protected file.
  bool Open();
  // The stream writes through buf (n bytes) instead of a buffer of its
  // own; given before Open, buf lives as long as the stream is open.
  void UseBuffer(char* buf, std::streamsize n) { written.pubsetbuf(buf, n); }
  std::ofstream& Stream() { return out; }
  // Flushes and closes the file; false when some write failed.
  bool Close();
  // Puts the closed file in place of the name at once; false when it
  // cannot.
  bool Commit() { return file.Commit(); }
  // Hands the closed file to the batch, to be put in place with the others.
  void AddTo(tz::ReplacementBatch& batch) { batch.Add(file); }
  // Removes the temporary file; nothing once committed.
  void Discard();

  const std::string& Name() const { return file.Path(); }
  // The file written: the name, or where its link leads.
  const std::string& Target() const { return file.Target(); }
  // Why the last step failed: the system's text of the error, after "the
  // folder <folder>: " when the cause lies in the folder.
  std::string Cause() const;

 private:
  // The stream's file buffer; it keeps the error of the first write that
  // failed, which the stream's state does not tell.
  class Buffer : public std::filebuf {
   public:
    int Error() const { return error; }
    // Closes the file; false when a write failed, now or before.
    bool CloseChecked();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    void Note();
    int error = 0;
  };

  tz::FileReplacement file;
  int openError = 0;  // the temporary file was made but cannot be opened
  Buffer written;     // declared before out, which writes through it
  std::ofstream out;  // its own file buffer stays unused
};

// The reason line for an output whose last step failed: its name and the
// cause (cannot_write, toolframe).
std::string cannot_write(const PendingOutput& output);

}  // namespace tzframe

#endif
