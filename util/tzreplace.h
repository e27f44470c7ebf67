// Files replaced whole, never rewritten in place.
//
// A FileReplacement writes the new content of a file under a temporary name
// in the folder of its name, checks it to its close and only then renames it
// over the name: a stop at any moment leaves the earlier file or the new
// one, never half of either. The new file gets the permissions of the file
// it replaces, or those of a new file (the umask applied). A name that is a
// symbolic link has the file it leads to replaced, or created where it
// points when that file does not exist yet; the link stays. A name that is
// not a regular file (a device) is written in place: it holds nothing that
// could be lost.
//
// A failure keeps its cause (the system's text of the error) and, when the
// cause lies in the folder (the temporary file cannot be made there: no
// such folder, no permission, a read-only or full file system), the folder,
// so that a report can say what to mend.
//
// The content is written through the stream Open gives, which Close flushes
// to the disk before the rename (the rename is flushed too); or by a writer
// with a stream of its own on the name Create gives (the preparation tools'
// outputs), and then neither is flushed to the disk: for a tool, whose run
// is short and whose output is large, the flush would be a noticeable part
// of the run.
//
// A ReplacementBatch puts several closed files in place together, all of
// them or none: files that belong together (a terminal state and the files
// it names, a tool's outputs) are all of one run or all of the earlier one.
// A file joins the batch it is handed to (Add), visibly where it is
// written; Commit alone puts a file in place on its own, at once. The
// batch keeps the earlier file of each name under a second name until all
// its renames succeeded, and when one fails the renames before it are
// undone; a stop signal waits meanwhile, so that no stop cuts the set in
// two.
//
// Every temporary file not yet in place is on the list of temporary files
// (tztemp.h): the program's exit and every stop remove it.
#ifndef TZREPLACE_H
#define TZREPLACE_H

#include <cstdio>
#include <string>
#include <vector>

#include "tztemp.h"

namespace tz {

class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();  // removes what was not committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file and opens it for writing; null when it cannot
  // be created (no such folder, no permission) or the name is a folder or a
  // write-protected file.
  std::FILE* Open();
  // Closes the file, flushed to the disk; false when a write failed (the
  // temporary file is then removed).
  bool Close();
  // For a writer with a stream of its own, instead of Open and Close:
  // creates the temporary file, empty, and gives the name to open for
  // writing (the name itself when it is written in place), null as Open.
  // The writer closes its stream, checked, before Commit.
  const char* Create();
  // Puts the closed file in place of its name at once, on its own (see
  // ReplacementBatch::Add for files put in place together); false when the
  // rename fails.
  bool Commit();
  // Removes the temporary file; nothing once committed.
  void Discard();

  const std::string& Path() const { return path_; }
  // The file written: the name, or where its link leads.
  const std::string& Target() const { return target_; }

  // Why the last step failed: the error's number (0 when none failed), the
  // folder when the cause lies there (else empty), and the two as one text:
  // "<cause>" or "the folder <folder>: <cause>".
  int Error() const { return error_; }
  const std::string& FailedFolder() const { return failed_folder_; }
  std::string Cause() const;

 private:
  friend class ReplacementBatch;
  int Make();
  // Notes the failure of a step with its cause (errno), in the folder of
  // the target when `in_folder`, and removes the temporary file.
  void Failed(bool in_folder = false);

  std::string path_;     // the name given
  std::string target_;   // the file replaced: the name, or where its link leads
  std::string temp_;     // the temporary file; empty when written in place or committed
  ListedTemp listed_;    // temp_ on the list of temporary files
  bool synced_ = false;  // the content was flushed to the disk; the rename will be
  std::FILE* fp_ = nullptr;
  int error_ = 0;
  std::string failed_folder_;
};

// The file a replacement of `path` writes: path itself, the file its links
// lead to, or, for a link to a file not made yet, where that file is made;
// path itself when its links cannot be followed (they loop).
std::string ReplacedFile(const std::string& path);

// The template of a temporary name beside `target`: "<target>.XXXXXX",
// its last part cut so that the name fits in a folder (for
// ListedTemp::Make).
std::string TempBeside(const std::string& target);

// "<cause>" or "the folder <folder>: <cause>" for an error's number and the
// folder where it lies (empty when not in a folder); empty for the error 0
// (none known).
std::string FailureCause(int error, const std::string& folder);
// The cause of a file at `path` that could not be opened for writing, by
// the error's number: in the folder where the file would be made when it
// does not exist yet (no such folder, no permission there), else the
// file's own ("Is a directory", "Permission denied").
std::string OpenFailureCause(const std::string& path, int error);

class ReplacementBatch {
 public:
  ReplacementBatch() = default;
  ~ReplacementBatch();  // removes the files not put in place
  ReplacementBatch(const ReplacementBatch&) = delete;
  ReplacementBatch& operator=(const ReplacementBatch&) = delete;

  // Takes the closed file, to be put in place with the others at Commit (a
  // name written in place has nothing left to put in place). A file whose
  // last step failed fails the batch.
  void Add(FileReplacement& file);
  // Marks the batch failed: none of its files will be put in place.
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }
  // Puts every file in place, in the order added, all or none, the stop
  // signals held meanwhile. False when the batch failed (its files are
  // removed, nothing is put in place) or a rename failed: the names renamed
  // before it get their earlier files back (a name that had none has none
  // again), it and those after it keep theirs, and the new files are
  // removed; Unplaced() names it, Error() and Cause() say why.
  bool Commit();
  const std::string& Unplaced() const { return unplaced_; }
  int Error() const { return error_; }
  // The rename's cause: "<cause>", or "the folder <folder>: <cause>" when it
  // lies in the folder (every cause but the name's having become a folder);
  // then, for each earlier file that could not be given back,
  // "; the new <name> could not be taken back: <cause>".
  std::string Cause() const;

 private:
  struct Pending {
    std::string name, temp, target;
    ListedTemp listed;
    bool synced;
  };
  // Notes the failed rename of the file at `at`: its name, the error and
  // the folder where it lies.
  void RenameFailed(std::size_t at, int error);
  void Discard();

  bool failed_ = false;
  std::vector<Pending> pending_;
  std::string unplaced_;
  int error_ = 0;
  std::string failed_folder_;
  std::string not_taken_back_;  // "; the new <name> could not be taken back: <cause>", each
};

}  // namespace tz

#endif
